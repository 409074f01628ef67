// Photographs decoded at a reduced size: libjpeg-turbo's DCT scaling, the area filter for the rest, and
// the EXIF orientation kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "picture_fixtures.h"
#include "platform/image/decode_pace.h"
#include "platform/image/jpeg_decoder.h"
#include "platform/image/picture.h"
#include "platform/image/picture_resample.h"

namespace {

using namespace fixtures;

// B, G, R of a texel of an X8R8G8B8 picture.
struct Bgr {
  int b, g, r;
};
Bgr At(const Picture& picture, std::uint32_t x, std::uint32_t y) {
  const PictureLevel& level = picture.levels.front();
  const std::uint8_t* p = level.bytes.data() + y * level.pitch + x * 4;
  return {p[0], p[1], p[2]};
}

// The quadrant colour a texel at (fx, fy) of the picture (fractions of its sides) shows, as in Quadrants.
void ExpectQuadrantColours(const Picture& picture, const char* what) {
  const struct {
    float x, y;
    Bgr colour;
  } probes[] = {{0.25f, 0.25f, {0, 0, 255}}, {0.75f, 0.25f, {0, 255, 0}}, {0.25f, 0.75f, {255, 0, 0}},
                {0.75f, 0.75f, {255, 255, 255}}};
  for (const auto& probe : probes) {
    const Bgr got = At(picture, static_cast<std::uint32_t>(probe.x * static_cast<float>(picture.width)),
                       static_cast<std::uint32_t>(probe.y * static_cast<float>(picture.height)));
    EXPECT_NEAR(got.b, probe.colour.b, 12) << what << " at " << probe.x << ", " << probe.y;
    EXPECT_NEAR(got.g, probe.colour.g, 12) << what << " at " << probe.x << ", " << probe.y;
    EXPECT_NEAR(got.r, probe.colour.r, 12) << what << " at " << probe.x << ", " << probe.y;
  }
}

TEST(ScaledDecode, JpegComesOutAtTheAskedSizeThroughTheDecodersReducedSizes) {
  const Bytes jpeg = Encode(Quadrants(800, 600), Encoding::Jpeg);
  struct Case {
    std::uint32_t width, height;  // asked
    std::uint32_t decodedWidth, decodedHeight;  // libjpeg's reduced size that covers it
  } cases[] = {{400, 300, 400, 300}, {200, 150, 200, 150}, {100, 75, 100, 75},  // 1/2, 1/4, 1/8 exactly
               {460, 345, 500, 375},  // 5/8, then the filter
               {90, 60, 100, 75},     // 1/8 covers it
               {800, 600, 800, 600}, {799, 599, 800, 600}};
  for (const Case& c : cases) {
    const Picture reduced = DecodeJpegAtLeast(jpeg, c.width, c.height);
    ASSERT_TRUE(reduced.ok()) << reduced.error;
    EXPECT_EQ(reduced.width, c.decodedWidth);
    EXPECT_EQ(reduced.height, c.decodedHeight);
    const Picture picture = DecodePictureScaled(jpeg, c.width, c.height);
    ASSERT_TRUE(picture.ok()) << picture.error;
    EXPECT_EQ(picture.format, PictureFormat::X8R8G8B8);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    EXPECT_EQ(picture.levels.front().width, c.width);
    EXPECT_EQ(picture.levels.front().bytes.size(), std::size_t{c.width} * c.height * 4);
    ExpectQuadrantColours(picture, "jpeg");
  }
  // The fourth byte is opaque, as every decoded X8R8G8B8 picture has it.
  const Picture picture = DecodePictureScaled(jpeg, 123, 92);
  for (std::size_t i = 3; i < picture.levels.front().bytes.size(); i += 4) ASSERT_EQ(picture.levels.front().bytes[i], 0xFF);
}

TEST(ScaledDecode, TheSameAsAFullDecodeShrunk) {
  // A smooth picture: the reduced DCT and the filter agree with decoding in full and averaging.
  Rgba image{640, 480, 3, {}};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(x * 255 / 639), static_cast<std::uint8_t>(y * 255 / 479),
                                               static_cast<std::uint8_t>(128 + 100 * std::sin(x * 0.02))});
    }
  }
  const Bytes jpeg = Encode(image, Encoding::Jpeg);
  const Picture scaled = DecodePictureScaled(jpeg, 300, 225);
  const Picture full = ShrinkPicture(DecodePicture(jpeg), 300, 225);
  ASSERT_TRUE(scaled.ok() && full.ok());
  ASSERT_EQ(full.width, 300u);
  long worst = 0;
  for (std::size_t i = 0; i < scaled.levels.front().bytes.size(); ++i) {
    worst = std::max<long>(worst, std::labs(long(scaled.levels.front().bytes[i]) - long(full.levels.front().bytes[i])));
  }
  EXPECT_LE(worst, 8);
}

TEST(ScaledDecode, ExifOrientationKeepsThePhotographUpright) {
  // Stored 600 x 800 on its side with orientation 6 (turn 90° clockwise): upright it is 800 x 600 and
  // shows the quadrants as Quadrants(800, 600) does.
  const Rgba upright = Quadrants(800, 600);
  Rgba stored{600, 800, 3, {}};
  stored.pixels.resize(600 * 800 * 3);
  for (int y = 0; y < 800; ++y) {
    for (int x = 0; x < 600; ++x) {
      // Turning stored clockwise gives upright: upright(ux, uy) = stored(uy, 799 - ux)... so stored(x, y)
      // = upright(799 - y, x).
      const int ux = 799 - y, uy = x;
      std::memcpy(&stored.pixels[(y * 600 + x) * 3], &upright.pixels[(uy * 800 + ux) * 3], 3);
    }
  }
  const Bytes photo = WithSegmentAfterSoi(Encode(stored, Encoding::Jpeg), ExifSegment(6, false));
  const PictureExtent extent = PictureHeaderSize(photo);
  EXPECT_EQ(extent.width, 800u);
  EXPECT_EQ(extent.height, 600u);
  const Picture picture = DecodePictureScaled(photo, 300, 225);
  ASSERT_TRUE(picture.ok()) << picture.error;
  EXPECT_EQ(picture.width, 300u);
  EXPECT_EQ(picture.height, 225u);
  ExpectQuadrantColours(picture, "turned photograph");
}

TEST(ScaledDecode, OtherFormatsAreShrunkAndDamagedOnesFail) {
  for (const Encoding e : {Encoding::Png, Encoding::Bmp, Encoding::TgaRle}) {
    const Bytes file = Encode(Quadrants(400, 300), e);
    const PictureExtent extent = PictureHeaderSize(file);
    EXPECT_EQ(extent.width, 400u) << Name(e);
    EXPECT_EQ(extent.height, 300u) << Name(e);
    const Picture picture = DecodePictureScaled(file, 100, 75);
    ASSERT_TRUE(picture.ok()) << Name(e);
    EXPECT_EQ(picture.width, 100u);
    ExpectQuadrantColours(picture, Name(e));
    // Never enlarged.
    EXPECT_EQ(DecodePictureScaled(file, 800, 600).width, 400u) << Name(e);
  }
  const Bytes jpeg = Encode(Quadrants(400, 300), Encoding::Jpeg);
  const Bytes cut(jpeg.begin(), jpeg.begin() + 40);
  EXPECT_FALSE(DecodePictureScaled(cut, 100, 75).ok());
  EXPECT_FALSE(DecodePictureScaled({}, 100, 75).ok());
  EXPECT_EQ(PictureHeaderSize(cut).width, 0u);
  Bytes garbage(5000, 0x5A);
  garbage[0] = 0xFF, garbage[1] = 0xD8;
  EXPECT_FALSE(DecodePictureScaled(garbage, 100, 75).ok());
}

TEST(ScaledDecode, APacedDecodeGivesTheSameBytesAndRestsUnlessHurried) {
  // A pace that rests at every step: the buffers grow a band at a time and the rows come in spells.
  for (const Encoding e : {Encoding::Jpeg, Encoding::Png}) {
    const Bytes file = Encode(Quadrants(800, 600), e);
    DecodePace pace(std::chrono::microseconds(0), std::chrono::microseconds(0), nullptr);
    const Picture paced = DecodePictureScaled(file, 460, 345, &pace);
    const Picture plain = DecodePictureScaled(file, 460, 345);
    ASSERT_TRUE(paced.ok() && plain.ok()) << Name(e);
    EXPECT_EQ(paced.width, 460u) << Name(e);
    EXPECT_EQ(paced.height, 345u) << Name(e);
    EXPECT_TRUE(paced.levels.front().bytes == plain.levels.front().bytes) << Name(e);
  }
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> hurry{false};
  DecodePace resting(std::chrono::microseconds(0), std::chrono::microseconds(20000), &hurry);
  Clock::time_point start = Clock::now();
  for (int i = 0; i < 3; ++i) resting.Step();
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(60));
  hurry = true;  // someone waits for the picture: fifty steps without a rest
  start = Clock::now();
  for (int i = 0; i < 50; ++i) resting.Step();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
}

TEST(ScaledDecode, ShrinkAveragesWhatEachTexelCovers) {
  // A 4 x 1 row of 0, 255, 0, 255 shrunk to 2 x 1 is mid grey; to 3 x 1 its thirds are weighted.
  Picture picture;
  picture.width = 4, picture.height = 1, picture.format = PictureFormat::X8R8G8B8;
  PictureLevel& level = picture.levels.emplace_back();
  level.width = 4, level.height = 1, level.pitch = 16;
  level.bytes.assign(16, 0xFF);
  for (std::size_t i = 0; i < 16; ++i) {
    if (i % 4 != 3 && (i / 4) % 2 == 0) level.bytes[i] = 0;
  }
  const Picture half = ShrinkPicture(picture, 2, 1);
  EXPECT_NEAR(half.levels.front().bytes[0], 128, 1);
  EXPECT_NEAR(half.levels.front().bytes[4], 128, 1);
  EXPECT_EQ(half.levels.front().bytes[3], 0xFF);
  const Picture thirds = ShrinkPicture(picture, 3, 1);
  EXPECT_NEAR(thirds.levels.front().bytes[0], 255 / 4, 1);      // 1 of 0, 1/3 of 255
  EXPECT_NEAR(thirds.levels.front().bytes[4], 128, 1);          // 2/3 of 255 and 2/3 of 0
  EXPECT_NEAR(thirds.levels.front().bytes[8], 255 * 3 / 4, 1);  // 1/3 of 0, 1 of 255
}

}  // namespace
