// The camera against the application time: zoom about the centre, eased random pans drawn from the
// scene generator in a fixed order, clamped time steps.
#include <gtest/gtest.h>

#include <cmath>

#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "platform/random/random.h"
#include "scene/dsm_camera.h"

namespace {

constexpr float kW = 1600.0f, kH = 1200.0f;

// Where the camera transform takes picture point (u, v).
D3DXVECTOR3 Apply(const D3DXMATRIX& m, float u, float v) {
  const D3DXVECTOR3 p{u, v, 0.0f};
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &p, &m);
  return out;
}

bool IsIdentity(const D3DXMATRIX& m) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  return m == identity;
}

float Rand01(int value) { return static_cast<float>(value) / 32767.0f; }

TEST(CameraTest, WithoutMotionTheTransformIsTheIdentityWhateverTheZoom) {
  for (unsigned storedZoom : {50u, 100u, 120u, 300u}) {
    DSM_Camera camera;
    camera.zoom.Set(storedZoom);
    camera.Restart();
    for (float t : {0.0f, 0.1f, 3.0f, 60.0f}) {
      EXPECT_TRUE(IsIdentity(camera.Advance(t, kW, kH))) << "zoom " << storedZoom << " at " << t;
    }
  }
}

TEST(CameraTest, AStoppedCameraDoesNotMoveEvenWithMotionOn) {
  DSM_Camera camera;
  camera.motion.Set(1);
  EXPECT_FALSE(camera.IsRunning());
  EXPECT_TRUE(IsIdentity(camera.Advance(1.0f, kW, kH)));
}

TEST(CameraTest, FirstFrameAfterRestartZoomsAboutTheCentreAndStartsASegment) {
  // Which segment the first frame starts depends only on the first value's parity: 41 (state 1) is odd,
  // so a move follows with the next three values; a state whose first value is even gives a pause.
  struct Case {
    std::uint32_t state;
    bool pause;
  };
  ResetSceneRand(1);
  const int odd = SceneRand();
  ASSERT_EQ(odd % 2, 1);
  std::uint32_t evenState = 2;
  for (;; ++evenState) {
    ResetSceneRand(evenState);
    if (SceneRand() % 2 == 0) break;
  }
  for (const Case& c : {Case{1, false}, Case{evenState, true}}) {
    ResetSceneRand(c.state);
    const int r0 = SceneRand(), r1 = SceneRand(), r2 = SceneRand(), r3 = SceneRand();
    ResetSceneRand(c.state);

    DSM_Camera camera;
    camera.motion.Set(1);
    EXPECT_FALSE(camera.Restart());
    EXPECT_TRUE(camera.Restart()) << "already running the second time";
    camera.speed.Update(10.0f);  // camera time before this frame; the frame adds nothing more
    const float d = camera.speed.Phase();
    const D3DXMATRIX m = camera.Advance(10.0f, kW, kH);

    const D3DXVECTOR3 centre = Apply(m, kW / 2, kH / 2), corner = Apply(m, 0.0f, 0.0f);
    EXPECT_NEAR(centre.x, kW / 2, 0.01f);
    EXPECT_NEAR(centre.y, kH / 2, 0.01f);
    EXPECT_NEAR(corner.x, -0.1f * kW, 0.01f) << "zoom 1.2 pushes the corner out by a tenth of the width";
    EXPECT_NEAR(corner.y, -0.1f * kH, 0.01f);

    EXPECT_EQ(camera.segmentStart, d);
    if (c.pause) {
      EXPECT_FLOAT_EQ(camera.segmentEnd, d + 0.5f);
      EXPECT_EQ(camera.toX, 0.0f);
      EXPECT_EQ(camera.toY, 0.0f);
      EXPECT_EQ(SceneRand(), r1) << "a pause takes one value";
    } else {
      EXPECT_FLOAT_EQ(camera.toX, Rand01(r1) * 2 - 1);
      EXPECT_FLOAT_EQ(camera.toY, Rand01(r2) * 2 - 1);
      EXPECT_FLOAT_EQ(camera.segmentEnd, d + Rand01(r3) * 2 + 5);
      EXPECT_GE(camera.segmentEnd - d, 5.0f);
      EXPECT_LE(camera.segmentEnd - d, 7.0f);
    }
    (void)r0;
  }
}

TEST(CameraTest, AMoveEasesFromThePreviousPointToTheNewOne) {
  // State 1 starts with a move (41 is odd). Halfway through it the view is halfway between the centre
  // and the target; the offsets then place the picture as the zoom allows: x = −1 holds the left edge.
  ResetSceneRand(1);
  DSM_Camera camera;
  camera.motion.Set(1);
  camera.speed.Set(50);
  camera.Restart();
  camera.Advance(0.0f, kW, kH);
  const float toX = camera.toX, toY = camera.toY, span = camera.segmentEnd - camera.segmentStart;

  // Advance in steps of 0.1 s (below the 0.2 s clamp) to the middle of the move.
  float t = 0.0f;
  while (camera.speed.Phase() + 0.1f <= span / 2) camera.Advance(t += 0.1f, kW, kH);
  const float d = camera.speed.Phase();
  const float f = (1.0f - std::cos(D3DX_PI * d / span)) * 0.5f;
  const D3DXMATRIX m = camera.Advance(t, kW, kH);  // same time: no camera time passes
  const float x = f * toX, y = f * toY, z = 1.2f;
  EXPECT_NEAR(m.m[0][0], z, 1e-5f);
  EXPECT_NEAR(m.m[3][0], (x + 1) * (1 - z) * 0.5f * kW, 0.05f);
  EXPECT_NEAR(m.m[3][1], (y + 1) * (1 - z) * 0.5f * kH, 0.05f);
  EXPECT_NEAR(f, 0.5f, 0.05f);
}

TEST(CameraTest, TimeStepsAreClampedAndTimeGoingBackAdvancesNothing) {
  struct Step {
    float time;
    float phase;  // camera seconds after the step, at speed stored 100 (2.0)
  };
  DSM_Camera camera;
  camera.speed.Set(100);
  const Step steps[] = {
      {0.0f, 0.0f},
      {0.1f, 0.2f},   // 0.1 s × 2
      {5.0f, 0.6f},   // a jump of 4.9 s counts 0.2 s
      {3.0f, 0.6f},   // back in time: nothing
      {3.1f, 0.8f},   // and on from there
  };
  for (const Step& step : steps) {
    camera.Advance(step.time, kW, kH);
    EXPECT_NEAR(camera.speed.Phase(), step.phase, 1e-5f) << "at " << step.time;
  }
}

TEST(CameraTest, ZoomOneMovesNothingEvenWithMotion) {
  ResetSceneRand(1);
  DSM_Camera camera;
  camera.motion.Set(1);
  camera.zoom.Set(100);
  camera.Restart();
  for (float t = 0.0f; t < 20.0f; t += 0.15f) {
    const D3DXMATRIX m = camera.Advance(t, kW, kH);
    ASSERT_NEAR(m.m[3][0], 0.0f, 1e-3f);
    ASSERT_NEAR(m.m[3][1], 0.0f, 1e-3f);
    ASSERT_NEAR(m.m[0][0], 1.0f, 1e-6f);
  }
}

TEST(CameraTest, ZoomZeroGivesAFiniteTransform) {
  DSM_Camera camera;
  camera.motion.Set(1);
  camera.zoom.Set(0);
  camera.Restart();
  const D3DXMATRIX m = camera.Advance(1.0f, kW, kH);
  for (const auto& row : m.m) {
    for (float value : row) EXPECT_TRUE(std::isfinite(value));
  }
}

TEST(CameraTest, StoredFieldsReadBackWithTheirScales) {
  DSM_Camera stored;
  stored.motion.Set(3);
  stored.zoom.Set(150);
  stored.speed.Set(25);
  ArchiveWriter writer;
  stored.Write(writer);
  // Header, then int motion, unsigned zoom, unsigned speed.
  ASSERT_EQ(writer.Bytes().size(), 3u + 1u + 2u * 10u + 4u + 12u);

  ResourceBuffer buffer(writer.Bytes());
  ArchiveReader ar(buffer);
  const ObjectHeader header = ReadObjectHeader(ar);
  EXPECT_EQ(header.className, u"DSM_Camera");
  DSM_Camera read;
  read.Read(ar, header.version);
  EXPECT_EQ(read.motion.Get(), 3);
  EXPECT_EQ(read.zoom.Get(), 150u);
  EXPECT_FLOAT_EQ(read.zoom.Result(), 1.5f);
  EXPECT_FLOAT_EQ(read.speed.Result(), 0.5f);
  EXPECT_EQ(buffer.Remaining(), 0u);
}

}  // namespace
