// Slides' photographs as a person sees them on a headless device: a large picture decoded smaller draws
// like the same picture at the size it was decoded to, a photograph stored on its side stays upright, a
// slide whose picture is not ready keeps the last frame, a picture written into the texture a released
// one had shows whole, and a picture that fails in the background says so once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "host/document_loader.h"
#include "platform/gfx/egl_context.h"
#include "platform/image/image_encoder.h"
#include "platform/random/random.h"
#include "slideshow/ds_slideshow_light.h"
#include "tests/slideshow/document_slide_test.h"
#include "tools/document_builder.h"

namespace {

// A smooth photograph-like picture of width × height: colour waves across and down the whole picture,
// so that any size of it shows the same image.
std::vector<std::uint8_t> WavesJpeg(int width, int height) {
  std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = double(x) / width, v = double(y) / height;
      std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
      p[0] = static_cast<std::uint8_t>(128 + 110 * std::sin(u * 6 * 3.14159));
      p[1] = static_cast<std::uint8_t>(128 + 110 * std::cos(v * 5 * 3.14159));
      p[2] = static_cast<std::uint8_t>(255 * (u + v) / 2);
    }
  }
  return EncodeJpeg(rgb, width, height, 95);
}

// Four solid quadrants, upright: red, green / blue, white; stored as `width` × `height` turned a quarter
// counter-clockwise, with EXIF orientation 6 (turn clockwise to show) when `onItsSide`.
std::vector<std::uint8_t> QuadrantsJpeg(int width, int height, bool onItsSide) {
  const int storedW = onItsSide ? height : width, storedH = onItsSide ? width : height;
  std::vector<std::uint8_t> rgb(std::size_t(storedW) * std::size_t(storedH) * 3);
  for (int y = 0; y < storedH; ++y) {
    for (int x = 0; x < storedW; ++x) {
      // Upright (ux, uy) shown for stored (x, y): turning the stored picture clockwise.
      const int ux = onItsSide ? storedH - 1 - y : x, uy = onItsSide ? x : y;
      const bool right = ux >= width / 2, bottom = uy >= height / 2;
      std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(storedW) + std::size_t(x)) * 3];
      p[0] = (!right && !bottom) || (right && bottom) ? 255 : 0;
      p[1] = right ? 255 : 0;
      p[2] = bottom ? 255 : 0;
    }
  }
  std::vector<std::uint8_t> jpeg = EncodeJpeg(rgb, storedW, storedH, 95);
  if (!onItsSide) return jpeg;
  // An APP1 Exif segment after the start of image: little-endian TIFF, IFD0 with the orientation only.
  const std::vector<std::uint8_t> exif = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                          1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
  jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
  return jpeg;
}

// A solid-colour picture as JPEG.
std::vector<std::uint8_t> SolidJpeg(std::uint8_t r, std::uint8_t g, std::uint8_t b, int width = 320, int height = 240) {
  std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
  for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
  return EncodeJpeg(rgb, width, height, 95);
}

class PhotographPixelsTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeDevice(1280, 720); }
  void TearDown() override {
    document_ = LoadedDocument{};
    SetCurrentResourceManager(nullptr);
    SetCurrentDevice(nullptr);
  }

  void MakeDevice(UINT width, UINT height) {
    document_ = LoadedDocument{};
    device_.reset();
    std::string error;
    if (!context_) context_ = CreateHeadlessContext(&error);
    ASSERT_TRUE(context_) << error;
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    device_ = Device::Create(*context_, params);
    ASSERT_TRUE(device_);
    SetCurrentDevice(device_.get());
  }

  DS_SlideShow_Light& Load(const DocumentDescription& description, int mode) {
    ResetSceneRand();
    document_ = LoadDocument(BuildDocument(description));
    document_.show->BuildSlides();
    document_.show->SetPicturePosition(mode);
    return *document_.show;
  }

  FramePixels Frame(float time) { return DrawShowFrame(*device_, *document_.show, time); }

  // The size of the texture the slide's picture is on the device with.
  D3DSURFACE_DESC TextureSize(const ds_string& path) {
    D3DSURFACE_DESC desc;
    const FrameSet& set = document_.store->Images().at(FileKey{path, 1});
    if (!set.frames.empty() && set.frames[0]) set.frames[0]->GetLevelDesc(0, &desc);
    return desc;
  }

  std::unique_ptr<GlContext> context_;
  std::unique_ptr<Device> device_;
  LoadedDocument document_;
};

DocumentDescription OnePicture(std::vector<std::uint8_t> jpeg, int motion, unsigned zoom) {
  DocumentDescription d;
  d.pictures = {{u"photo.jpg", 1, std::move(jpeg)}};
  d.slides = {{.display = 10, .name = u"Photo", .picturePath = u"photo.jpg", .pictureNumber = 1, .motion = motion,
               .zoom = zoom}};
  return d;
}

struct Difference {
  double mean = 0;
  int worst = 0;
};
Difference Compare(const FramePixels& a, const FramePixels& b) {
  Difference d;
  double sum = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) {
    if (i % 4 == 3) continue;
    const int diff = std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    sum += diff;
    d.worst = std::max(d.worst, diff);
  }
  d.mean = sum / (double(a.rgba.size()) * 0.75);
  return d;
}

TEST_F(PhotographPixelsTest, A4000x3000PictureDrawsLikeItself1920x1440AtTheLargestZoomInEveryMode) {
  const std::vector<std::uint8_t> large = WavesJpeg(4000, 3000), small = WavesJpeg(1920, 1440);
  for (const int mode : {0, 1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    // The camera wanders at 1.5; on the first frame it stands at the centre with that zoom.
    Load(OnePicture(large, 1, 150), mode);
    const FramePixels fromLarge = Frame(0.0f);
    const D3DSURFACE_DESC decoded = TextureSize(u"photo.jpg");
    EXPECT_LT(decoded.Width, 4000u);  // decoded smaller than the file ...
    EXPECT_GE(decoded.Width, 1280u);  // ... but not below what the screen shows
    EXPECT_EQ(document_.show->currentSlide->layer->PictureWidth(), 4000u);  // the picture keeps its size
    EXPECT_EQ(document_.show->currentSlide->layer->PictureHeight(), 3000u);
    Load(OnePicture(small, 1, 150), mode);
    const FramePixels fromSmall = Frame(0.0f);
    const Difference d = Compare(fromLarge, fromSmall);
    EXPECT_LT(d.mean, 2.0);
    EXPECT_LT(d.worst, 40);
  }
}

TEST_F(PhotographPixelsTest, APhotographStoredOnItsSideStaysUprightWhenDecodedSmaller) {
  MakeDevice(640, 360);
  Load(OnePicture(QuadrantsJpeg(1600, 1200, true), 0, 100), 0);  // Stretch: the quadrants fill the quarters
  const FramePixels frame = Frame(0.0f);
  EXPECT_LT(TextureSize(u"photo.jpg").Width, 1600u);
  EXPECT_EQ(document_.show->currentSlide->layer->PictureWidth(), 1600u);  // upright: wider than high
  const struct {
    UINT x, y;
    D3DCOLOR colour;
  } probes[] = {{160, 90, 0xFFFF0000}, {480, 90, 0xFF00FF00}, {160, 270, 0xFF0000FF}, {480, 270, 0xFFFFFFFF}};
  for (const auto& probe : probes) {
    const D3DCOLOR got = frame.At(probe.x, probe.y);
    for (int shift : {0, 8, 16}) {
      EXPECT_NEAR(int((got >> shift) & 0xFF), int((probe.colour >> shift) & 0xFF), 16)
          << "at " << probe.x << ", " << probe.y;
    }
  }
}

TEST_F(PhotographPixelsTest, ASlideWhosePictureIsNotReadyHoldsThePreviousFrame) {
  MakeDevice(640, 360);
  DocumentDescription d;
  d.pictures = {{u"red.jpg", 1, SolidJpeg(220, 30, 30)}, {u"blue.jpg", 1, SolidJpeg(30, 30, 220)},
                {u"green.jpg", 1, SolidJpeg(30, 220, 30)}};
  d.slides = {{.display = 1, .name = u"Red", .picturePath = u"red.jpg", .pictureNumber = 1},
              {.display = 1, .name = u"Blue", .picturePath = u"blue.jpg", .pictureNumber = 1},
              {.display = 1, .name = u"Green", .picturePath = u"green.jpg", .pictureNumber = 1}};
  Load(d, 2);
  document_.store->PausePhotographDecoding(true);  // nothing decodes in the background from here on
  const FramePixels first = Frame(0.0f);           // the first slide's picture is made before its frame
  EXPECT_NEAR(int((first.At(320, 180) >> 16) & 0xFF), 220, 12);
  // The blue slide is due at 1 s; its picture may or may not have been decoded before the pause.
  DS_DocResManager& store = *document_.store;
  const FileKey blue{u"blue.jpg", 1}, green{u"green.jpg", 1};
  FramePixels frame = Frame(1.5f);
  if (store.PhotographReady(blue)) {
    // Decoded already: the show moved on; the green one, wanted now, waits behind the pause.
    EXPECT_EQ(document_.show->currentSlide->slideName.Get(), u"Blue");
    EXPECT_FALSE(store.PhotographReady(green));
    const FramePixels blueFrame = frame;
    frame = Frame(3.0f);  // green due, not ready
    EXPECT_EQ(document_.show->currentSlide->slideName.Get(), u"Blue");
    EXPECT_EQ(Compare(frame, blueFrame).worst, 0);
  } else {
    EXPECT_EQ(document_.show->currentSlide->slideName.Get(), u"Red");
    EXPECT_EQ(Compare(frame, first).worst, 0);  // the red frame again, not black, not half a picture
  }
  // Decoding again: the waiting slide comes within a few frames once its picture is up.
  document_.store->PausePhotographDecoding(false);
  const ds_string waited = document_.show->currentSlide->slideName.Get() == u"Red" ? u"Blue" : u"Green";
  float time = 4.0f;
  for (int i = 0; i < 500 && document_.show->currentSlide->slideName.Get() != waited; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    frame = Frame(time += 0.01f);
  }
  ASSERT_EQ(document_.show->currentSlide->slideName.Get(), waited);
  frame = Frame(time);
  const D3DCOLOR centre = frame.At(320, 180);
  EXPECT_GT(waited == u"Blue" ? (centre & 0xFF) : ((centre >> 8) & 0xFF), 180u);
}

TEST_F(PhotographPixelsTest, ALossAndResetWhileTheNextPictureGoesUpLosesNothing) {
  MakeDevice(640, 360);
  DocumentDescription d;
  d.pictures = {{u"red.jpg", 1, SolidJpeg(220, 30, 30)}, {u"blue.jpg", 1, QuadrantsJpeg(2400, 1800, false)}};
  d.slides = {{.display = 1, .name = u"Red", .picturePath = u"red.jpg", .pictureNumber = 1},
              {.display = 1, .name = u"Quadrants", .picturePath = u"blue.jpg", .pictureNumber = 1}};
  Load(d, 0);
  Frame(0.0f);
  DS_DocResManager& store = *document_.store;
  const FileKey next{u"blue.jpg", 1};
  // Into the slide far enough for the next picture to be wanted; then a band of it at a time, with
  // losses and resets in between.
  Frame(0.6f);
  for (int i = 0; i < 500 && !store.PhotographReady(next); ++i) {
    store.UploadPhotographs(64 * 1024);  // small bands, so that the loss comes in the middle of one picture
    if (i % 3 == 2) {  // a loss every third band: some fall in the middle of the picture
      document_.show->ReleaseVolatileResources();
      device_->ProvokeDeviceLoss();
      D3DPRESENT_PARAMETERS params;
      params.BackBufferWidth = 640;
      params.BackBufferHeight = 360;
      ASSERT_EQ(device_->Reset(&params), D3D_OK);
      document_.show->RestoreDeviceResources();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(store.PhotographReady(next));
  const FramePixels frame = Frame(1.5f);
  ASSERT_EQ(document_.show->currentSlide->slideName.Get(), u"Quadrants");
  EXPECT_EQ(frame.At(160, 90) & 0xF0F0F0, 0xF00000u);  // every band there, top left red ...
  EXPECT_EQ(frame.At(480, 270) & 0xF0F0F0, 0xF0F0F0u);  // ... to bottom right white
  EXPECT_EQ(frame.At(480, 90) & 0xF0F0F0, 0x00F000u);
}

TEST_F(PhotographPixelsTest, APictureWrittenIntoAReleasedPicturesTextureShowsWholeAndNothingOfTheOld) {
  MakeDevice(640, 360);
  // Three pictures of one size, then one of another size, twice round: from the third slide on, the
  // next picture may go into the texture of the one released at the change before.
  struct Colour {
    const char16_t* path;
    std::uint8_t r, g, b;
    int width, height;
  };
  const std::vector<Colour> colours = {{u"red.jpg", 220, 30, 30, 320, 240},
                                       {u"green.jpg", 30, 200, 40, 320, 240},
                                       {u"blue.jpg", 30, 40, 210, 320, 240},
                                       {u"white.jpg", 230, 230, 230, 400, 300}};
  DocumentDescription d;
  for (const Colour& c : colours) {
    d.pictures.push_back({c.path, 1, SolidJpeg(c.r, c.g, c.b, c.width, c.height)});
    d.slides.push_back({.fadeIn = 0, .fadeOut = 0, .display = 1, .name = c.path, .picturePath = c.path,
                        .pictureNumber = 1});
  }
  Load(d, 2);  // Fill: the picture covers the frame
  DS_DocResManager& store = *document_.store;
  std::vector<std::weak_ptr<Texture>> texturesSeen;  // weak: holding one would keep it from being used again
  float time = 0.0f;
  int changes = 0;
  ds_string shown;
  for (int i = 0; i < 4000 && changes < 2 * int(colours.size()); ++i) {
    const FramePixels frame = Frame(time += 0.05f);
    const ds_string name = document_.show->currentSlide->slideName.Get();
    if (name != shown) {
      shown = name;
      ++changes;
      const auto colour = std::find_if(colours.begin(), colours.end(), [&](const Colour& c) { return name == c.path; });
      ASSERT_NE(colour, colours.end());
      // Every band of the picture is there from the first frame: top, middle and bottom rows.
      for (const auto& [x, y] : {std::pair{20u, 8u}, {320u, 180u}, {620u, 352u}, {20u, 352u}}) {
        const D3DCOLOR p = frame.At(x, y);
        EXPECT_NEAR(int((p >> 16) & 0xFF), colour->r, 12) << ToUtf8(name) << " at " << x << ", " << y;
        EXPECT_NEAR(int((p >> 8) & 0xFF), colour->g, 12) << ToUtf8(name) << " at " << x << ", " << y;
        EXPECT_NEAR(int(p & 0xFF), colour->b, 12) << ToUtf8(name) << " at " << x << ", " << y;
      }
      texturesSeen.push_back(store.Images().at(FileKey{name, 1}).frames.at(0));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(changes, 2 * int(colours.size()));
  // Six showings of a 320 × 240 picture took three textures (the white one between them has a size of
  // its own): each released one of that size went to the next picture of that size.
  const auto same = [](const std::weak_ptr<Texture>& a, const std::weak_ptr<Texture>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
  };
  std::vector<std::weak_ptr<Texture>> made;
  for (std::size_t i = 0; i < texturesSeen.size(); ++i) {
    if (i % colours.size() == 3) continue;
    if (std::none_of(made.begin(), made.end(), [&](const auto& m) { return same(m, texturesSeen[i]); })) {
      made.push_back(texturesSeen[i]);
    }
  }
  EXPECT_EQ(made.size(), 3u);
}

TEST_F(PhotographPixelsTest, APictureFailingInTheBackgroundShowsBlackOnceWarnedAndTheShowGoesOn) {
  MakeDevice(640, 360);
  // A JPEG cut off after its frame header: its size reads, its pixels never decode.
  std::vector<std::uint8_t> broken = SolidJpeg(200, 200, 200);
  std::size_t sos = 2;
  while (sos + 1 < broken.size() && !(broken[sos] == 0xFF && broken[sos + 1] == 0xDA)) ++sos;
  broken.resize(sos);
  DocumentDescription d;
  d.pictures = {{u"red.jpg", 1, SolidJpeg(220, 30, 30)}, {u"broken.jpg", 1, broken}};
  d.slides = {{.display = 1, .name = u"Red", .picturePath = u"red.jpg", .pictureNumber = 1},
              {.display = 1, .name = u"Broken", .picturePath = u"broken.jpg", .pictureNumber = 1}};
  Load(d, 2);
  testing::internal::CaptureStderr();
  float time = 0.0f;
  int changes = 0;
  ds_string shown = u"Red";
  FramePixels brokenFrame;
  // Three times round the two slides, waiting for the decodes as long as they take.
  for (int i = 0; i < 3000 && changes < 6; ++i) {
    const FramePixels frame = Frame(time += 0.05f);
    if (document_.show->currentSlide->slideName.Get() != shown) {
      shown = document_.show->currentSlide->slideName.Get();
      ++changes;
      if (shown == u"Broken") brokenFrame = frame;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(changes, 6);
  ASSERT_FALSE(brokenFrame.rgba.empty());
  EXPECT_EQ(brokenFrame.At(320, 180) & 0xFFFFFF, 0u);  // as a picture that does not load draws
  std::size_t warnings = 0;
  for (std::size_t at = err.find("broken.jpg"); at != std::string::npos; at = err.find("broken.jpg", at + 1)) ++warnings;
  EXPECT_EQ(warnings, 1u) << err;
}

}  // namespace
