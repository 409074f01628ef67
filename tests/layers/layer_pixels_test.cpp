// What a person sees of a slide on a 640 × 360 screen: the picture placed in Fit, Stretch and Fill with
// black borders where Fit leaves margins, a fade half way, the camera's zoom, and objects that each see
// everything drawn before them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/current.h"
#include "platform/random/random.h"
#include "tests/platform/gfx/gl_test_util.h"
#include "tests/slideshow/headless_slide_test.h"

namespace {

// A headless device with a 640 × 360 back buffer, published as the current device.
class SlidePixelTest : public HeadlessSlideTest {
 protected:
  // A slide showing the picture stored under `picture`.
  static CountedPtr<DS_SlideContainer> PictureSlide(const FileKey& picture, unsigned fadeIn, unsigned display,
                                                    unsigned fadeOut) {
    CountedPtr<DS_SlideContainer> slide = MakeSlide(fadeIn, display, fadeOut);
    slide->layer->pictureLink.Set(picture);
    return slide;
  }

  // A show of the given slides, built and laid out in `mode`, as the host prepares it after loading.
  static void Prepare(DS_SlideShow_Light& show, int mode) {
    show.BuildSlides();
    show.SetPicturePosition(mode);
  }

  // One frame at `time`: update, then draw inside a scene onto a cleared back buffer.
  FramePixels Frame(DS_SlideShow_Light& show, float time) {
    show.Update(time);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FFFF, 1.0f, 0);  // cyan: nothing may show it
    show.Render();
    device_->EndScene();
    FramePixels frame;
    EXPECT_EQ(device_->ReadSurface(device_->GetBackBuffer(), &frame), D3D_OK);
    return frame;
  }

  // Stores a picture file of width × height whose pixel colour `paint(x, y)` gives.
  template <class Paint>
  FileKey Picture(UINT width, UINT height, Paint paint) {
    return store_->AddPicture(Bmp(width, height, paint));
  }

};

constexpr D3DCOLOR kPictureGreen = 0xFF20C040;

// Every row of the frame: black up to `left`, the picture up to `right`, black to the edge.
void ExpectFitBorders(const FramePixels& frame, UINT left, UINT right, D3DCOLOR picture) {
  for (UINT y : {0u, frame.height / 2, frame.height - 1}) {
    for (UINT x = 0; x < left; ++x) ASSERT_TRUE(ColorNear(frame.At(x, y), kBlack)) << "left border at " << x << ", " << y;
    for (UINT x = left; x < right; ++x) ASSERT_TRUE(ColorNear(frame.At(x, y), picture)) << "picture at " << x << ", " << y;
    for (UINT x = right; x < frame.width; ++x) ASSERT_TRUE(ColorNear(frame.At(x, y), kBlack)) << "right border at " << x << ", " << y;
  }
}

TEST_F(SlidePixelTest, FitShowsBlackSideBordersOfTheComputedWidthAndThePictureBetween) {
  // 1600 × 1200 on 640 × 360: the picture is 480 wide from x = 80; each border covers 81 columns.
  const FileKey picture = Picture(1600, 1200, [](UINT, UINT) { return kPictureGreen; });
  DS_SlideShow_Light show;
  show.slides.push_back(PictureSlide(picture, 0, 10, 0));
  Prepare(show, kPictureFit);
  ExpectFitBorders(Frame(show, 0.0f), 81, 560, kPictureGreen);
}

TEST_F(SlidePixelTest, AfterAResetToAnotherSizeThePictureAndBordersFollow) {
  // The same picture on 320 × 180: 240 wide from x = 40, borders of 41 columns.
  const FileKey picture = Picture(1600, 1200, [](UINT, UINT) { return kPictureGreen; });
  DS_SlideShow_Light show;
  show.slides.push_back(PictureSlide(picture, 0, 10, 0));
  Prepare(show, kPictureFit);
  Frame(show, 0.0f);
  show.ReleaseVolatileResources();
  D3DPRESENT_PARAMETERS smaller = params_;
  smaller.BackBufferWidth = 320;
  smaller.BackBufferHeight = 180;
  ASSERT_EQ(device_->Reset(&smaller), D3D_OK);
  show.RestoreDeviceResources();
  ExpectFitBorders(Frame(show, 0.1f), 41, 280, kPictureGreen);
}

TEST_F(SlidePixelTest, APictureThatDoesNotResolveShowsBlack) {
  DS_SlideShow_Light show;
  show.slides.push_back(MakeSlide(0, 10, 0));  // names picture 5 of a library that is not installed
  Prepare(show, kPictureStretch);
  const FramePixels frame = Frame(show, 0.0f);
  for (UINT x : {0u, 320u, 639u}) EXPECT_TRUE(ColorNear(frame.At(x, 180), kBlack)) << x;
}

TEST_F(SlidePixelTest, StretchAndFillCoverTheScreenAndFillCutsTopAndBottom) {
  // Red rows at the top tenth of the picture, yellow at the bottom tenth, green between. Stretch shows
  // all of it squeezed onto the screen; Fill scales it by 4/3 so that only the middle three quarters of
  // its height show.
  const FileKey bands = Picture(1600, 1200, [](UINT, UINT y) { return y < 120 ? kRed : y >= 1080 ? kYellow : kPictureGreen; });
  struct Case {
    int mode;
    D3DCOLOR top, bottom;
  };
  for (const Case& c : {Case{kPictureStretch, kRed, kYellow}, Case{kPictureFill, kPictureGreen, kPictureGreen}}) {
    SCOPED_TRACE(c.mode == kPictureStretch ? "Stretch" : "Fill");
    DS_SlideShow_Light show;
    show.slides.push_back(PictureSlide(bands, 0, 10, 0));
    Prepare(show, c.mode);
    const FramePixels frame = Frame(show, 0.0f);
    for (UINT x : {0u, 1u, 40u, 320u, 600u, 638u, 639u}) {
      EXPECT_TRUE(ColorNear(frame.At(x, 1), c.top)) << "top row at x = " << x;
      EXPECT_TRUE(ColorNear(frame.At(x, 180), kPictureGreen)) << "middle row at x = " << x;
      EXPECT_TRUE(ColorNear(frame.At(x, 358), c.bottom)) << "bottom row at x = " << x;
    }
  }
}

// An object that draws nothing: its slide is no longer a bare picture.
class IdleObject final : public DS_ABObj {
 public:
  void Render(DS_2D_Light&) override {}
  void Update(float) override {}
  void Reposition() override {}
};

TEST_F(SlidePixelTest, ASlideWithFadeInOneIsHalfDarkHalfASecondIn) {
  // The same picture, fading the same way, whether the fade is drawn over the frame (a slide with an
  // object) or taken into the picture as it is drawn (a bare picture).
  const FileKey orange = Picture(48, 36, [](UINT, UINT) { return 0xFFF08020u; });
  for (bool withObject : {false, true}) {
    SCOPED_TRACE(withObject ? "slide with an object" : "bare picture");
    DS_SlideShow_Light show;
    show.slides.push_back(PictureSlide(orange, 1, 1, 0));
    show.slides.push_back(PictureSlide(orange, 1, 10, 1));
    if (withObject) {
      for (const auto& slide : show.slides) slide->objects.push_back(std::make_shared<IdleObject>());
    }
    Prepare(show, kPictureFit);
    struct Step {
      float time;
      D3DCOLOR centre;
    };
    // The first slide starts at −1 with its fade-in over; the second takes over at 2.5 from black, is
    // half dark half a second later (alpha 127 over the picture) and itself again after its second; the
    // fade leaves no state behind that would change how the picture draws.
    for (const Step& step : {Step{0.0f, 0xFFF08020u}, Step{2.5f, kBlack}, Step{3.0f, 0xFF784010u}, Step{4.0f, 0xFFF08020u}}) {
      const FramePixels frame = Frame(show, step.time);
      EXPECT_TRUE(ColorNear(frame.At(320, 180), step.centre, 3)) << "at t = " << step.time;
      EXPECT_TRUE(ColorNear(frame.At(10, 180), kBlack)) << "border at t = " << step.time;
    }
  }
}

TEST_F(SlidePixelTest, CameraZoomEnlargesThePictureAboutItsCentre) {
  // A red 200 × 100 rectangle in the middle of a blue picture of the screen's size. Zoom 1.2 about the
  // centre makes it 240 × 120: its left edge moves from x = 220 to 200, its top from y = 130 to 120.
  const FileKey target = Picture(kScreenW, kScreenH, [](UINT x, UINT y) {
    return x >= 220 && x < 420 && y >= 130 && y < 230 ? kRed : kBlue;
  });
  struct Probe {
    UINT x, y;
    D3DCOLOR still, zoomed;
  };
  const Probe probes[] = {
      {320, 180, kRed, kRed},   {205, 180, kBlue, kRed}, {195, 180, kBlue, kBlue}, {435, 180, kBlue, kRed},
      {320, 125, kBlue, kRed},  {320, 115, kBlue, kBlue}, {320, 235, kBlue, kRed}, {225, 180, kRed, kRed},
  };
  for (int motion : {0, 1}) {
    SCOPED_TRACE(motion == 0 ? "camera still" : "camera moving, zoom 1.2");
    ResetSceneRand();
    DS_SlideShow_Light show;
    show.slides.push_back(PictureSlide(target, 0, 10, 0));
    show.slides[0]->layer->camera.motion.Set(motion);
    show.slides[0]->layer->camera.zoom.Set(120);
    Prepare(show, kPictureFit);
    const FramePixels frame = Frame(show, 0.0f);
    for (const Probe& p : probes) {
      EXPECT_TRUE(ColorNear(frame.At(p.x, p.y), motion == 0 ? p.still : p.zoomed, 8)) << "at " << p.x << ", " << p.y;
    }
  }
}

// [SECTION] Objects that need the background

// An object that, like a brush, takes a copy of what lies beneath the whole picture, then draws a stripe
// of its own colour across picture columns [u0, u1). While drawing it keeps a read-back of the copy.
class StripeObject final : public DS_ABObj {
 public:
  StripeObject(Device& device, D3DCOLOR colour, float u0, float u1, float pictureHeight, int needs)
      : device_(device), needs_(needs) {
    stripe_.texture = MakeArgbTexture(device, 1, 1, {colour});
    stripe_.vertices = {{{u0, pictureHeight, 0, 0, 1}, {u0, 0, 0, 0, 0}, {u1, pictureHeight, 0, 1, 1}, {u1, 0, 0, 1, 0}}};
    stripe_.Store(&device);
  }
  void Render(DS_2D_Light& layer) override {
    if (needs_ != 0) layer.CaptureBeneath(0.0f, 0.0f, 1.0f, 1.0f);
    const TexturePtr background = layer.GetBackground();
    receivedCopy = background && background != layer.GetPictureQuad().texture;
    if (receivedCopy) {
      EXPECT_EQ(device_.ReadSurface(background->GetSurfaceLevel(0), &received), D3D_OK);
    }
    Draw(layer, stripe_, stripe_.texture);
  }
  void Update(float) override {}
  void Reposition() override {}
  int NeedsBackground() override { return needs_; }

  bool receivedCopy = false;
  FramePixels received;  // the background as it was when this object drew

 private:
  void Draw(DS_2D_Light& layer, DS_SimpleMesh<DX_V::PT>& mesh, const TexturePtr& texture) {
    layer.SetWorld(mesh.world);
    device_.SetTexture(0, texture);
    device_.SetFVF(DX_V::PT::kFVF);
    device_.SetStreamSource(0, mesh.vertexBuffer, 0, sizeof(DX_V::PT));
    device_.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  }
  Device& device_;
  int needs_;
  QuadMesh<DX_V::PT> stripe_;
};

class BackgroundCopyTest : public SlidePixelTest {
 protected:
  // A blue 480 × 360 picture in Fit (black margins of 80 columns) with three objects: red over picture
  // columns 100–140, green over 200–240, yellow over 300–340. Their NeedsBackground answers are 2, 1 and
  // 7: three objects, whatever the values.
  void MakeShow() {
    show_.slides.push_back(PictureSlide(Picture(480, 360, [](UINT, UINT) { return kBlue; }), 0, 10, 0));
    red_ = std::make_shared<StripeObject>(*device_, kRed, 100, 140, 360, 2);
    green_ = std::make_shared<StripeObject>(*device_, kGreen, 200, 240, 360, 1);
    yellow_ = std::make_shared<StripeObject>(*device_, kYellow, 300, 340, 360, 7);
    show_.slides[0]->objects = {red_, green_, yellow_};
    Prepare(show_, kPictureFit);
  }

  // Picture column u on the screen (Fit, from x = 80); copies lie as the screen does.
  static UINT OnScreen(float u) { return static_cast<UINT>(80.0f + u); }

  void ExpectEveryObjectSawWhatWasDrawnBeforeIt(const FramePixels& frame) {
    // Drawn from the last object to the first: yellow, green, red.
    ASSERT_TRUE(yellow_->receivedCopy);
    ASSERT_TRUE(green_->receivedCopy);
    ASSERT_TRUE(red_->receivedCopy);
    struct Seen {
      const char* who;
      const StripeObject& object;
      D3DCOLOR atRed, atGreen, atYellow;
    };
    for (const Seen& s : {Seen{"yellow, drawn first", *yellow_, kBlue, kBlue, kBlue},
                          Seen{"green", *green_, kBlue, kBlue, kYellow},
                          Seen{"red, drawn last", *red_, kBlue, kGreen, kYellow}}) {
      EXPECT_TRUE(ColorNear(s.object.received.At(OnScreen(120), 180), s.atRed)) << s.who;
      EXPECT_TRUE(ColorNear(s.object.received.At(OnScreen(220), 180), s.atGreen)) << s.who;
      EXPECT_TRUE(ColorNear(s.object.received.At(OnScreen(320), 180), s.atYellow)) << s.who;
      EXPECT_TRUE(ColorNear(s.object.received.At(OnScreen(20), 180), kBlue)) << s.who;
    }
    // Everything is on the screen, in Fit.
    EXPECT_TRUE(ColorNear(frame.At(OnScreen(120), 180), kRed));
    EXPECT_TRUE(ColorNear(frame.At(OnScreen(220), 180), kGreen));
    EXPECT_TRUE(ColorNear(frame.At(OnScreen(320), 180), kYellow));
    EXPECT_TRUE(ColorNear(frame.At(OnScreen(20), 180), kBlue));
    EXPECT_TRUE(ColorNear(frame.At(OnScreen(460), 180), kBlue));
    EXPECT_TRUE(ColorNear(frame.At(40, 180), kBlack)) << "left border";
    EXPECT_TRUE(ColorNear(frame.At(600, 180), kBlack)) << "right border";
  }

  DS_SlideShow_Light show_;
  std::shared_ptr<StripeObject> red_, green_, yellow_;
};

TEST_F(BackgroundCopyTest, ThreeObjectsReceiveEverythingDrawnBeforeThem) {
  MakeShow();
  const FramePixels frame = Frame(show_, 0.0f);
  ExpectEveryObjectSawWhatWasDrawnBeforeIt(frame);
}

TEST_F(BackgroundCopyTest, CopiesStillWorkAfterADeviceReset) {
  MakeShow();
  Frame(show_, 0.0f);
  device_->ProvokeDeviceLoss();
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  show_.ReleaseVolatileResources();
  ASSERT_EQ(device_->Reset(&params_), D3D_OK);
  show_.RestoreDeviceResources();
  ExpectEveryObjectSawWhatWasDrawnBeforeIt(Frame(show_, 0.1f));
}

}  // namespace
