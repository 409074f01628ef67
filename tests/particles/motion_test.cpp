// How flows and rain move, with the scene generator seeded: where the first sprites start, the effect
// clock, drift and sway, wrapping and bouncing at the view rectangle, turning, fading, and what a count
// change does to the sprites. No device: the sprites move and nothing is drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "layers/screen_view.h"
#include "particles/ds_flow_constructor.h"
#include "particles/ds_sprite_array_obj.h"
#include "platform/random/random.h"

namespace {

constexpr float kW = 800.0f, kH = 600.0f;

// The tests place objects on an 800 × 600 picture.
class FlowMotion : public ::testing::Test {
 protected:
  FlowMotion() {
    frame_.width = kW;
    frame_.height = kH;
  }
  void SetUp() override { ResetSceneRand(); }

  static DS_SpriteArrayObj& Sprites(const std::unique_ptr<DS_ABObj>& object) {
    return dynamic_cast<DS_SpriteArrayObj&>(*object);
  }
  // A flow of `count` sprites falling at 100 pixels per effect second.
  static void Falling(DS_FlowConstructor& flow, unsigned count) {
    flow.count.Set(count);
    flow.flowSpeed = 100.0f;
    flow.direction.Set(270);  // the flow vector follows the speed on a change of direction
  }

  PictureFrame frame_;
  PictureFrameScope scope_{frame_};
};

float Unit(int r) { return static_cast<float>(r) / 32767.0f; }

TEST_F(FlowMotion, TheEffectClockStepsByTheSpeedAndNeverGoesBack) {
  DS_FlowConstructor flow;
  flow.speed.Set(100);
  flow.Advance(0.1f);
  EXPECT_FLOAT_EQ(flow.step, 0.2f);  // twice the slide's pace
  flow.Advance(12.0f);
  EXPECT_FLOAT_EQ(flow.step, 0.4f);  // a long pause counts as 0.2 s
  flow.Advance(0.0f);
  EXPECT_FLOAT_EQ(flow.step, 0.4f);  // a slide time that jumps back still moves on
  EXPECT_FLOAT_EQ(flow.elapsed, 1.0f);
  flow.speed.Set(0);
  flow.Advance(0.15f);
  EXPECT_FLOAT_EQ(flow.elapsed, 1.0f);
}

TEST_F(FlowMotion, EdgesAndFractionsFollowEachOther) {
  DS_FlowConstructor flow;
  EXPECT_EQ(flow.rectangle.right.Get(), 800);  // made from the fractions on this picture
  flow.rectangle.right.Set(400);
  EXPECT_FLOAT_EQ(flow.right, 0.5f);
  flow.rectangle.top.Set(150);
  EXPECT_FLOAT_EQ(flow.top, 0.25f);
  EXPECT_FLOAT_EQ(flow.PixelTop(), 150.0f);
  // The picture changes size: the edges follow the fractions again.
  frame_.width = 1600;
  flow.SyncRectangle();
  EXPECT_EQ(flow.rectangle.right.Get(), 800);
  EXPECT_FLOAT_EQ(flow.right, 0.5f);
  const std::array<DX_V::PT, 4> quad = flow.GetQuad();
  EXPECT_FLOAT_EQ(quad[1].y, 150.0f);  // (L, T)
  EXPECT_FLOAT_EQ(quad[2].x, 800.0f);  // (R, B)
}

TEST_F(FlowMotion, SpritesAreSizedByTheImageAspectAndTintedByOpacityTimesAlpha) {
  DS_FlowConstructor flow;
  flow.size.Set(64);
  flow.transparency.Set(40);  // opacity 153
  flow.color.Set(0x00102030);
  Particle p;
  p.scale = 1.0f;
  p.aspect = 0.5f;  // an image 200 wide and 100 high
  SizeSprite(p, flow);
  EXPECT_FLOAT_EQ(p.halfWidth, 32.0f);
  EXPECT_FLOAT_EQ(p.halfHeight, 16.0f);
  p.aspect = 2.0f;  // 100 wide, 200 high
  SizeSprite(p, flow);
  EXPECT_FLOAT_EQ(p.halfWidth, 16.0f);
  EXPECT_FLOAT_EQ(p.halfHeight, 32.0f);
  p.alpha = 0.5f;
  TintSprite(p, flow);
  EXPECT_EQ(p.colour, 0x4C302010u);  // alpha 76, red 0x30, green 0x20, blue 0x10
}

TEST_F(FlowMotion, TheFirstSpritesStartWhereTheGeneratorPutsThem) {
  // Each new sprite draws: its scale, the sign of its fade, its sideways factor, x, y.
  std::vector<int> draws;
  for (int i = 0; i < 10; ++i) draws.push_back(SceneRand());
  ResetSceneRand();
  DS_FlowConstructor flow;
  flow.count.Set(2);
  flow.scaleMin = 0.5f;
  flow.fadeSpeed = 1.0f;
  const std::unique_ptr<DS_ABObj> object = flow.CreateObject();
  const std::vector<Particle>& sprites = Sprites(object).sprites;
  ASSERT_EQ(sprites.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const int* r = &draws[5 * i];
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(sprites[i].scale, 0.5f + Unit(r[0]) * 0.5f);
    EXPECT_FLOAT_EQ(sprites[i].alphaSpeed, r[1] % 2 == 0 ? 1.0f : -1.0f);
    EXPECT_FLOAT_EQ(sprites[i].velocity.z, -1.0f + Unit(r[2]) * 2.0f);
    EXPECT_FLOAT_EQ(sprites[i].position.x, Unit(r[3]) * kW);
    EXPECT_FLOAT_EQ(sprites[i].position.y, Unit(r[4]) * kH);
  }
}

TEST_F(FlowMotion, SpritesDriftInTheStoredDirectionScaledBySize) {
  struct Case {
    unsigned direction;
    float dx, dy;  // per 0.1 effect seconds at flow speed 100 and scale 1
  };
  for (const Case& c : {Case{0, 10, 0}, Case{90, 0, -10}, Case{180, -10, 0}, Case{270, 0, 10}}) {
    SCOPED_TRACE(c.direction);
    DS_FlowConstructor flow;
    flow.count.Set(20);
    flow.direction.Set(c.direction);
    flow.flowSpeed = 100.0f;
    flow.direction.Set(c.direction + 360);  // a change of direction recomputes the flow vector
    const std::unique_ptr<DS_ABObj> object = flow.CreateObject();
    std::vector<Particle> before = Sprites(object).sprites;
    object->Update(0.1f);
    const std::vector<Particle>& after = Sprites(object).sprites;
    int moved = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      // Sprites that wrapped at an edge are left out.
      if (std::fabs(after[i].position.x - before[i].position.x - c.dx) < 1e-3f &&
          std::fabs(after[i].position.y - before[i].position.y - c.dy) < 1e-3f) {
        ++moved;
      }
    }
    EXPECT_GE(moved, 17);
  }
}

TEST_F(FlowMotion, ASpriteThatLeavesAFullPictureComesBackAtTheOtherSide) {
  DS_FlowConstructor flow;
  flow.direction.Set(270);
  Particle p;
  p.halfWidth = p.halfHeight = 10.0f;
  p.position = {400.0f, 611.0f, 0.0f};  // wholly below the bottom edge
  flow.step = 0.0f;
  const int r = SceneRand();
  ResetSceneRand();
  flow.UpdateParticle(p);
  EXPECT_FLOAT_EQ(p.position.y, 611.0f - 600.0f - 20.0f);  // above the top edge by its own height
  EXPECT_FLOAT_EQ(p.position.x, Unit(r) * kW);
  // Half out is not out.
  p.position = {400.0f, 609.0f, 0.0f};
  flow.UpdateParticle(p);
  EXPECT_FLOAT_EQ(p.position.y, 609.0f);
}

TEST_F(FlowMotion, InASmallerRectangleASpriteBouncesOffTheEdgeItTouches) {
  DS_FlowConstructor flow;
  flow.rectangle.top.Set(150);  // top 0.25
  flow.flowSpeed = 100.0f;
  flow.direction.Set(90);  // up
  Particle p;
  p.halfWidth = p.halfHeight = 10.0f;
  p.position = {400.0f, 162.0f, 0.0f};
  flow.step = 0.1f;
  flow.UpdateParticle(p);  // 10 px up: it touches the top edge
  EXPECT_FLOAT_EQ(p.position.y, 150.0f + 10.0f + 1.0f);
  EXPECT_FLOAT_EQ(p.motionA.y, 200.0f);  // reverses the whole velocity of −100
  for (int i = 0; i < 10; ++i) {
    const float y = p.position.y;
    flow.UpdateParticle(p);
    EXPECT_FLOAT_EQ(p.position.y, y + 10.0f) << "step " << i;  // down, and it stays so
  }
}

TEST_F(FlowMotion, TheSidewaysFactorChangesAtMostAtTheSwayRateWithEvenOdds) {
  DS_FlowConstructor flow;
  flow.swayRate.Set(4);  // once per effect second
  ASSERT_FLOAT_EQ(flow.swayRate.Result(), 1.0f);
  Particle p;
  p.position = {400.0f, 300.0f, 0.0f};
  p.velocity.z = 0.5f;
  flow.elapsed = 0.9f;
  flow.UpdateParticle(p);
  EXPECT_FLOAT_EQ(p.timer, 0.0f);  // not yet a second
  int changes = 0;
  for (int second = 1; second <= 40; ++second) {
    flow.elapsed = static_cast<float>(second) * 1.05f;  // a little over a second apart
    const float k = p.velocity.z;
    // The generator from a known state: the even-odds draw, then the new factor.
    const auto state = static_cast<std::uint32_t>(second * 7919);
    ResetSceneRand(state);
    const int odds = SceneRand(), factor = SceneRand();
    ResetSceneRand(state);
    flow.UpdateParticle(p);
    EXPECT_FLOAT_EQ(p.timer, flow.elapsed);
    if (odds % 2 != 0) {
      EXPECT_FLOAT_EQ(p.velocity.z, -1.0f + Unit(factor) * 2.0f);
      ++changes;
    } else {
      EXPECT_FLOAT_EQ(p.velocity.z, k);
    }
    flow.UpdateParticle(p);  // at the same time again: too soon for another change
    EXPECT_FLOAT_EQ(p.timer, flow.elapsed);
  }
  EXPECT_GT(changes, 5);
  EXPECT_LT(changes, 35);
}

TEST_F(FlowMotion, OrientationTurnsSpritesToTheirMotion) {
  DS_FlowConstructor flow;
  flow.flowSpeed = 50.0f;
  flow.direction.Set(180);  // left
  flow.orientation.Set(2);
  Particle p;
  p.position = {400.0f, 300.0f, 0.0f};
  flow.step = 0.1f;
  flow.UpdateParticle(p);
  EXPECT_FLOAT_EQ(p.rightAxis.x, -1.0f);  // mirrored left-right
  EXPECT_FLOAT_EQ(p.upAxis.y, 1.0f);
  flow.orientation.Set(3);
  flow.direction.Set(90);  // up
  flow.UpdateParticle(p);
  EXPECT_FLOAT_EQ(p.upAxis.y, -1.0f);  // mirrored top-bottom
}

TEST_F(FlowMotion, RainTurnsItsDropsAlongTheFallAndRestartsThoseThatFadeOut) {
  DS_RainConstructor rain;
  rain.direction.Set(250);
  Particle p;
  p.scale = 1.0f;
  rain.InitParticle(p);
  const float length = std::hypot(rain.flowVector.x, rain.flowVector.y);
  EXPECT_NEAR(p.upAxis.x, rain.flowVector.x / length, 1e-5f);  // the image's down is the fall
  EXPECT_NEAR(p.upAxis.y, rain.flowVector.y / length, 1e-5f);

  rain.alphaMin = 0.3f;
  rain.step = 0.1f;
  p.position = {400.0f, 300.0f, 0.0f};
  p.alpha = 0.31f;
  p.alphaSpeed = -1.0f;
  rain.UpdateParticle(p);
  EXPECT_FLOAT_EQ(p.alpha, 0.3f);
  EXPECT_FLOAT_EQ(p.alphaSpeed, 1.0f);
  EXPECT_NE(p.position.y, 300.0f + 0.1f * rain.flowVector.y) << "started again at a new place";
  EXPECT_EQ(p.colour >> 24, static_cast<std::uint32_t>(255 * 0.3f));
}

TEST_F(FlowMotion, SpeedZeroFreezesEverySprite) {
  DS_FlowConstructor flow;
  flow.count.Set(50);
  flow.flowSpeed = 300.0f;
  flow.sway.Set(20);
  flow.speed.Set(0);
  flow.direction.Set(30);
  const std::unique_ptr<DS_ABObj> object = flow.CreateObject();
  const std::vector<Particle> before = Sprites(object).sprites;
  for (float t = 0.1f; t < 3.0f; t += 0.1f) object->Update(t);
  const std::vector<Particle>& after = Sprites(object).sprites;
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].position, before[i].position) << i;
  }
}

TEST_F(FlowMotion, ACountChangeKeepsEverySpriteAndAddsOnlyTheMissingOnes) {
  DS_FlowConstructor flow;
  Falling(flow, 10);
  const std::unique_ptr<DS_ABObj> object = flow.CreateObject();
  DS_SpriteArrayObj& array = Sprites(object);
  DS_BaseSpriteProp& clone = *array.system;
  clone.count.Set(4);
  EXPECT_EQ(array.sprites.size(), 10u);
  const std::vector<Particle> before = array.sprites;
  object->Update(0.1f);
  EXPECT_NE(array.sprites[9].position, before[9].position) << "the surplus still moves";

  DS_FlowConstructor small;
  small.count.Set(4);
  const std::unique_ptr<DS_ABObj> other = small.CreateObject();
  const std::vector<Particle> first = Sprites(other).sprites;
  Sprites(other).system->count.Set(10);
  ASSERT_EQ(Sprites(other).sprites.size(), 10u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Sprites(other).sprites[i].position, first[i].position);

  // A count of 10⁹ makes no more sprites than 16-bit indices can draw.
  Sprites(other).system->count.Set(1000000000u);
  EXPECT_EQ(Sprites(other).sprites.size(), kMaxSprites);
}

TEST_F(FlowMotion, TheTextureFrameAdvancesAfterItsDelay) {
  DS_FlowConstructor flow;
  const std::unique_ptr<DS_ABObj> object = flow.CreateObject();
  DS_SpriteArrayObj& array = Sprites(object);
  array.delays = {0.1f, 0.2f, 0.1f};
  EXPECT_FALSE(array.AdvanceFrame(0.1f));
  EXPECT_TRUE(array.AdvanceFrame(0.11f));
  EXPECT_EQ(array.frame, 1u);
  EXPECT_FALSE(array.AdvanceFrame(0.3f));
  EXPECT_TRUE(array.AdvanceFrame(0.32f));
  EXPECT_TRUE(array.AdvanceFrame(0.43f));
  EXPECT_EQ(array.frame, 0u);
  EXPECT_EQ(array.CurrentFrame(), nullptr);  // delays without frames: nothing to draw, nothing read
}

}  // namespace
