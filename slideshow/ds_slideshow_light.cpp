#include "slideshow/ds_slideshow_light.h"

#include <algorithm>
#include <array>

#include "document/class_registry.h"
#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "document/load_error.h"

namespace {

D3DSURFACE_DESC BackBufferDesc() {
  D3DSURFACE_DESC desc;
  if (Device* device = CurrentDevice()) {
    if (const SurfacePtr back = device->GetBackBuffer(0, 0)) back->GetDesc(&desc);
  }
  return desc;
}

// The fade value at `elapsed` seconds into a slide with fade-in a, display b and fade-out c: 1 is black,
// 0 the slide itself. Kept within 0 … 1, so that a clock that went back before the slide's start (or a
// zero fade time met from the wrong side) can neither divide by zero nor wrap the overlay's alpha.
float FadeValue(float elapsed, float a, float ab, float c) {
  float f = 0.0f;
  if (a > 0.0f && elapsed < a) {
    f = (a - elapsed) / a;
  } else if (elapsed > ab) {
    f = c > 0.0f ? (elapsed - ab) / c : 1.0f;
  }
  return std::clamp(f, 0.0f, 1.0f);
}

// Bytes of decoded picture rows that go to the device per frame: a 2304 x 1728 picture in sixteen
// frames, each band under a millisecond of copying (a band of 4 MiB made those frames a third longer).
// Also while the show holds its last frame for a picture: the frame that changes the slide then stays
// as short as the others.
constexpr std::size_t kPictureUploadBytesPerFrame = std::size_t{1} << 20;

}  // namespace

DS_SlideShow_Light::~DS_SlideShow_Light() = default;

// [SECTION] Reading and storing

void DS_SlideShow_Light::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  std::uint32_t slideCount = 0;
  ar.ReadDword(slideCount);
  for (std::uint32_t i = 0; i < slideCount; ++i) {
    CountedPtr<DS_SlideContainer> slide = ReadSlide(ar);
    if (!slide || !slide->layer) throw MediaLoadError("a slide has no image layer");
    slides.push_back(std::move(slide));
  }
  std::uint32_t audioCount = 0;
  ar.ReadDword(audioCount);
  for (std::uint32_t i = 0; i < audioCount; ++i) {
    const ObjectHeader header = ReadObjectHeader(ar);
    auto audio = std::make_shared<DS_AudioFile>();
    audio->Read(ar, header.version);
    audioFiles.push_back(std::move(audio));
  }
  if (slides.empty()) throw MediaLoadError("the slide show has no slides");
}

void DS_SlideShow_Light::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_SlideShow_Light", 1);
  ar.WriteDword(static_cast<std::uint32_t>(slides.size()));
  for (const auto& slide : slides) slide->Write(ar);
  ar.WriteDword(static_cast<std::uint32_t>(audioFiles.size()));
  for (const auto& audio : audioFiles) audio->Write(ar);
}

// [SECTION] Host calls

void DS_SlideShow_Light::BuildSlides() {
  if (feed) {
    slides.clear();
    for (;;) {
      const CountedPtr<DS_SlideContainer> first = feed->First();
      if (!first || !first->layer) throw MediaLoadError(feed->Empty());
      FinishPictures(*first);
      if (!PictureFailed(*first)) {
        slides.push_back(first);
        return;
      }
      feed->Drop(*first);
    }
  }
  for (const auto& slide : slides) {
    if (!slide) throw MediaLoadError("a slide could not be read");
    slide->Build();
  }
}

void DS_SlideShow_Light::SetPicturePosition(int mode) {
  for (const auto& slide : slides) {
    if (slide) slide->SetPicturePosition(mode);
  }
}

void DS_SlideShow_Light::ReleaseVolatileResources() {
  for (const auto& slide : slides) {
    if (slide) slide->ReleaseVolatileResources();
  }
  if (!feed || !currentSlide) return;
  // A feed's slides in play are not in `slides` once the first has gone.
  const CountedPtr<DS_SlideContainer> next = NextSlide();
  if (slides.empty()) currentSlide->ReleaseVolatileResources();
  if (next && next != currentSlide) next->ReleaseVolatileResources();
}

void DS_SlideShow_Light::RestoreDeviceResources() {
  if (!currentSlide || !currentSlide->layer) return;
  // A reset may come with another back-buffer size (a window that changed size): the picture, the
  // background targets and the fade overlay follow it. The camera goes on where it was.
  const D3DSURFACE_DESC back = BackBufferDesc();
  if (back.Width != 0) {
    currentSlide->layer->Resize(back.Width, back.Height);
    if (fadeQuad) {
      SetFadeQuadSize(static_cast<float>(back.Width), static_cast<float>(back.Height));
      fadeQuad->WriteVertices(fadeQuad->vertices);
    }
  }
  currentSlide->layer->RestoreDeviceResources();
  currentSlide->Reposition();
}

void DS_SlideShow_Light::SetFadeQuadSize(float width, float height) {
  std::array<DX_V::TLC, 4>& v = fadeQuad->vertices;
  v[0].x = 0.0f, v[0].y = height;
  v[1].x = 0.0f, v[1].y = 0.0f;
  v[2].x = width, v[2].y = height;
  v[3].x = width, v[3].y = 0.0f;
}

void DS_SlideShow_Light::Render() {
  if (!currentSlide || !currentSlide->layer) return;
  DS_2D_Light& layer = *currentSlide->layer;
  const std::uint8_t alpha = FadeAlpha();
  // A plain picture with nothing drawn over it takes the fade as it is drawn (the borders are black
  // either way), which saves the overlay's full-screen blended pass; a transparent overlay is not drawn.
  const bool fold = alpha != 0 && currentSlide->objects.empty();
  const bool folded = layer.TakeFade(fold ? alpha : 0) && fold;
  currentSlide->Render();
  layer.DrawBorders();
  if (fadeQuad && alpha != 0 && !folded) layer.DrawQuad(*fadeQuad);
}

// [SECTION] Timeline

// [SECTION] Pictures

void DS_SlideShow_Light::WantPictures(const DS_SlideContainer& slide) {
  DS_DocResManager* store = CurrentResourceManager();
  const FileKey key = slide.layer->pictureLink.Key();
  if (store == nullptr || !store->IsPhotograph(key)) return;
  const D3DSURFACE_DESC back = BackBufferDesc();
  const PictureSize size = slide.layer->PictureDecodeTarget(back.Width, back.Height);
  store->WantPhotograph(key, size.width, size.height);
}

bool DS_SlideShow_Light::PicturesReady(const DS_SlideContainer& slide) {
  DS_DocResManager* store = CurrentResourceManager();
  return store == nullptr || store->PhotographReady(slide.layer->pictureLink.Key());
}

void DS_SlideShow_Light::FinishPictures(const DS_SlideContainer& slide) {
  DS_DocResManager* store = CurrentResourceManager();
  if (store == nullptr) return;
  WantPictures(slide);
  store->FinishPhotograph(slide.layer->pictureLink.Key());
}

void DS_SlideShow_Light::ReleasePictures(DS_SlideContainer& slide, const DS_SlideContainer& keep,
                                         const DS_SlideContainer& keepToo) {
  DS_DocResManager* store = CurrentResourceManager();
  const FileKey key = slide.layer->pictureLink.Key();
  if (store == nullptr || key == keep.layer->pictureLink.Key() || key == keepToo.layer->pictureLink.Key()) return;
  store->ReleasePhotograph(key);
  slide.layer->RefreshPictureTexture();  // the layer lets go of it too
}

void DS_SlideShow_Light::WantPicturesSoon(const CountedPtr<DS_SlideContainer>& slide, float time) {
  if (!slide || !slide->layer) return;
  const float length = static_cast<float>(std::uint64_t{currentSlide->fadeInTime.Get()} + currentSlide->displayTime.Get() +
                                          currentSlide->fadeOutTime.Get());
  picturesWanted = slide;
  wantPicturesAt = time + std::min(1.0f, length * 0.5f);
}

const CountedPtr<DS_SlideContainer>& DS_SlideShow_Light::SlideAt(std::size_t index) const {
  return slides[index < slides.size() ? index : 0];
}

CountedPtr<DS_SlideContainer> DS_SlideShow_Light::NextSlide() const {
  if (feed) return currentSlide ? feed->After(*currentSlide) : nullptr;
  return SlideAt(nextSlideIndex);
}

std::size_t DS_SlideShow_Light::SlideCount() const { return feed ? feed->Count() : slides.size(); }

bool DS_SlideShow_Light::PictureFailed(const DS_SlideContainer& slide) const {
  const DS_DocResManager* store = CurrentResourceManager();
  return store != nullptr && store->PhotographFailed(slide.layer->pictureLink.Key());
}

void DS_SlideShow_Light::DropFailedNext() {
  const CountedPtr<DS_SlideContainer> next = NextSlide();
  if (!next || next == currentSlide || !PictureFailed(*next)) return;
  if (picturesWanted == next) picturesWanted = nullptr;
  feed->Drop(*next);
  const CountedPtr<DS_SlideContainer> other = NextSlide();
  if (other && other != currentSlide && other->layer) WantPictures(*other);
}

void DS_SlideShow_Light::PrepareCurrentSlide() {
  DS_2D_Light& layer = *currentSlide->layer;
  layer.RefreshPictureTexture();
  const D3DSURFACE_DESC back = BackBufferDesc();
  if (back.Width != 0) layer.Resize(back.Width, back.Height);
  layer.Restart();
  layer.RestoreDeviceResources();
  currentSlide->Reposition();
}

void DS_SlideShow_Light::Update(float time) {
  if (!currentSlide) {
    // A show that was never loaded has no slide to start with; a loaded one always has (Read).
    if (slides.empty() || !slides.front() || !slides.front()->layer) return;
    currentSlide = slides.front();
    slideStartTime = time - static_cast<float>(currentSlide->fadeInTime.Get());
    FinishPictures(*currentSlide);  // the first frame waits for the first picture only
    PrepareCurrentSlide();
    WantPicturesSoon(NextSlide(), time);
    // Over the back buffer, transparent black: vertices (0, H), (0, 0), (W, H), (W, 0).
    const D3DSURFACE_DESC back = BackBufferDesc();
    fadeQuad = std::make_unique<QuadMesh<DX_V::TLC>>();
    for (DX_V::TLC& vertex : fadeQuad->vertices) vertex = {0.0f, 0.0f, 0.0f, 1.0f, 0u};
    SetFadeQuadSize(static_cast<float>(back.Width), static_cast<float>(back.Height));
    fadeQuad->Store(CurrentDevice());
    currentSlide->Update(time);
    return;
  }

  if (picturesWanted && (time >= wantPicturesAt || time < slideStartTime)) {
    WantPictures(*picturesWanted);
    picturesWanted = nullptr;
  }
  if (DS_DocResManager* store = CurrentResourceManager()) store->UploadPhotographs(kPictureUploadBytesPerFrame);
  // A picture that failed while its slide waited is dropped at once, so that the next one has the rest
  // of the slide to be read.
  if (feed && !picturesWanted) DropFailedNext();
  if (SlideCount() >= 2) {
    // The times of the slide current at the start of the call, kept even if the slide changes below.
    // Sums in 64 bits, so that absurd stored times cannot wrap round to short ones.
    const std::uint64_t a = currentSlide->fadeInTime.Get();
    const std::uint64_t b = currentSlide->displayTime.Get();
    const std::uint64_t c = currentSlide->fadeOutTime.Get();
    if (time - slideStartTime > static_cast<float>(a + b + c)) {
      const CountedPtr<DS_SlideContainer> next = NextSlide();
      if (next && next->layer) {
        // Its picture is not on the device yet: the last frame stays as it is until it is.
        if (picturesWanted == next || feed) WantPictures(*next);  // the slide was shorter than its start
        if (picturesWanted == next) picturesWanted = nullptr;
        if (!holdForPictures) FinishPictures(*next);
        if (!PicturesReady(*next)) return;
        if (feed && next != currentSlide && PictureFailed(*next)) {
          DropFailedNext();  // the one after it is read while the last frame stays
          return;
        }
        const CountedPtr<DS_SlideContainer> previous = currentSlide;
        if (feed) slides.clear();  // the first slide goes as any other
        currentSlide = next;
        slideStartTime = time;
        nextSlideIndex = nextSlideIndex + 1 < slides.size() ? nextSlideIndex + 1 : 0;
        PrepareCurrentSlide();
        const CountedPtr<DS_SlideContainer> following = NextSlide();
        if (following && following->layer) {
          ReleasePictures(*previous, *currentSlide, *following);
          WantPicturesSoon(following, time);
        }
        if (feed && previous != currentSlide && previous != following) feed->Retire(*previous);
      }
    }
    const float f = FadeValue(time - slideStartTime, static_cast<float>(a), static_cast<float>(a + b), static_cast<float>(c));
    SetFadeAlpha(static_cast<std::uint8_t>(static_cast<int>(f * 255.0f) & 0xFF));
  }
  currentSlide->Update(time);
}

void DS_SlideShow_Light::SetFadeAlpha(std::uint8_t alpha) {
  if (!fadeQuad) return;
  for (DX_V::TLC& vertex : fadeQuad->vertices) vertex.color = (vertex.color & 0x00FFFFFFu) | (DWORD{alpha} << 24);
  // A buffer that cannot be locked keeps last frame's fade; the copy above is current either way.
  fadeQuad->WriteVertices(fadeQuad->vertices);
}

std::uint8_t DS_SlideShow_Light::FadeAlpha() const {
  return fadeQuad ? static_cast<std::uint8_t>(fadeQuad->vertices[0].color >> 24) : 0;
}
