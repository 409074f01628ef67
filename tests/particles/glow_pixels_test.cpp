// What a person sees of a glowing discharge on a 640 × 360 screen: the glow brightens the picture around
// the bolt and nowhere else, blend mode 0 mixes the glow colour in and blend mode 1 screens it over the
// picture, and after a device reset the glow draws as before.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "particles/ds_discharge_fx_constructor.h"
#include "particles/ds_glowing_obj.h"
#include "resources/library/glow_effect.h"
#include "tests/particles/slide_frames.h"
#include "tests/slideshow/headless_slide_test.h"

namespace {

constexpr D3DCOLOR kPicture = 0xFF404040;  // grey 64

class GlowPixels : public HeadlessSlideTest {
 protected:
  // A 1 × 1 texture of one colour (0xAARRGGBB).
  TexturePtr Solid(D3DCOLOR colour) {
    TexturePtr t = device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    std::memcpy(lr.pBits, &colour, 4);
    t->UnlockRect(0);
    return t;
  }

  // A still, straight bolt across the middle of a grey picture that covers the screen pixel for pixel:
  // from (100, 180) to (540, 180), 50 pixels thick, drawn with the library's glow effect and `sprite`
  // as its image.
  DS_GlowingObj& Show(int blendMode, D3DCOLOR sprite, int count = 4) {
    const FileKey picture = store_->AddPicture(Bmp(kScreenW, kScreenH, [](UINT, UINT) { return kPicture; }));
    CountedPtr<DS_SlideContainer> slide = MakeSlide(0, 100, 0);
    slide->layer->pictureLink.Set(picture);
    slide->layer->camera.motion.Set(0);
    auto bolt = std::make_unique<DS_DischargeFXConstructor>();
    bolt->effectFile.Set(u"", 0);  // the test hands the effect over itself
    bolt->count.Set(count);
    bolt->jitter.Set(0);
    bolt->speed.Set(0);
    bolt->blendMode.Set(blendMode);
    bolt->color.Set(0xFFFFFF);
    bolt->glowColor.Set(0x000080FF);  // orange: red 255, green 128
    bolt->startPoint.Set({100.0f, 180.0f, 0.0f});
    bolt->endPoint.Set({540.0f, 180.0f, 0.0f});
    slide->constructors.push_back(std::move(bolt));
    show_->slides.push_back(slide);
    show_->BuildSlides();
    show_->SetPicturePosition(kPictureFit);
    auto& object = dynamic_cast<DS_GlowingObj&>(*show_->slides[0]->objects[0]);
    const std::string& text = GlowEffectText();
    std::string errors;
    object.glow->effect = CreateEffect(*device_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), &errors);
    EXPECT_NE(object.glow->effect, nullptr) << errors;
    object.glow->spriteImage = Solid(sprite);
    return object;
  }

  FramePixels Frame(float time) { return DrawFrame(*device_, *show_, time); }

  std::unique_ptr<DS_SlideShow_Light> show_ = std::make_unique<DS_SlideShow_Light>();
};

int Red(D3DCOLOR c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(D3DCOLOR c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(D3DCOLOR c) { return static_cast<int>(c & 0xFF); }

TEST_F(GlowPixels, TheGlowBrightensAroundTheBoltAndNotElsewhere) {
  Show(1, 0xFFFFFFFF);
  const FramePixels frame = Frame(0.5f);
  EXPECT_EQ(frame.At(320, 180), 0xFFFFFFFFu) << "the bolt itself, white";
  // Just beyond the bolt's edge (y 155) the picture is lit orange, less the further away.
  const D3DCOLOR near = frame.At(320, 150), farther = frame.At(320, 143);
  EXPECT_GT(Red(near), 64 + 20);
  EXPECT_GT(Red(near), Red(farther));
  EXPECT_GE(Red(farther), 64);
  EXPECT_GT(Red(near) - 64, Blue(near) - 64) << "in the glow's colour";
  EXPECT_GT(Red(frame.At(92, 180)), 64) << "beyond the bolt's end too";
  // Far from the bolt the picture is as it was.
  for (const auto& [x, y] : {std::pair{320u, 40u}, std::pair{20u, 20u}, std::pair{620u, 340u}, std::pair{320u, 300u}}) {
    EXPECT_EQ(frame.At(x, y), kPicture) << x << ", " << y;
  }
}

TEST_F(GlowPixels, BlendModeZeroMixesTheGlowColourInAndOneScreensIt) {
  struct Case {
    int blendMode;
    int red, green, blue;  // at the middle of the bolt, which draws itself transparent
  };
  // Screen: 1 − (1 − 64/255)(1 − c): red 255, green 255 − 191 × 127 / 255 = 160, blue 64.
  for (const Case& c : {Case{0, 255, 128, 0}, Case{1, 255, 160, 64}}) {
    SCOPED_TRACE(c.blendMode);
    show_ = std::make_unique<DS_SlideShow_Light>();
    Show(c.blendMode, 0x00FFFFFF);
    const FramePixels frame = Frame(0.5f);
    const D3DCOLOR at = frame.At(320, 180);
    EXPECT_NEAR(Red(at), c.red, 3);
    EXPECT_NEAR(Green(at), c.green, 3);
    EXPECT_NEAR(Blue(at), c.blue, 3);
    EXPECT_EQ(frame.At(320, 40), kPicture);
  }
}

TEST_F(GlowPixels, WithNothingToGlowThePictureStaysOnScreen) {
  struct Case {
    const char* what;
    int count;
    bool effect;
  };
  for (const Case& c : {Case{"count 0", 0, true}, Case{"no effect", 4, false}}) {
    SCOPED_TRACE(c.what);
    show_ = std::make_unique<DS_SlideShow_Light>();
    DS_GlowingObj& object = Show(1, 0xFFFFFFFF, c.count);
    if (!c.effect) object.glow->effect.reset();
    const FramePixels frame = Frame(0.5f);
    for (const auto& [x, y] : {std::pair{320u, 180u}, std::pair{20u, 20u}, std::pair{620u, 340u}}) {
      EXPECT_EQ(frame.At(x, y), kPicture) << x << ", " << y;
    }
  }
}

TEST_F(GlowPixels, AHugeCountDrawsAtMostTheGlowSpritesAFrameCanAfford) {
  DS_GlowingObj& object = Show(1, 0xFFFFFFFF);
  object.glow->count.Set(2147483648u);  // as stored; the geometry follows the count at once
  EXPECT_EQ(object.glow->SpriteCount(), DS_GlowEffectCtrl::kMaxGlowSprites);
  EXPECT_EQ(object.sprites.size(), DS_GlowEffectCtrl::kMaxGlowSprites);
  const FramePixels frame = Frame(0.5f);
  EXPECT_EQ(frame.At(320, 180), 0xFFFFFFFFu) << "the bolt, now of 512 segments";
  EXPECT_EQ(frame.At(320, 40), kPicture);
}

TEST_F(GlowPixels, AfterADeviceResetTheGlowDrawsAsBefore) {
  DS_GlowingObj& object = Show(1, 0xFFFFFFFF);
  const FramePixels before = Frame(0.5f);
  show_->ReleaseVolatileResources();
  EXPECT_FALSE(object.target) << "the glow target goes before the reset";
  device_->ProvokeDeviceLoss();
  ASSERT_EQ(device_->Reset(&params_), D3D_OK);
  show_->RestoreDeviceResources();
  const FramePixels after = Frame(0.6f);
  EXPECT_GT(Red(after.At(320, 150)), 64 + 20) << "the glow is back";
  EXPECT_EQ(after.rgba, before.rgba);
}

}  // namespace
