// The clock: the hands' angles at given local times (through the C library's local time, summer time
// switches included), the square that AC_Static keeps, and what count changes leave in the parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "layers/screen_view.h"
#include "objects3d/ds_clock_constructor.h"
#include "objects3d/local_time.h"

namespace {

constexpr float kW = 800.0f, kH = 600.0f;

std::time_t gNow = 0;
std::time_t Now() { return gNow; }

// The angle in degrees, clockwise from twelve, at which a hand frame with identity local points: its
// +z axis goes to (sin a, 0, cos a).
float PointsAt(const DS_Frame& hand) {
  const float a = std::atan2(hand.world.m[2][0], hand.world.m[2][2]) * 180.0f / 3.1415927f;
  return a < -0.01f ? a + 360.0f : a;
}

class Clock : public ::testing::Test {
 protected:
  Clock() {
    frame_.width = kW;
    frame_.height = kH;
  }
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    savedZone_ = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
    SetWallClock(&Now);
  }
  void TearDown() override {
    SetWallClock(nullptr);
    if (savedZone_) {
      setenv("TZ", savedZone_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void Zone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  // (hour hand, minute hand) at gNow, as the animators turn two frames.
  static std::pair<float, float> Hands() {
    DS_Frame hour, minute;
    AC_ClockArrow(1).Animate(hour);
    AC_ClockArrow(0).Animate(minute);
    return {PointsAt(hour), PointsAt(minute)};
  }

  PictureFrame frame_;
  PictureFrameScope scope_{frame_};
  std::optional<std::string> savedZone_;
};

TEST_F(Clock, HandsStandWhereTheLocalTimePutsThem) {
  Zone("UTC");
  struct Case {
    std::time_t t;
    float hour, minute;
  };
  const Case cases[] = {
      {0, 0.0f, 0.0f},                                  // 00:00:00
      {3 * 3600 + 15 * 60 + 30, 97.5f, 93.0f},          // 03:15:30
      {3 * 3600 + 30 * 60, 105.0f, 180.0f},             // 03:30:00
      {12 * 3600 + 59 * 60 + 59, 29.5f, 359.9f},        // 12:59:59: the hour hand ignores seconds
      {12 * 3600 + 59 * 60 + 30, 29.5f, 357.0f},        // 12:59:30
      {15 * 3600, 90.0f, 0.0f},                         // 15:00, as 03:00
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    gNow = c.t;
    const auto [hour, minute] = Hands();
    EXPECT_NEAR(hour, c.hour, 0.01f);
    EXPECT_NEAR(minute, c.minute, 0.01f);
  }
}

TEST_F(Clock, SummerTimeSwitchesMoveTheHourHandByAnHour) {
  Zone("Europe/Berlin");
  struct Case {
    std::time_t t;
    float hour, minute;
  };
  const Case cases[] = {
      {1774745999, 59.5f, 359.9f},  // 2026-03-29 01:59:59 CET
      {1774746000, 90.0f, 0.0f},    // one second later, 03:00:00 CEST
      {1792889999, 89.5f, 359.9f},  // 2026-10-25 02:59:59 CEST
      {1792890000, 60.0f, 0.0f},    // one second later, 02:00:00 CET
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    gNow = c.t;
    const auto [hour, minute] = Hands();
    EXPECT_NEAR(hour, c.hour, 0.01f);
    EXPECT_NEAR(minute, c.minute, 0.01f);
  }
}

TEST_F(Clock, TheRectangleIsASquareOfTheSizeAboutItsCentre) {
  DS_ClockConstructor clock;
  EXPECT_EQ(clock.clockRectangle.left.Get(), 200);  // 800 / 2 − 200
  EXPECT_EQ(clock.clockRectangle.right.Get(), 600);
  EXPECT_EQ(clock.clockRectangle.top.Get(), 100);
  EXPECT_EQ(clock.clockRectangle.bottom.Get(), 500);
  auto object = clock.CreateObject();
  auto& array = dynamic_cast<DS_3DObjArray&>(*object);
  auto& clone = dynamic_cast<DS_ClockConstructor&>(array.Control());
  clone.size.Set(401);  // h = 200
  EXPECT_EQ(clone.clockRectangle.right.Get() - clone.clockRectangle.left.Get(), 400);
  EXPECT_EQ(clone.clockRectangle.bottom.Get() - clone.clockRectangle.top.Get(), 400);
  // A moved centre moves the face; the square follows.
  clone.clockRectangle.centreX.Set(300);
  clone.clockRectangle.NotifyChanged(nullptr);
  EXPECT_EQ(clone.clockRectangle.left.Get(), 100);
  array.Update(0.1f);
  const DS_Frame& face = array.Instances().front().Root();
  EXPECT_FLOAT_EQ(face.world.m[3][0], 300.0f);
  EXPECT_FLOAT_EQ(face.world.m[3][1], 300.0f);
  EXPECT_TRUE(clone.HitTest(300.0f, 300.0f));
  EXPECT_FALSE(clone.HitTest(99.0f, 300.0f));
  // A damaged size gives the widest edges an int holds, not an overflow.
  clone.size.Set(0xFFFFFFFFu);
  EXPECT_EQ(clone.clockRectangle.right.Get(), std::numeric_limits<int>::max());
  EXPECT_EQ(clone.clockRectangle.left.Get(), 300 - std::numeric_limits<int>::max());
}

TEST_F(Clock, TheFaceFillsItsSquareAndTheHandsReachTowardsTheRim) {
  Zone("UTC");
  gNow = 3 * 3600;  // 03:00: the hour hand points right, the minute hand up
  DS_ClockConstructor clock;
  auto object = clock.CreateObject();
  auto& array = dynamic_cast<DS_3DObjArray&>(*object);
  array.Update(0.1f);
  const FrameTree& tree = array.Instances().front();
  // A point of the face's rim (radius 50 in mesh units, x axis) lands 200 pixels right of the centre.
  D3DXVECTOR3 rim{50.0f, 0.0f, 0.0f}, out;
  D3DXVec3TransformCoord(&out, &rim, &tree.Root().world);
  EXPECT_NEAR(out.x, 600.0f, 0.01f);
  EXPECT_NEAR(out.y, 300.0f, 0.01f);
  // The tips of the hands (z = 50 of the flattened disc): the hour hand right, the minute hand up
  // (y grows downwards).
  const D3DXVECTOR3 tip{0.0f, 0.0f, 50.0f};
  D3DXVec3TransformCoord(&out, &tip, &tree.Root().children[0]->world);
  EXPECT_NEAR(out.x, 400.0f + 4.0f * 25.0f, 0.05f);
  EXPECT_NEAR(out.y, 300.0f, 0.05f);
  D3DXVec3TransformCoord(&out, &tip, &tree.Root().children[1]->world);
  EXPECT_NEAR(out.x, 400.0f, 0.05f);
  EXPECT_NEAR(out.y, 300.0f - 4.0f * 32.0f, 0.05f);
}

TEST_F(Clock, CountChangesLeaveOneFaceAndTwoHandsPerClock) {
  DS_ClockConstructor clock;
  auto object = clock.CreateObject();
  auto& array = dynamic_cast<DS_3DObjArray&>(*object);
  ASSERT_EQ(array.Parts().size(), 2u);
  EXPECT_TRUE(array.Parts()[0].twoSided && array.Parts()[1].twoSided);
  array.Control().count.Set(2);
  EXPECT_EQ(array.Parts()[0].frames.size(), 2u);
  EXPECT_EQ(array.Parts()[1].frames.size(), 4u);
  array.Control().count.Set(1);
  ASSERT_EQ(array.Instances().size(), 1u);
  const DS_Frame& root = array.Instances().front().Root();
  EXPECT_EQ(array.Parts()[0].frames, (std::vector<DS_Frame*>{const_cast<DS_Frame*>(&root)}));
  EXPECT_EQ(array.Parts()[1].frames, root.children);
}

}  // namespace
