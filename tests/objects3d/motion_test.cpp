// How butterflies and tumbling objects move, with the scene generator seeded: the instance list under
// count changes, the wing beat, the flight rules at the view rectangle, the size listener, the drift
// step and its wrapping, and the tumble. No device: frames move and nothing is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "layers/screen_view.h"
#include "objects3d/ds_3d_in_2d_array.h"
#include "objects3d/ds_butterfly_constructor.h"
#include "platform/random/random.h"

namespace {

constexpr float kW = 800.0f, kH = 600.0f;

class Motion3d : public ::testing::Test {
 protected:
  Motion3d() {
    frame_.width = kW;
    frame_.height = kH;
  }
  void SetUp() override { ResetSceneRand(); }

  PictureFrame frame_;
  PictureFrameScope scope_{frame_};
};

struct Flock {
  explicit Flock(unsigned count) {
    DS_ButterflyConstructor b;
    b.count.Set(count);
    object = b.CreateObject();
  }
  DS_3DObjArray& Array() { return dynamic_cast<DS_3DObjArray&>(*object); }
  AC_Butterfly& Animator(std::size_t i) {
    auto it = Array().Instances().begin();
    std::advance(it, static_cast<std::ptrdiff_t>(i));
    return dynamic_cast<AC_Butterfly&>(*it->Root().animator);
  }
  std::unique_ptr<DS_ABObj> object;
};

TEST_F(Motion3d, CountChangesKeepTheNewestInstancesAndReattachTheParts) {
  Flock flock(2);
  DS_3DObjArray& array = flock.Array();
  flock.Animator(0).flapAngle = 11.0f;  // animation state that must survive
  const DS_Frame* first = &array.Instances().front().Root();
  const DS_Frame* second = &array.Instances().back().Root();
  array.Control().count.Set(3);
  ASSERT_EQ(array.Instances().size(), 3u);
  EXPECT_EQ(&array.Instances().front().Root(), first);
  EXPECT_FLOAT_EQ(flock.Animator(0).flapAngle, 11.0f);
  EXPECT_EQ(array.Parts()[0].frames.size(), 3u);
  EXPECT_EQ(array.Parts()[1].frames.size(), 6u);  // two wings each
  EXPECT_TRUE(array.Parts()[1].twoSided);
  EXPECT_FALSE(array.Parts()[0].twoSided);

  array.Control().count.Set(1);  // the two oldest go
  ASSERT_EQ(array.Instances().size(), 1u);
  const DS_Frame& root = array.Instances().front().Root();
  EXPECT_NE(&root, first);
  EXPECT_NE(&root, second);
  EXPECT_EQ(array.Parts()[0].frames, (std::vector<DS_Frame*>{const_cast<DS_Frame*>(&root)}));
  EXPECT_EQ(array.Parts()[1].frames, root.children);

  array.Control().count.Set(0);
  EXPECT_TRUE(array.Instances().empty());
  EXPECT_TRUE(array.Parts()[0].frames.empty() && array.Parts()[1].frames.empty());
  // A damaged count makes no more than the cap.
  array.Control().count.Set(0xFFFFFFFFu);
  EXPECT_EQ(array.Instances().size(), kMax3DInstances);
}

TEST_F(Motion3d, WingsBeatBetweenTheirTurningPoints) {
  Flock flock(1);
  DS_3DObjArray& array = flock.Array();
  AC_Butterfly& b = flock.Animator(0);
  b.position = {400.0f, 300.0f, 0.0f};  // far from the rectangle's edges
  // Steps of 1 ms of effect time (speed 50) for the first 0.2 s, before any random decision.
  float low = 0.0f, high = 0.0f, topAt = -1.0f, bottomAt = -1.0f;
  for (int i = 1; i <= 200; ++i) {
    const float t = static_cast<float>(i) * 0.001f;
    array.Update(t);
    if (b.flapAngle > high) high = b.flapAngle;
    if (b.flapAngle < low) low = b.flapAngle;
    if (topAt < 0.0f && b.flapRate < 0.0f) topAt = t;
    if (bottomAt < 0.0f && topAt > 0.0f && b.flapRate > 0.0f) bottomAt = t;
  }
  EXPECT_NEAR(high, 55.0f, 0.8f);
  EXPECT_NEAR(low, -55.0f, 1.2f);
  EXPECT_NEAR(topAt, 55.0f / 700.0f, 0.002f);             // up at 100 × 7 degrees per second
  EXPECT_NEAR(bottomAt - topAt, 110.0f / 1120.0f, 0.002f);  // down at 160 × 7
  // The wings' matrices follow: wing B is wing A mirrored, each shows its front on its own side.
  const DS_Frame& root = array.Instances().front().Root();
  const auto& wingA = dynamic_cast<const AC_ButterflyWing&>(*root.children[0]->animator);
  const auto& wingB = dynamic_cast<const AC_ButterflyWing&>(*root.children[1]->animator);
  EXPECT_FLOAT_EQ(wingB.matrix.m[0][0], -wingA.matrix.m[0][0]);
  EXPECT_FLOAT_EQ(wingB.matrix.m[1][1], wingA.matrix.m[1][1]);
  EXPECT_EQ(wingA.frontFace, b.flapAngle > 0.0f);
  EXPECT_EQ(wingB.frontFace, b.flapAngle < 0.0f);
  EXPECT_EQ(root.children[0]->frontFace, wingA.frontFace);
}

TEST_F(Motion3d, ButterfliesTurnBackIntoTheViewRectangle) {
  Flock flock(1);
  DS_3DObjArray& array = flock.Array();
  AC_Butterfly& b = flock.Animator(0);
  array.Update(0.0f);

  // Above the rectangle: glide down at 100 pixels per second, starting below half the lower point.
  b.position = {400.0f, -10.0f, 0.0f};
  b.flapAngle = 0.0f;
  b.flapRate = -160.0f;
  array.Update(0.001f);
  EXPECT_EQ(b.wantedState, 1);
  EXPECT_FLOAT_EQ(b.climb.target, 100.0f);
  EXPECT_GT(b.climb.rate, 0.0f);
  EXPECT_EQ(b.state, 0);
  b.flapAngle = -28.0f;
  b.position.y = 300.0f;
  array.Update(0.002f);
  EXPECT_EQ(b.state, 1);
  EXPECT_LT(b.flapRate, 0.0f);
  EXPECT_GT(b.flapRate, -2.0f);

  // Left of it: turn to heading 0 and speed up to 300.
  b.position = {-20.0f, 300.0f, 0.0f};
  b.heading = Chaser{90.0f, 90.0f, 350.0f};
  array.Update(0.003f);
  EXPECT_FLOAT_EQ(b.heading.target, 0.0f);
  EXPECT_LT(b.heading.rate, 0.0f);
  EXPECT_FLOAT_EQ(b.speed.target, 300.0f);

  // Right of it: heading −180. The turn to 0 seen at the start of the frame banks it by −25 degrees.
  b.position = {820.0f, 300.0f, 0.0f};
  array.Update(0.004f);
  EXPECT_FLOAT_EQ(b.heading.target, -180.0f);
  EXPECT_FLOAT_EQ(b.bank.target, -25.0f);
}

TEST_F(Motion3d, TheHeadingSetsTheDirectionOfFlight) {
  struct Case {
    float heading, dx;
  };
  const Case cases[] = {{0.0f, 1.0f}, {-180.0f, -1.0f}, {90.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    Flock flock(1);
    DS_3DObjArray& array = flock.Array();
    AC_Butterfly& b = flock.Animator(0);
    array.Update(0.0f);
    b.position = {400.0f, 300.0f, 0.0f};
    b.heading = Chaser{c.heading, c.heading, 350.0f};
    b.speed = Chaser{100.0f, 100.0f, 350.0f};
    b.climb = Chaser{50.0f, 50.0f, 250.0f};
    array.Update(0.01f);  // step 0.01: 1 pixel of speed, 0.5 of climb
    EXPECT_NEAR(b.position.x - 400.0f, c.dx, 1e-3f);
    EXPECT_NEAR(b.position.y - 300.0f, 0.5f, 1e-3f);
  }
}

TEST_F(Motion3d, SizeScalesEveryButterflyAtOnceAndSpeedZeroFreezesThem) {
  Flock flock(2);
  DS_3DObjArray& array = flock.Array();
  array.Update(0.05f);
  const auto scaleOf = [](const DS_Frame& f) {
    return std::sqrt(f.world.m[0][0] * f.world.m[0][0] + f.world.m[0][1] * f.world.m[0][1] + f.world.m[0][2] * f.world.m[0][2]);
  };
  const float before = scaleOf(array.Instances().front().Root());
  array.Control().size.Set(200);
  array.Control().speed.Set(0);
  const D3DXVECTOR3 where = flock.Animator(1).position;
  array.Update(0.1f);
  EXPECT_NEAR(scaleOf(array.Instances().front().Root()), 2.0f * before, 1e-4f);
  EXPECT_EQ(flock.Animator(1).position, where);
}

// [SECTION] Tumbling objects

TEST_F(Motion3d, FlowDirectionsGiveTheirVectors) {
  FlowParameters p;
  EXPECT_FLOAT_EQ(p.drift.x, 1.0f);
  EXPECT_NEAR(p.drift.y, 0.0f, 1e-6f);
  EXPECT_NEAR(p.swayVector.x, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(p.swayVector.y, -1.0f);
  p.SetDirection(90);
  EXPECT_NEAR(p.drift.x, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(p.drift.y, -1.0f);
}

TEST_F(Motion3d, TheDriftStepMovesWrapsAndIsClamped) {
  FlowParameters p;
  p.size.Set(40);
  DS_SreamAnim a(p);
  DS_Frame frame;
  a.x = 100.0f;
  a.y = 200.0f;
  a.speedFactor = 0.1f;
  SetAnimationTime(0.02f);
  a.Animate(frame);
  EXPECT_NEAR(a.x, 105.0f, 1e-4f);  // 0.1 × 50 × 0.02 × 50
  EXPECT_FLOAT_EQ(a.y, 200.0f);

  a.x = kW + 21.0f;  // more than half the size beyond the right edge
  SetAnimationTime(0.04f);
  a.Animate(frame);
  EXPECT_FLOAT_EQ(a.x, -20.0f);
  EXPECT_GE(a.y, 0.0f);
  EXPECT_LE(a.y, kH);

  SetAnimationTime(10.0f);  // a pause: one step of at most 0.2
  a.Animate(frame);
  EXPECT_FLOAT_EQ(a.step, 0.2f);
}

TEST_F(Motion3d, TumblingFollowsSpinAndSizeAndSurvivesAZeroRadius) {
  FlowParameters p;
  p.size.Set(60);
  p.spin.Set(0);
  DS_LeafFallAnim a(p);
  DS_Frame frame;
  frame.radius = 3.0f;
  const float first[3] = {a.angle[0], a.angle[1], a.angle[2]};
  for (float r : first) {
    EXPECT_GE(std::fabs(r), 7.0f);
    EXPECT_LE(std::fabs(r), 10.0f);
  }
  SetAnimationTime(0.05f);
  a.Animate(frame);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(a.angle[i], first[i]);  // spin 0: a fixed attitude
  // The bounding sphere scales to the size: a radius of 3 drawn 60 wide.
  const D3DXVECTOR3 axis{3.0f, 0.0f, 0.0f};
  D3DXVECTOR3 a0, o;
  const D3DXVECTOR3 zero{};
  D3DXVec3TransformCoord(&a0, &axis, &frame.world);
  D3DXVec3TransformCoord(&o, &zero, &frame.world);
  const D3DXVECTOR3 span = a0 - o;
  EXPECT_NEAR(D3DXVec3Length(&span), 30.0f, 1e-3f);

  frame.radius = 0.0f;  // k = 0 instead of a division by zero
  a.Animate(frame);
  EXPECT_TRUE(std::isfinite(frame.world.m[0][0]));
  EXPECT_FLOAT_EQ(frame.world.m[0][0], 0.0f);
}

TEST_F(Motion3d, ADriftKeepsTheObjectsItStartedWith) {
  DS_3D_in_2D_array_Constructor c;
  c.count.Set(5);
  c.flow.size.Set(30);
  auto object = c.CreateObject();
  auto& drift = dynamic_cast<DS_3D_in_2D_array&>(*object);
  auto& copy = dynamic_cast<DS_3D_in_2D_array_Constructor&>(*drift.constructor);
  EXPECT_EQ(copy.runtimeObject, &drift);
  EXPECT_EQ(drift.Node().children.size(), 5u);
  EXPECT_EQ(drift.Part().frames.size(), 5u);
  copy.count.Set(9);
  drift.Update(0.1f);
  EXPECT_EQ(drift.Node().children.size(), 5u);
  EXPECT_FLOAT_EQ(AnimationTime(), 0.1f);
}

}  // namespace
