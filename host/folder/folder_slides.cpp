/*
 * Feeds a slide show from the picture listing, making a slide when its picture comes up. A new
 * slide's file is registered with the store under a key that its layer links to, and the slide is
 * kept with its picture until Drop or Retire takes it out. Both make the store forget the file,
 * but Drop also removes the picture from the listing, whereas a retired picture can come round
 * again. After remembers its last answer so that repeated questions agree.
 */
#include "host/folder/folder_slides.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "layers/picture_decode_size.h"
#include "slideshow/ds_slide_container.h"

namespace {

PictureSize BackBufferSize() {
  D3DSURFACE_DESC desc;
  if (Device* device = CurrentDevice()) {
    if (const SurfacePtr back = device->GetBackBuffer(0, 0)) back->GetDesc(&desc);
  }
  return {desc.Width, desc.Height};
}

}  // namespace

FolderSlides::FolderSlides(std::shared_ptr<PictureListing> listing, std::filesystem::path root,
                           PhotoShowOptions options, DS_DocResManager& store, bool quiet)
    : listing_(std::move(listing)), root_(std::move(root)), options_(std::move(options)), store_(&store), quiet_(quiet) {}

FolderSlides::~FolderSlides() = default;

CountedPtr<DS_SlideContainer> FolderSlides::SlideFor(const ListedPicture& picture) {
  for (const auto& [slide, live] : live_) {
    // A picture that already has a live slide gets that same slide, so its file is not registered
    // twice.
    if (live.picture.id == picture.id) return live.slide;
  }
  const FileKey key{FromUtf8(picture.path.string()), static_cast<std::int64_t>(picture.id)};
  const int mode = static_cast<int>(options_.position);
  // The option is a percentage: 120 becomes a factor of 1.2 for the decode size. Without motion
  // the factor is 1, as no extra detail is needed for zooming.
  const float zoom = options_.motion ? static_cast<float>(options_.zoom) / 100.0f : 1.0f;
  const PictureSize screen = BackBufferSize();
  // The callback captures its values by copy, so it does not depend on this object, and it uses
  // the back buffer size as it was when the slide was made.
  store_->AddPhotographFile(key, picture.path, [mode, zoom, screen](PictureExtent own) {
    const PictureSize size = PictureDecodeSize({own.width, own.height}, mode, zoom, screen);
    return PictureExtent{size.width, size.height};
  });

  auto slide = std::make_shared<DS_SlideContainer>();
  slide->fadeInTime.Set(options_.fade);
  slide->fadeOutTime.Set(options_.fade);
  slide->displayTime.Set(options_.duration);
  slide->slideName.Set(FromUtf8(picture.path.filename().string()));
  slide->layer = std::make_shared<DS_2D_Light>();
  slide->layer->pictureLink.Set(key);
  slide->layer->camera.motion.Set(options_.motion ? 1 : 0);
  slide->layer->camera.zoom.Set(options_.zoom);
  slide->Build();
  slide->SetPicturePosition(mode);
  // The map is keyed by address but also holds the slide, so no other slide can take that address
  // while the entry exists.
  live_.insert_or_assign(slide.get(), Live{slide, picture});
  return slide;
}

CountedPtr<DS_SlideContainer> FolderSlides::First() {
  // Waits for the listing to offer something; a null result means there is no picture to start
  // with.
  if (!listing_->WaitForAny()) return nullptr;
  const std::optional<ListedPicture> first = listing_->First();
  return first ? SlideFor(*first) : nullptr;
}

CountedPtr<DS_SlideContainer> FolderSlides::After(const DS_SlideContainer& slide) {
  // The answer stays until the show moves on, so that the picture being read is the one shown; but
  // the slide itself (the only picture listed so far) is asked again, for the listing may have grown.
  if (answeredFor_ == &slide && answer_ && answer_.get() != &slide) return answer_;
  const auto live = live_.find(&slide);
  // A slide already dropped or retired has no place in the listing to go on from.
  if (live == live_.end()) return nullptr;
  const std::optional<ListedPicture> next = listing_->After(live->second.picture.id);
  if (!next) return nullptr;
  answeredFor_ = &slide;
  // With one picture listed, its successor is itself, and the same slide is returned.
  answer_ = next->id == live->second.picture.id ? live->second.slide : SlideFor(*next);
  return answer_;
}

void FolderSlides::Drop(const DS_SlideContainer& slide) {
  const auto live = live_.find(&slide);
  if (live == live_.end()) return;
  const ListedPicture& picture = live->second.picture;
  // The key is copied and the reason fetched before the store forgets the file, as both are needed
  // below.
  const FileKey key = slide.layer->pictureLink.Key();
  const std::string why = store_->PhotographError(key);
  // A file that is not a picture gets a line only if its name suggests a photograph; other reasons
  // are reported whatever the name. Quiet suppresses both.
  if (!quiet_ && (why != "not a picture" || NamedAsPhotograph(picture.path))) {
    std::fprintf(stderr, "tessaloom: skipping %s: %s\n", picture.path.string().c_str(), why.c_str());
  }
  listing_->Remove(picture.id);
  dropped_ = true;
  if (answer_.get() == &slide) {
    answer_ = nullptr;
    answeredFor_ = nullptr;
  }
  store_->ForgetPhotographFile(key);
  // Erased last: picture refers into this entry, and the entry may hold the last reference to the
  // slide.
  live_.erase(live);
}

void FolderSlides::Retire(const DS_SlideContainer& slide) {
  const auto live = live_.find(&slide);
  if (live == live_.end()) return;
  store_->ForgetPhotographFile(slide.layer->pictureLink.Key());
  // The remembered question is an address, which a later slide could reuse once this one is freed.
  if (answeredFor_ == &slide) {
    answeredFor_ = nullptr;
    answer_ = nullptr;
  }
  live_.erase(live);
}

std::size_t FolderSlides::Count() { return listing_->Count(); }

std::string FolderSlides::Empty() {
  if (!listing_->RootIsFolder()) return root_.string() + ": not a folder";
  // Tells a folder where nothing was found from one whose pictures were found but dropped as
  // unreadable.
  return root_.string() + (dropped_ ? ": no readable picture" : ": no pictures");
}
