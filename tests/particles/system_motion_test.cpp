// How the swimmers and fliers, still sprites, the discharge bolt and the ambient systems move, with the
// scene generator seeded, on an 800 × 600 picture. No device: the sprites move and nothing is drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "layers/screen_view.h"
#include "particles/ds_ambient_constructors.h"
#include "particles/ds_discharge_fx_constructor.h"
#include "particles/ds_fish_constructor.h"
#include "particles/ds_glowing_obj.h"
#include "particles/ds_sprite_array_obj.h"
#include "particles/ds_stat_obj_constructor.h"
#include "platform/random/random.h"

namespace {

constexpr float kW = 800.0f, kH = 600.0f;
// Radians in a degree; the tests divide an angle in radians by it to get degrees.
constexpr float kDegrees = 3.14159265f / 180.0f;

class SystemMotion : public ::testing::Test {
 protected:
  SystemMotion() {
    frame_.width = kW;
    frame_.height = kH;
  }
  // Seeds the generator anew for each test, so the counts of random events below do not depend on
  // which tests ran before.
  void SetUp() override { ResetSceneRand(); }

  // Must be declared before scope_, which is initialised from it and has to be destroyed first.
  PictureFrame frame_;
  PictureFrameScope scope_{frame_};
};

// A sprite 20 × 10 at (x, y) moving at (vx, vy), facing its way.
Particle Swimmer(float x, float y, float vx, float vy) {
  Particle p;
  p.position = {x, y, 0.0f};
  p.velocity = {vx, vy, 0.0f};
  // The sign of the half width carries the facing: a negative one mirrors the image to look left.
  // A speed of 0 faces right.
  p.halfWidth = vx < 0.0f ? -10.0f : 10.0f;
  p.halfHeight = 5.0f;
  return p;
}

TEST_F(SystemMotion, AFishTurnsAtASideOnlyOnceWhollyOutsideAndAtTheTopAndBottomAsSoonAsItTouches) {
  struct Case {
    const char* name;
    Particle p;
    float vx, vy, halfWidth;  // after one step of 0.1
  };
  // The starts are chosen so that the step itself decides. From -9 the fish moves to -11 and its
  // right edge to -1, wholly out; from 8 it moves to 6 and its edge is still at 16. From 5.5 it
  // rises to 4.5, less than its half height of 5 from the top.
  const Case cases[] = {
      {"left, still partly in", Swimmer(8.0f, 300.0f, -20.0f, 0.0f), -20.0f, 0.0f, -10.0f},
      {"left, wholly out: turns right, image too", Swimmer(-9.0f, 300.0f, -20.0f, 0.0f), 20.0f, 0.0f, 10.0f},
      {"right, wholly out", Swimmer(809.0f, 300.0f, 20.0f, 0.0f), -20.0f, 0.0f, -10.0f},
      {"touching the top", Swimmer(400.0f, 5.5f, 20.0f, -10.0f), 20.0f, 10.0f, 10.0f},
      {"touching the bottom", Swimmer(400.0f, 594.5f, -20.0f, 10.0f), -20.0f, -10.0f, -10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DS_FishConstructor fish;
    fish.step = 0.1f;
    Particle p = c.p;
    fish.UpdateParticle(p);
    EXPECT_FLOAT_EQ(p.velocity.x, c.vx);
    EXPECT_FLOAT_EQ(p.velocity.y, c.vy);
    EXPECT_FLOAT_EQ(p.halfWidth, c.halfWidth);
  }
}

TEST_F(SystemMotion, AFishChangesCourseAtMostOnceASecondOfSlideTimeAndKeepsItsFacing) {
  DS_FishConstructor fish;
  int changed = 0;
  for (int i = 0; i < 40; ++i) {
    // Each round takes a new sprite, alternately facing left and right, so the 40 draws are
    // independent of earlier courses.
    Particle p = Swimmer(400.0f, 300.0f, i % 2 == 0 ? -30.0f : 30.0f, 0.0f);
    fish.lastTime = 1.5f;
    fish.UpdateParticle(p);
    // The timer takes the slide time even when the draw leaves the course as it was, so a fish
    // that kept its course waits a second too.
    EXPECT_FLOAT_EQ(p.timer, 1.5f);
    EXPECT_EQ(std::signbit(p.velocity.x), i % 2 == 0) << "facing kept";
    EXPECT_LE(std::fabs(p.velocity.x), 80.0f);
    EXPECT_LE(std::fabs(p.velocity.y), 50.0f);
    if (p.velocity.x != (i % 2 == 0 ? -30.0f : 30.0f)) ++changed;
    // Within the second, and after the slide time jumped back (a restart), nothing changes.
    for (const float t : {2.4f, 0.2f, 2.5f}) {
      const D3DXVECTOR3 v = p.velocity;
      fish.lastTime = t;
      fish.UpdateParticle(p);
      EXPECT_EQ(p.velocity, v) << t;
      EXPECT_FLOAT_EQ(p.timer, 1.5f);
    }
  }
  // The bounds are wide, since only the odds matter and not the exact sequence.
  EXPECT_GT(changed, 5);
  EXPECT_LT(changed, 35);  // even odds
}

TEST_F(SystemMotion, ABirdKeepsABriskHorizontalSpeedAndASteadyDownwardDrift) {
  DS_BirdConstructor bird;
  Particle p = Swimmer(400.0f, 300.0f, 20.0f, -10.0f);
  bird.UpdateParticle(p);
  EXPECT_NEAR(p.velocity.y, 35.0f - 10.0f * 0.3f / 0.7f, 1e-4f);  // about 30.7, downwards
  // 56 is 0.7 of 80: a speed of 20 is raised into that range and its sign is kept.
  EXPECT_GE(p.velocity.x, 56.0f);
  EXPECT_LE(p.velocity.x, 80.0f);
  Particle q = Swimmer(400.0f, 300.0f, -20.0f, -40.0f);  // already sinking or climbing briskly: kept
  bird.UpdateParticle(q);
  EXPECT_FLOAT_EQ(q.velocity.y, -40.0f);
  EXPECT_LE(q.velocity.x, -56.0f);
  EXPECT_GE(q.velocity.x, -80.0f);
  // Every bird of a running flock flies at 56 to 80 pixels per effect second.
  bird.count.Set(30);
  // The count has to be set before the object is made, as the sprites are created here.
  std::unique_ptr<DS_ABObj> flock = bird.CreateObject();
  // Update takes the time of the show, not a step: 60 calls a fifteenth of a second apart cover
  // four seconds.
  for (int f = 1; f <= 60; ++f) flock->Update(static_cast<float>(f) / 15.0f);
  for (const Particle& s : dynamic_cast<DS_SpriteArrayObj&>(*flock).sprites) {
    EXPECT_GE(std::fabs(s.velocity.x), 56.0f);
    EXPECT_LE(std::fabs(s.velocity.x), 80.0f);
    EXPECT_EQ(std::signbit(s.velocity.x), std::signbit(s.halfWidth)) << "faces the way it flies";
  }
}

TEST_F(SystemMotion, AGhostThatFadesOutStartsAgainElsewhereAtAlphaMin) {
  DS_GhostConstructor ghost;
  ghost.alphaMin = 0.1f;
  ghost.step = 0.1f;
  Particle p = Swimmer(400.0f, 300.0f, 20.0f, 0.0f);
  p.alpha = 0.12f;
  p.alphaSpeed = -0.66f;
  // The alpha would fall to 0.12 - 0.66 × 0.1 = 0.054, below alphaMin, so it is set to 0.1 and the
  // fade turns upwards.
  ghost.UpdateParticle(p);
  EXPECT_FLOAT_EQ(p.alpha, 0.1f);
  EXPECT_FLOAT_EQ(p.alphaSpeed, 0.66f);
  // 402 is where the sprite would be after 0.1 at speed 20 had it merely moved on.
  EXPECT_NE(p.position.x, 402.0f) << "a new place";
  // The ghost's default transparency of 50 leaves a full alpha of 127, which the sprite's own
  // alpha scales: 12.7, cut to 12.
  EXPECT_EQ(p.colour >> 24, static_cast<std::uint32_t>(127 * 0.1f));
}

TEST_F(SystemMotion, AStillPictureWritesItsTurnedBoundingBoxToItsPlacement) {
  struct Case {
    unsigned angle;
    int left, right, top, bottom;
  };
  // A quarter turn swaps the sides of the 100 × 40 image, giving 300 ± 20 by 200 ± 50; at 0 and
  // 180 degrees the box is 300 ± 50 by 200 ± 20.
  for (const Case& c : {Case{90, 280, 320, 150, 250}, Case{0, 250, 350, 180, 220}, Case{180, 250, 350, 180, 220}}) {
    SCOPED_TRACE(c.angle);
    DS_StatObjConstructor still;
    // Before it is set, the centre is the middle of the picture, half of 800.
    EXPECT_EQ(still.placement.centreX.Get(), 400);
    still.placement.centreX.Set(300);
    still.placement.centreY.Set(200);
    still.angle.Set(c.angle);
    still.size.Set(100);
    Particle p;
    // Must be set before InitParticle, which derives the height, and so the box, from it.
    p.aspect = 0.4f;  // 100 × 40
    still.InitParticle(p);
    EXPECT_EQ(still.placement.left.Get(), c.left);
    EXPECT_EQ(still.placement.right.Get(), c.right);
    EXPECT_EQ(still.placement.top.Get(), c.top);
    EXPECT_EQ(still.placement.bottom.Get(), c.bottom);
    // The box includes its own corners; one pixel past the right side is already a miss.
    EXPECT_TRUE(still.HitTest(static_cast<float>(c.left), static_cast<float>(c.bottom)));
    EXPECT_FALSE(still.HitTest(static_cast<float>(c.right + 1), 200.0f));
    EXPECT_FLOAT_EQ(still.GetQuad()[1].x, static_cast<float>(c.left));
  }
  // Angle 90 turns the sprite's right axis up the screen.
  DS_StatObjConstructor still;
  still.angle.Set(90);
  Particle p;
  still.InitParticle(p);
  // The y axis runs down the screen, so up is -1.
  EXPECT_NEAR(p.rightAxis.y, -1.0f, 1e-6f);
  // The temporary object lives to the end of this statement, long enough for the reference into
  // it.
  EXPECT_EQ(dynamic_cast<DS_SpriteArrayObj&>(*still.CreateObject()).outlineFlag, 1);
}

TEST_F(SystemMotion, AFlowerLeansAtMostItsSwayAngleAboutAFootThatStaysPut) {
  DS_FlowerConstructor flower;
  flower.angle.Set(30);
  flower.size.Set(80);
  Particle p;
  flower.InitParticle(p);
  // The foot is the end of the sprite reached by going half its height along upAxis. A lean
  // changes the axis, so the position must move with it to keep this point still.
  const D3DXVECTOR3 foot = p.position + p.upAxis * p.halfHeight;
  float most = 0.0f;
  for (int i = 0; i < 200; ++i) {
    // Covers ten seconds of effect time in small steps, so that a sample falls close to the widest
    // lean.
    flower.elapsed = static_cast<float>(i) * 0.05f;
    flower.UpdateParticle(p);
    const D3DXVECTOR3 now = p.position + p.upAxis * p.halfHeight;
    EXPECT_NEAR(now.x, foot.x, 1e-3f);
    EXPECT_NEAR(now.y, foot.y, 1e-3f);
    // The lean: the up axis's part along the right axis.
    const float lean = std::atan(p.upAxis.x * p.rightAxis.x + p.upAxis.y * p.rightAxis.y) / kDegrees;
    most = std::fmax(most, std::fabs(lean));
  }
  // 1.5 degrees is the flower's default sway angle; the lower bound shows that it really swings
  // nearly that far.
  EXPECT_LE(most, 1.5f + 1e-3f);
  EXPECT_GT(most, 1.4f);
}

TEST_F(SystemMotion, ADischargePicksAnotherRandomCellAndStaysOnCellZeroWithoutOne) {
  DS_DischargeConstructor discharge;
  // With no cells or a single one there is no other cell to pick, so the answer must be 0.
  for (const std::uint32_t cells : {0u, 1u}) {
    discharge.cellCount = cells;
    EXPECT_EQ(discharge.NextCell(0), 0);
  }
  discharge.cellCount = 4;
  int cell = 0;
  for (int i = 0; i < 50; ++i) {
    const int next = discharge.NextCell(cell);
    EXPECT_NE(next, cell);
    EXPECT_LT(next, 4);
    cell = next;
  }
}

// [SECTION] The discharge bolt

// A bolt of `count` segments from (100, 100) to (500, 400), its sprites made without a device.
std::unique_ptr<DS_ABObj> Bolt(unsigned count, unsigned jitter) {
  // The start point is left at its default, (100, 100). The object outlives this local, so tests
  // look at the constructor the object holds, through BoltOf.
  DS_DischargeFXConstructor bolt;
  bolt.count.Set(count);
  bolt.jitter.Set(jitter);
  // The way from start to end is (400, 300), a length of exactly 500.
  bolt.endPoint.Set({500.0f, 400.0f, 0.0f});
  return bolt.CreateObject();
}

// Only for objects made by Bolt: with another class the cast gives null, which is dereferenced
// here.
DS_DischargeFXConstructor& BoltOf(DS_ABObj& object) { return *dynamic_cast<DS_DischargeFXConstructor*>(object.constructor.get()); }

TEST_F(SystemMotion, ABoltRunsFromItsStartToItsEndPointShowingTheImageEndsAtItsEnds) {
  struct Case {
    unsigned count, jitter;
  };
  // One segment has no inner joint to displace, so it stays straight even at jitter 50; three
  // bend; five without jitter lie on the line.
  for (const Case& c : {Case{1, 50}, Case{3, 50}, Case{5, 0}}) {
    SCOPED_TRACE(testing::Message() << c.count << " segments, jitter " << c.jitter);
    std::unique_ptr<DS_ABObj> object = Bolt(c.count, c.jitter);
    object->Update(0.05f);
    DS_DischargeFXConstructor& bolt = BoltOf(*object);
    const auto& sprites = dynamic_cast<DS_GlowingObj&>(*object).sprites;
    ASSERT_EQ(bolt.pathB.size(), c.count);
    const BoltSegment& last = bolt.pathB.back();
    // A segment holds its centre, a direction of length 1 and its length, so its ends lie half the
    // length either way.
    const D3DXVECTOR3 end = last.centre + last.direction * (last.length * 0.5f);
    EXPECT_NEAR(end.x, 500.0f, 1e-2f);
    EXPECT_NEAR(end.y, 400.0f, 1e-2f);
    const D3DXVECTOR3 first = bolt.pathB.front().centre - bolt.pathB.front().direction * (bolt.pathB.front().length * 0.5f);
    EXPECT_NEAR(first.x, 100.0f, 1e-2f);
    EXPECT_NEAR(first.y, 100.0f, 1e-2f);
    for (std::size_t i = 0; i < c.count; ++i) {
      // The outer parts of the image, up to 0.195 and from 0.805, appear only at the two ends of
      // the bolt, and inner segments show the middle. A single segment shows the whole image, 0 to
      // 1.
      EXPECT_FLOAT_EQ(sprites[i].uLeft, i == 0 ? 0.0f : 0.195f);
      EXPECT_FLOAT_EQ(sprites[i].uRight, i + 1 == c.count ? 1.0f : 0.805f);
      // Half of the default size of 50.
      EXPECT_FLOAT_EQ(sprites[i].halfHeight, 25.0f);
      if (c.jitter == 0 || c.count == 1) {
        // The straight line: (400, 300) long in direction (0.8, 0.6), every segment a fifth.
        EXPECT_NEAR(bolt.pathB[i].direction.x, 0.8f, 1e-5f);
        // 500 for the single segment, 100 for each of five.
        EXPECT_NEAR(bolt.pathB[i].length, 500.0f / static_cast<float>(c.count), 1e-3f);
      }
    }
  }
}

// At the default morph rate of 5 a path lasting 0.1 seconds is covered to 0.1 × 5 = 0.5, hence
// half way.
TEST_F(SystemMotion, ABoltJumpsToANewPathTenTimesASecondAndMovesHalfWayThereFirst) {
  std::unique_ptr<DS_ABObj> object = Bolt(4, 50);
  DS_DischargeFXConstructor& bolt = BoltOf(*object);
  object->Update(0.05f);  // effect time 0.05: still the first paths
  EXPECT_FLOAT_EQ(bolt.jumpTime, 0.0f);
  // A copy, because the jump below replaces pathB and the old one is needed for the comparison.
  const std::vector<BoltSegment> next = bolt.pathB;
  const D3DXVECTOR3 a = bolt.pathA[1].centre, b = bolt.pathB[1].centre;
  const Particle& s = dynamic_cast<DS_GlowingObj&>(*object).sprites[1];
  // t = 0.05 × 5: a quarter of the way.
  EXPECT_NEAR(s.position.x, a.x + 0.25f * (b.x - a.x), 1e-3f);
  // The frame is prepared before the clock steps: the jump comes with the first frame after 0.1.
  object->Update(0.11f);
  // This frame was still prepared with effect time 0.05, so no jump is due; the next is prepared
  // with 0.11.
  EXPECT_FLOAT_EQ(bolt.jumpTime, 0.0f);
  object->Update(0.12f);
  EXPECT_FLOAT_EQ(bolt.jumpTime, 0.11f);
  EXPECT_EQ(bolt.pathA[2].centre, next[2].centre) << "the new path became the old one";
  // The cursor moves on one segment per sprite, so after a step it stands at the count.
  EXPECT_EQ(bolt.segmentCursor, 4);
  // The default flicker interval of 0 re-rolls the image half on every step in which slide time moved.
  for (const Particle& p : dynamic_cast<DS_GlowingObj&>(*object).sprites) {
    // The timer holds slide time, 0.12, while the jump above is stamped with effect time, 0.11.
    EXPECT_FLOAT_EQ(p.timer, 0.12f);
    // Either half of the image may be shown, either way up, so only the height of the strip is
    // fixed.
    EXPECT_FLOAT_EQ(std::fabs(p.vBottom - p.vTop), 0.5f);
  }
}

TEST_F(SystemMotion, ABoltOfNoSegmentsHasNoPath) {
  std::unique_ptr<DS_ABObj> object = Bolt(0, 50);
  // The update must get through with nothing to move or join.
  object->Update(0.5f);
  EXPECT_TRUE(BoltOf(*object).pathB.empty());
  EXPECT_TRUE(dynamic_cast<DS_GlowingObj&>(*object).sprites.empty());
}

// [SECTION] Ambient systems

TEST_F(SystemMotion, ASparkleGrowsWithItsAlphaAndTwinklesBetweenItsBounds) {
  DS_SparkleConstructor sparkle;
  sparkle.size.Set(40);  // d = 20
  Particle p;
  p.alpha = 0.5f;
  sparkle.UpdateParticle(p);
  // 0.75 of d across and 0.6875 of it down, so the sparkle is not square.
  EXPECT_FLOAT_EQ(p.halfWidth, 15.0f);
  EXPECT_FLOAT_EQ(p.halfHeight, 13.75f);

  sparkle.count.Set(20);
  // At 1.5 a second the way from 0.9 to 0.1 takes about 0.53 seconds, so the five seconds below
  // hold several fades.
  sparkle.fadeSpeed = 1.5f;
  sparkle.alphaMin = 0.1f;
  sparkle.alphaMax = 0.9f;
  std::unique_ptr<DS_ABObj> object = sparkle.CreateObject();
  int restarts = 0;
  std::vector<D3DXVECTOR3> places;
  for (const Particle& s : dynamic_cast<DS_SpriteArrayObj&>(*object).sprites) places.push_back(s.position);
  for (int f = 1; f <= 150; ++f) {
    object->Update(static_cast<float>(f) / 30.0f);
    const auto& sprites = dynamic_cast<DS_SpriteArrayObj&>(*object).sprites;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      // Compared without a tolerance, so the alpha has to be held to its bounds exactly, never a
      // little past them.
      EXPECT_GE(sprites[i].alpha, 0.1f);
      EXPECT_LE(sprites[i].alpha, 0.9f);
      const D3DXVECTOR3 d = sprites[i].position - places[i];
      if (std::fabs(d.x) > 2.0f || std::fabs(d.y) > 2.0f) ++restarts;  // a jump, not the slow drift
      // Each frame is measured against the one before, so slow drift cannot add up to a false
      // jump.
      places[i] = sprites[i].position;
    }
  }
  EXPECT_GT(restarts, 0) << "faded-out sparkles start again elsewhere";
}

TEST_F(SystemMotion, AFogPatchPastAnEdgeHeadsBackInAtItsOwnSpeedAndTurnsSlowly) {
  DS_FogConstructor fog;
  fog.step = 0.1f;
  Particle p;
  fog.InitParticle(p);
  // Unlike the fish, the fog turns with its centre just 5 pixels past the edge; only the speed
  // across that edge is reversed.
  p.position = {805.0f, 300.0f, 0.0f};
  p.velocity = {30.0f, -5.0f, 0.0f};
  const D3DXVECTOR3 right = p.rightAxis;
  fog.UpdateParticle(p);
  EXPECT_FLOAT_EQ(p.velocity.x, -30.0f);
  EXPECT_FLOAT_EQ(p.velocity.y, -5.0f);
  const float turn = std::atan2(p.rightAxis.y, p.rightAxis.x) - std::atan2(right.y, right.x);
  // In a step of 0.1 this allows at most 0.04 radians per effect second.
  EXPECT_LE(std::fabs(turn), 0.004f + 1e-6f);
  EXPECT_NEAR(D3DXVec3Length(&p.rightAxis), 1.0f, 1e-5f);
  EXPECT_GE(p.alpha, 0.2f);
}

TEST_F(SystemMotion, LightningFlashesInsideItsRectangleAndFadesOutInASixthOfASecond) {
  DS_LightingConstructor lightning;
  lightning.size.Set(100);
  for (int i = 0; i < 50; ++i) {
    Particle p;
    p.aspect = 0.5f;  // an image twice as wide as high: 100 × 50
    lightning.InitParticle(p);
    // The centre keeps half the 100 × 50 image away from each side: 50 to 750 across and 25 to 575
    // down.
    EXPECT_GE(p.position.x, 50.0f);
    EXPECT_LE(p.position.x, 750.0f);
    EXPECT_GE(p.position.y, 25.0f);
    EXPECT_LE(p.position.y, 575.0f);
    // The y of a unit axis is the sine of its tilt, so the flash leans at most an eighth of pi,
    // 22.5 degrees.
    EXPECT_LE(std::fabs(p.rightAxis.y), std::sin(3.14159265f / 8.0f) + 1e-6f);
    EXPECT_FLOAT_EQ(p.alpha, 0.0f);
  }
  // A strike: full alpha, fading by 6 per effect second; with no flicker check due it is dark after 1/6 s.
  Particle p;
  p.alpha = 1.0f;
  lightning.elapsed = 0.1f;
  // Equal to the effect time, so no time has passed since the last check and only the fade acts.
  p.timer = 0.1f;
  lightning.step = 1.0f / 12.0f;
  lightning.UpdateParticle(p);
  // 1 - 6 / 12 = 0.5; the second step reaches 0 and the third must stay there, not go below.
  EXPECT_NEAR(p.alpha, 0.5f, 1e-6f);
  lightning.UpdateParticle(p);
  lightning.UpdateParticle(p);
  EXPECT_FLOAT_EQ(p.alpha, 0.0f);
  EXPECT_FLOAT_EQ(p.timer, 0.1f);
  // Dark, it waits a second of effect time before it may strike again.
  lightning.elapsed = 1.0f;
  lightning.UpdateParticle(p);
  EXPECT_FLOAT_EQ(p.alpha, 0.0f);
  int strikes = 0;
  for (int i = 0; i < 20; ++i) {
    // Steps of 1.1 seconds exceed the wait, so every call draws for a strike; the timer moves on
    // whether or not one comes.
    lightning.elapsed = 1.2f + 1.1f * static_cast<float>(i);
    p.alpha = 0.0f;
    lightning.UpdateParticle(p);
    if (p.alpha == 1.0f) ++strikes;
    EXPECT_FLOAT_EQ(p.timer, lightning.elapsed);
  }
  // Loose bounds on 20 draws: strikes must neither fail to come nor come every time.
  EXPECT_GT(strikes, 3);
  EXPECT_LT(strikes, 17);
}

TEST_F(SystemMotion, RaysLeanByTheirAngleAndStandAsTallAsThePicture) {
  struct Case {
    unsigned angle;
    float lean;
  };
  // 90 degrees is upright. Ten degrees to either side give ±tan(10°) = ±0.1763, and 260 leans like
  // 80 because a line repeats every 180 degrees.
  for (const Case& c : {Case{90, 0.0f}, Case{80, -0.1763f}, Case{100, 0.1763f}, Case{260, -0.1763f}}) {
    SCOPED_TRACE(c.angle);
    DS_GodRayConstructor rays;
    rays.rayAngle.Set(c.angle);
    Particle p;
    rays.InitParticle(p);
    EXPECT_NEAR(p.upAxis.x, c.lean, 1e-4f);
    EXPECT_FLOAT_EQ(p.halfHeight, 300.0f);
    EXPECT_FLOAT_EQ(p.position.y, 300.0f);
  }
  // At multiples of 180 the ray would lie flat and its lean be infinite, so it has to be limited.
  // The last angle is beyond the range of a signed 32-bit integer.
  for (const unsigned angle : {0u, 180u, 360u, 4000000000u}) {
    DS_GodRayConstructor rays;
    rays.rayAngle.Set(angle);
    EXPECT_TRUE(std::isfinite(rays.Lean()));
    EXPECT_LE(std::fabs(rays.Lean()), 100.0f) << angle;
  }
}

TEST_F(SystemMotion, GrassSwaysAboutItsRootAndNeverLeavesIt) {
  for (const float sway : {0.0f, 3.0f, 20.0f}) {
    SCOPED_TRACE(sway);
    DS_GrassConstructor grass;
    grass.swayAngle = sway;
    grass.count.Set(10);
    grass.size.Set(60);
    grass.bottom = 0.9f;
    std::unique_ptr<DS_ABObj> object = grass.CreateObject();
    for (int f = 1; f <= 60; ++f) {
      object->Update(static_cast<float>(f) / 20.0f);
      for (const Particle& p : dynamic_cast<DS_SpriteArrayObj&>(*object).sprites) {
        const D3DXVECTOR3 root = p.position + p.upAxis * p.halfHeight;
        // These sprites keep the x of their root in velocity.z, so it must not be treated as a
        // speed.
        EXPECT_NEAR(root.x, p.velocity.z, 1e-3f);
        // 0.9 of the picture's height of 600.
        EXPECT_NEAR(root.y, 540.0f, 1e-3f);
        const float lean = std::atan(std::fabs(p.upAxis.x)) / kDegrees;
        EXPECT_LE(lean, sway + 1e-3f);
        if (sway == 0.0f) {
          // Without sway the axis must be exactly upright, so there is no tolerance here.
          EXPECT_EQ(p.upAxis.x, 0.0f);
        }
      }
    }
  }
}

}  // namespace
