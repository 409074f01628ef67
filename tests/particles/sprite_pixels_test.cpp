// What a person sees of a particle system on a 640 × 360 screen: its sprites inside their view
// rectangle, brightening what lies beneath them when additive and covering it by their alpha when not,
// the same after a device reset; an animated strip of cells steps through its cells at its rate, mirrored
// by the flips.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "document/current.h"
#include "particles/ds_flow_constructor.h"
#include "particles/ds_sprite_array_obj.h"
#include "platform/random/random.h"
#include "tests/platform/gfx/gl_test_util.h"
#include "tests/particles/slide_frames.h"
#include "tests/slideshow/headless_slide_test.h"

namespace {

constexpr D3DCOLOR kPicture = 0xFF404040;  // grey 64
constexpr D3DCOLOR kSprite = 0xFF808080;   // grey 128

class SpritePixels : public HeadlessSlideTest {
 protected:
  // A show of one still slide whose picture covers the screen pixel for pixel (a picture pixel is a
  // screen pixel), with `flow` on it.
  void Show(std::unique_ptr<DS_FlowConstructor> flow) {
    const FileKey picture = store_->AddPicture(Bmp(kScreenW, kScreenH, [](UINT, UINT) { return kPicture; }));
    CountedPtr<DS_SlideContainer> slide = MakeSlide(0, 100, 0);
    slide->layer->pictureLink.Set(picture);
    slide->layer->camera.motion.Set(0);
    slide->constructors.push_back(std::move(flow));
    show_->slides.push_back(slide);
    show_->BuildSlides();
    show_->SetPicturePosition(kPictureFit);
  }

  // A still flow of `count` opaque grey squares of 16 pixels in the middle half of the picture.
  std::unique_ptr<DS_FlowConstructor> Squares(unsigned count) {
    auto flow = std::make_unique<DS_FlowConstructor>();
    flow->texture.Set(store_->AddPicture(Bmp(8, 8, [](UINT, UINT) { return kSprite; })));
    flow->count.Set(count);
    flow->size.Set(16);
    flow->speed.Set(0);
    flow->left = flow->top = 0.25f;
    flow->right = flow->bottom = 0.75f;
    return flow;
  }

  FramePixels Frame(float time) { return DrawFrame(*device_, *show_, time); }

  const std::vector<Particle>& Sprites() const {
    return dynamic_cast<const DS_SpriteArrayObj&>(*show_->slides[0]->objects[0]).sprites;
  }

  std::unique_ptr<DS_SlideShow_Light> show_ = std::make_unique<DS_SlideShow_Light>();
};

int Grey(D3DCOLOR c) { return static_cast<int>((c >> 8) & 0xFF); }

TEST_F(SpritePixels, AFlowDrawsItsSpritesInsideItsViewRectangleAndNothingBeyondHalfASprite) {
  Show(Squares(6));
  const FramePixels frame = Frame(0.5f);
  ASSERT_EQ(Sprites().size(), 6u);
  for (const Particle& p : Sprites()) {
    EXPECT_GE(p.position.x, 160.0f);
    EXPECT_LE(p.position.x, 480.0f);
    EXPECT_EQ(Grey(frame.At(static_cast<UINT>(p.position.x), static_cast<UINT>(p.position.y))), 128)
        << "a sprite at " << p.position.x << ", " << p.position.y;
  }
  // Every sprite pixel lies within half a sprite (8 pixels) of the rectangle 160 … 480 × 90 … 270, and
  // there are no more of them than six squares hold.
  int lit = 0;
  for (UINT y = 0; y < kScreenH; ++y) {
    for (UINT x = 0; x < kScreenW; ++x) {
      const int g = Grey(frame.At(x, y));
      if (g == 64) continue;
      ++lit;
      ASSERT_EQ(g, 128) << x << ", " << y;
      ASSERT_TRUE(x >= 152 && x < 488 && y >= 82 && y < 278) << "a sprite pixel at " << x << ", " << y;
    }
  }
  EXPECT_GT(lit, 16 * 16 * 3);
  EXPECT_LE(lit, 6 * 16 * 16);
}

TEST_F(SpritePixels, AdditiveSpritesBrightenWhatLiesBeneathAndNormalOnesCoverItByTheirAlpha) {
  struct Case {
    const char* name;
    int blendMode;
    unsigned transparency;
    int expected;  // grey where a sprite lies
  };
  for (const Case& c : {Case{"additive", 1, 0, 64 + 128}, Case{"normal, opaque", 0, 0, 128},
                        Case{"normal, half transparent", 0, 50, (128 * 127 + 64 * 128) / 255}}) {
    SCOPED_TRACE(c.name);
    show_ = std::make_unique<DS_SlideShow_Light>();
    std::unique_ptr<DS_FlowConstructor> flow = Squares(1);
    flow->blendMode.Set(c.blendMode);
    flow->transparency.Set(c.transparency);
    Show(std::move(flow));
    const FramePixels frame = Frame(0.5f);
    const Particle& p = Sprites()[0];
    EXPECT_NEAR(Grey(frame.At(static_cast<UINT>(p.position.x), static_cast<UINT>(p.position.y))), c.expected, 2);
    EXPECT_EQ(Grey(frame.At(20, 20)), 64) << "the picture elsewhere";
  }
}

TEST_F(SpritePixels, FrozenSpritesStandWhereTheyWereDrawnWhileTheyMove) {
  for (const int frozen : {1, 0}) {
    SCOPED_TRACE(frozen);
    show_ = std::make_unique<DS_SlideShow_Light>();
    std::unique_ptr<DS_FlowConstructor> flow = Squares(6);
    flow->speed.Set(50);
    flow->flowSpeed = 40.0f;
    flow->direction.Set(270);
    flow->frozen.Set(frozen);
    Show(std::move(flow));
    const FramePixels first = Frame(0.1f);
    const float y = Sprites()[0].position.y;
    const FramePixels second = Frame(0.3f);
    EXPECT_NE(Sprites()[0].position.y, y) << "the sprites move";
    EXPECT_EQ(first.rgba == second.rgba, frozen != 0);
  }
}

TEST_F(SpritePixels, AfterADeviceResetTheSpritesDrawAsBefore) {
  Show(Squares(6));
  const FramePixels before = Frame(0.5f);
  show_->ReleaseVolatileResources();
  device_->ProvokeDeviceLoss();
  ASSERT_EQ(device_->Reset(&params_), D3D_OK);
  show_->RestoreDeviceResources();
  const FramePixels after = Frame(0.6f);
  EXPECT_EQ(after.rgba, before.rgba);
}

TEST_F(SpritePixels, AnAnimatedStripStepsThroughItsCellsAtItsRateAndTheFlipsMirrorTheCell) {
  struct Case {
    bool flipH, flipV;
  };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "flips " << c.flipH << ", " << c.flipV);
    show_ = std::make_unique<DS_SlideShow_Light>();
    std::unique_ptr<DS_FlowConstructor> flow = Squares(1);
    flow->animated = true;
    flow->cellCount = 4;
    flow->cellRate = 8.0f;  // a cell every 0.125 s
    flow->flipHorizontal.Set(c.flipH ? 1 : 0);
    flow->flipVertical.Set(c.flipV ? 1 : 0);
    Show(std::move(flow));
    auto& array = dynamic_cast<DS_SpriteArrayObj&>(*show_->slides[0]->objects[0]);
    // The 8 × 8 picture holds four cells side by side: each sprite is a quarter as wide as it is high.
    EXPECT_FLOAT_EQ(array.sprites[0].aspect, 4.0f);
    EXPECT_FLOAT_EQ(array.sprites[0].halfHeight, 4.0f * array.sprites[0].halfWidth);
    // Effect time → the cell shown: a step only once more than 0.125 s passed since the last.
    for (const auto& [elapsed, cell] : {std::pair{0.1f, 0}, {0.13f, 1}, {0.2f, 1}, {0.26f, 2}}) {
      array.system->elapsed = elapsed;
      array.FillVertices();
      void* data = nullptr;
      ASSERT_EQ(array.vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
      std::array<DX_V::PCT, 4> quad;
      std::memcpy(quad.data(), data, sizeof quad);
      array.vertexBuffer->Unlock();
      const float left = 0.25f * static_cast<float>(cell), right = left + 0.25f;
      EXPECT_FLOAT_EQ(quad[0].u, c.flipH ? right : left) << elapsed;
      EXPECT_FLOAT_EQ(quad[2].u, c.flipH ? left : right) << elapsed;
      EXPECT_FLOAT_EQ(quad[0].v, c.flipV ? 0.0f : 1.0f) << elapsed;
      EXPECT_FLOAT_EQ(quad[1].v, c.flipV ? 1.0f : 0.0f) << elapsed;
    }
  }
}

}  // namespace
