// EXIF orientation: the tag is found in well-formed segments, ignored when damaged, and each of the eight
// values turns the photo the way a viewer shows it.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "platform/image/exif_orientation.h"
#include "platform/image/picture.h"
#include "tests/platform/image/picture_fixtures.h"

using namespace fixtures;

TEST(ExifOrientation, EachValueTurnsThePhotoUpright) {
  // The stored photo is 32 × 16 with quadrants red | green over blue | white. Each row gives the
  // quadrant colours a viewer shows (top left, top right, bottom left, bottom right) once the photo is
  // turned as its tag asks, e.g. 6 (turn clockwise) brings the left column, bottom first, to the top.
  struct Case {
    int orientation;
    std::uint32_t width, height;
    int tl, tr, bl, br;
  };
  const Case cases[] = {
      {1, 32, 16, R, G, B, W}, {2, 32, 16, G, R, W, B}, {3, 32, 16, W, B, G, R}, {4, 32, 16, B, W, R, G},
      {5, 16, 32, R, B, G, W}, {6, 16, 32, B, R, W, G}, {7, 16, 32, W, G, B, R}, {8, 16, 32, G, W, R, B},
  };
  const Bytes photo = Encode(Quadrants(32, 16), Encoding::Jpeg);
  for (const Case& c : cases) {
    for (bool big_endian : {false, true}) {
      SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (big_endian ? " MM" : " II"));
      const Bytes tagged = WithSegmentAfterSoi(photo, ExifSegment(c.orientation, big_endian));
      EXPECT_EQ(ReadExifOrientation(tagged), c.orientation);
      const Picture p = DecodePicture(tagged);
      ASSERT_TRUE(p.ok()) << p.error;
      ASSERT_EQ(p.width, c.width);
      ASSERT_EQ(p.height, c.height);
      EXPECT_EQ(p.levels[0].width, c.width);
      EXPECT_EQ(p.levels[0].pitch, c.width * 4);
      EXPECT_EQ(QuadrantColours(p), (std::array{c.tl, c.tr, c.bl, c.br}));
    }
  }
}

TEST(ExifOrientation, ExactPixelMappingOnASmallPicture) {
  // A 3 × 2 A8 picture: a b c / d e f. Turned clockwise (6) it reads d a / e b / f c.
  Picture p;
  p.width = 3, p.height = 2, p.format = PictureFormat::A8;
  p.levels.push_back(PictureLevel{3, 2, 3, {'a', 'b', 'c', 'd', 'e', 'f'}});
  struct Case {
    int orientation;
    std::uint32_t width;
    std::string pixels;
  };
  const Case cases[] = {{1, 3, "abcdef"}, {2, 3, "cbafed"}, {3, 3, "fedcba"}, {4, 3, "defabc"},
                        {5, 2, "adbecf"}, {6, 2, "daebfc"}, {7, 2, "fcebda"}, {8, 2, "cfbead"}};
  for (const Case& c : cases) {
    Picture turned = p;
    ApplyExifOrientation(turned, c.orientation);
    EXPECT_EQ(turned.width, c.width) << c.orientation;
    EXPECT_EQ(std::string(turned.levels[0].bytes.begin(), turned.levels[0].bytes.end()), c.pixels) << c.orientation;
  }
}

TEST(ExifOrientation, MissingOrDamagedTagsReadAsUpright) {
  const Bytes photo = Encode(Quadrants(16, 16), Encoding::Jpeg);
  const Bytes good = ExifSegment(6, false);
  auto with = [&](Bytes segment) { return WithSegmentAfterSoi(photo, segment); };
  auto patched = [&](std::initializer_list<std::pair<std::size_t, std::uint8_t>> changes) {
    Bytes s = good;
    for (auto [at, value] : changes) s.at(at) = value;
    return with(s);
  };
  const Bytes tagged = with(good);
  // Offsets inside the segment: 4 "Exif", 10 TIFF header, 14 IFD0 offset, 18 entry count,
  // 32 orientation tag, 34 its type, 40 its value.
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"no Exif segment", photo},
      {"not a JPEG", Encode(Quadrants(16, 16), Encoding::Png)},
      {"value 9", patched({{40, 9}})},
      {"value 0", patched({{40, 0}})},
      {"type LONG", patched({{34, 4}})},
      {"unknown byte order", patched({{10, 'X'}})},
      {"not TIFF 42", patched({{12, 43}})},
      {"IFD0 past the segment", patched({{14, 200}})},
      {"no orientation entry", patched({{32, 0x13}})},
      {"more entries than the segment holds", patched({{18, 40}, {32, 0x13}})},
      {"APP1 that is not Exif", patched({{4, 'e'}})},
      {"segment length past the file", WithSegmentAfterSoi({0xFF, 0xD8}, {0xFF, 0xE1, 0xFF, 0xF0, 'E', 'x'})},
      {"cut inside the segment", Bytes(tagged.begin(), tagged.begin() + 30)},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadExifOrientation(c.bytes), 1) << c.name;

  // The tag still counts when other segments come first.
  const Bytes comment{0xFF, 0xFE, 0x00, 0x05, 'h', 'i', '!'};
  EXPECT_EQ(ReadExifOrientation(with([&] {
              Bytes s = comment;
              s.insert(s.end(), good.begin(), good.end());
              return s;
            }())),
            6);
}
