// Photographs in every format the player reads, made at test time by the tools that write them: each
// decodes upright (by its EXIF orientation, or for HEIF by its own transforms and only those), at full
// size and at a reduced one, and damaged files give a one-line error rather than a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/image/decode_pace.h"
#include "platform/image/picture.h"
#include "platform/image/picture_sniff.h"
#include "tests/platform/image/heif_orientation_fixture.h"
#include "tests/platform/image/picture_fixtures.h"
#include "tests/platform/image/tool_pictures.h"

using namespace fixtures;

// The HEVC encoder behind libheif (x265), which HeicWithTransform uses, keeps a block of its own until
// the process ends; the leak checker of a sanitizer build would report it at exit. Only the tests encode.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libx265\n"; }

namespace {

// The stored picture is 64 × 32: red | green over blue | white.
constexpr int kWidth = 64, kHeight = 32;

struct Photo {
  const char* name;
  Bytes bytes;
};

Bytes JpegWithOrientation(int orientation) {
  return WithSegmentAfterSoi(MadeBy(QuadrantsCommand(kWidth, kHeight, "-quality 95"), "q.jpg"),
                             ExifSegment(orientation, false));
}

// One photo of each format, plainly stored.
std::vector<Photo> PlainPhotos() {
  const std::string q = QuadrantsCommand(kWidth, kHeight);
  return {{"JPEG", MadeBy(q, "p.jpg")},  {"PNG", MadeBy(q, "p.png")},   {"BMP", MadeBy(q, "p.bmp")},
          {"GIF", MadeBy(q, "p.gif")},   {"TIFF", MadeBy(q, "p.tif")},  {"WebP", MadeBy(q, "p.webp")},
          {"HEIC", MadeBy(q, "p.heic")}, {"AVIF", MadeBy(q, "p.avif")}, {"TGA", MadeBy(q, "p.tga")}};
}

bool HaveTools() { return HaveTool("convert") && HaveTool("heif-enc"); }

// Pixels of `got` that differ from `want`'s: by nothing when opaque; where `want` has alpha, colour may
// be off by what storing it premultiplied rounds away, and is not compared where alpha is 0.
std::size_t Mismatches(const Picture& got, const Picture& want) {
  const Bytes &g = got.levels[0].bytes, &w = want.levels[0].bytes;
  if (g.size() != w.size()) return std::max(g.size(), w.size()) / 4;
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < g.size(); i += 4) {
    const int a = w[i + 3];
    bool same = g[i + 3] == a;
    for (std::size_t c = i; c < i + 3 && a != 0; ++c) same = same && std::abs(g[c] - w[c]) * a <= 128 + a;
    wrong += same ? 0 : 1;
  }
  return wrong;
}

std::string OneLine(const Picture& p) { return p.error.find('\n') == std::string::npos ? "" : "several lines"; }

}  // namespace

TEST(PhotoFormats, EachDecodesUpright) {
  if (!HaveTools()) GTEST_SKIP() << "ImageMagick or heif-enc missing";
  struct Case {
    const char* name;
    Bytes bytes;
    std::uint32_t width, height;
    int tl, tr, bl, br;  // the colours a viewer shows in each quadrant
  };
  const std::string exif6 = PutFile("exif6.jpg", JpegWithOrientation(6));
  const std::string second_frame = " \\( -size 64x32 xc:black \\) OUT";
  const std::string q = QuadrantsCommand(kWidth, kHeight, "");
  const std::string first_frame_of_two = q.substr(0, q.size() - 4) + second_frame;
  const Case cases[] = {
      {"JPEG, EXIF 6", JpegWithOrientation(6), 32, 64, B, R, W, G},
      {"JPEG, EXIF 3", JpegWithOrientation(3), 64, 32, W, B, G, R},
      {"PNG", MadeBy(q, "u.png"), 64, 32, R, G, B, W},
      {"PNG, EXIF 6 in an eXIf chunk", MadeBy("convert " + exif6 + " OUT", "exif6.png"), 32, 64, B, R, W, G},
      {"BMP", MadeBy(q, "u.bmp"), 64, 32, R, G, B, W},
      {"GIF, the first of two frames", MadeBy(first_frame_of_two, "u.gif"), 64, 32, R, G, B, W},
      {"TIFF, orientation 6", MadeBy(QuadrantsCommand(kWidth, kHeight, "-orient RightTop"), "r6.tif"), 32, 64, B, R, W, G},
      {"TIFF big-endian LZW, orientation 3",
       MadeBy(QuadrantsCommand(kWidth, kHeight, "-endian MSB -compress LZW -orient BottomRight"), "r3.tif"), 64, 32, W,
       B, G, R},
      {"TIFF tiled 16-bit deflate, orientation 8",
       MadeBy(QuadrantsCommand(kWidth, kHeight, "-depth 16 -compress Zip -define tiff:tile-geometry=16x16 -orient LeftBottom"),
              "r8.tif"),
       32, 64, G, W, R, B},
      {"TIFF JPEG-compressed", MadeBy(QuadrantsCommand(kWidth, kHeight, "-compress JPEG"), "j.tif"), 64, 32, R, G, B, W},
      {"WebP lossy, EXIF 6", MadeBy("convert " + exif6 + " OUT", "exif6.webp"), 32, 64, B, R, W, G},
      {"WebP lossless with alpha",
       MadeBy(QuadrantsCommand(kWidth, kHeight, "-alpha set -define webp:lossless=true"), "a.webp"), 64, 32, R, G, B, W},
      {"WebP, the first frame of an animation", MadeBy(first_frame_of_two, "anim.webp"), 64, 32, R, G, B, W},
      {"HEIC", MadeBy(q, "u.heic"), 64, 32, R, G, B, W},
      {"HEIC turned by its transform (6)", HeicWithTransform(Quadrants(kWidth, kHeight), 6), 32, 64, B, R, W, G},
      {"HEIC with EXIF 6 but no transform", MadeBy("heif-enc -q 95 -o OUT " + exif6, "exif6.heic"), 64, 32, R, G, B, W},
      {"AVIF", MadeBy(q, "u.avif"), 64, 32, R, G, B, W},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    const PictureExtent extent = PictureHeaderSize(c.bytes);
    EXPECT_EQ(extent.width, c.width);
    EXPECT_EQ(extent.height, c.height);
    // In full, and at half the size as a screen of that size would ask for it.
    for (std::uint32_t divide : {1u, 2u}) {
      SCOPED_TRACE("1/" + std::to_string(divide));
      const Picture p = divide == 1 ? DecodePicture(c.bytes)
                                    : DecodePictureScaled(c.bytes, c.width / divide, c.height / divide);
      ASSERT_TRUE(p.ok()) << p.error;
      ASSERT_EQ(p.width, c.width / divide);
      ASSERT_EQ(p.height, c.height / divide);
      ASSERT_EQ(p.levels[0].pitch, p.width * 4);
      EXPECT_EQ(QuadrantColours(p), (std::array{c.tl, c.tr, c.bl, c.br}));
    }
  }
}

TEST(PhotoFormats, DamagedFilesGiveAnErrorLine) {
  if (!HaveTools()) GTEST_SKIP() << "ImageMagick or heif-enc missing";
  for (const Photo& photo : PlainPhotos()) {
    ASSERT_GT(photo.bytes.size(), 64u) << photo.name;
    const Bytes& whole = photo.bytes;
    Bytes garbage = whole;  // the first quarter kept, then noise
    std::uint32_t seed = 12345;
    for (std::size_t i = whole.size() / 4; i < garbage.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      garbage[i] = std::uint8_t(seed >> 16);
    }
    Bytes noise_header = whole;  // the format's first bytes kept, then noise: still sniffed the same
    for (std::size_t i = 16; i < noise_header.size(); ++i) noise_header[i] = std::uint8_t(i * 37);
    // Which damage must fail: a file cut inside its header always; cut after it, for the formats whose
    // libraries notice missing data (stb blackens the missing rows of BMP, GIF and TGA).
    const std::string name = photo.name;
    const bool half_must_fail = name != "BMP" && name != "GIF" && name != "TGA";
    struct Damage {
      const char* what;
      Bytes bytes;
      bool must_fail;
    };
    const Damage damages[] = {
        {"cut to 12 bytes", Bytes(whole.begin(), whole.begin() + 12), true},
        {"cut to 40 bytes", Bytes(whole.begin(), whole.begin() + 40), name != "TGA" && name != "GIF"},
        {"cut in half", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)), half_must_fail},
        {"noise after the first quarter", garbage, false},
        {"noise after the first 16 bytes", noise_header, false},
    };
    for (const Damage& d : damages) {
      SCOPED_TRACE(name + ", " + d.what);
      const Picture full = DecodePicture(d.bytes);
      const Picture scaled = DecodePictureScaled(d.bytes, kWidth / 2, kHeight / 2);
      PictureHeaderSize(d.bytes);
      for (const Picture* p : {&full, &scaled}) {
        if (d.must_fail) {
          EXPECT_FALSE(p->ok());
        }
        if (!p->ok()) {
          EXPECT_FALSE(p->error.empty());
          EXPECT_EQ(OneLine(*p), "") << p->error;
        }
      }
    }
  }
}

// libjpeg decodes a file that ends inside its image data with the rest of the picture grey; it fails
// instead, in full and at a reduced size, baseline or progressive. The whole file decodes.
TEST(PhotoFormats, JpegCutInsideItsImageDataFails) {
  if (!HaveTools()) GTEST_SKIP() << "ImageMagick or heif-enc missing";
  const std::string detail = "convert -seed 7 -size 300x211 plasma:fractal";
  const Photo photos[] = {{"baseline", MadeBy(detail + " OUT", "detail.jpg")},
                          {"progressive", MadeBy(detail + " -interlace JPEG OUT", "detail-progressive.jpg")}};
  for (const Photo& photo : photos) {
    SCOPED_TRACE(photo.name);
    const Bytes& whole = photo.bytes;
    const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 3 / 5));
    const Bytes start_of_scan = {0xFF, 0xDA};
    ASSERT_LT(std::search(whole.begin(), whole.end(), start_of_scan.begin(), start_of_scan.end()) - whole.begin(),
              std::ptrdiff_t(cut.size()))
        << "the cut is inside the image data";
    EXPECT_TRUE(DecodePicture(whole).ok());
    EXPECT_TRUE(DecodePictureScaled(whole, 150, 105).ok());
    for (const Picture& p : {DecodePicture(cut), DecodePictureScaled(cut, 150, 105), DecodePictureScaled(cut, 300, 211)}) {
      EXPECT_FALSE(p.ok());
      EXPECT_EQ(OneLine(p), "") << p.error;
    }
  }
}

TEST(PhotoFormats, SizeBombsAreRefusedBeforeDecoding) {
  if (!HaveTools()) GTEST_SKIP() << "ImageMagick or heif-enc missing";
  auto patched = [](Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> values) {
    for (std::uint8_t v : values) bytes.at(at++) = v;
    return bytes;
  };
  auto find = [](const Bytes& bytes, const std::string& what) {
    const auto it = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
    return static_cast<std::size_t>(it - bytes.begin());
  };
  // A TIFF written uncompressed with the first directory at offset 8: its width entry is the first.
  const Bytes tiff = MadeBy(QuadrantsCommand(kWidth, kHeight, "-compress None"), "bomb.tif");
  const Bytes webp = MadeBy("convert " + PutFile("exif6b.jpg", JpegWithOrientation(6)) + " OUT", "bomb.webp");
  const Bytes heic = MadeBy(QuadrantsCommand(kWidth, kHeight), "bomb.heic");
  ASSERT_EQ(SniffPicture(webp), PictureFile::WebP);
  ASSERT_EQ(std::string(webp.begin() + 12, webp.begin() + 16), "VP8X");
  const std::size_t ispe = find(heic, "ispe");
  ASSERT_LT(ispe, heic.size());
  // The TIFF's IFD: find the width tag (0x0100, SHORT or LONG) by walking from the offset in the header.
  const std::size_t ifd = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | std::size_t(tiff[7]) << 24;
  ASSERT_EQ(tiff.at(ifd + 2), 0x00);
  ASSERT_EQ(tiff.at(ifd + 3), 0x01);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      // Width 65535 × 32 and a LONG 40000 × 32, past the largest side.
      {"TIFF 65535 wide", patched(tiff, ifd + 4, {3, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0})},
      {"TIFF 40000 wide", patched(tiff, ifd + 4, {4, 0, 1, 0, 0, 0, 0x40, 0x9C, 0, 0})},
      // The VP8X canvas is 24-bit width − 1 and height − 1 at 24 and 27: 16384 × 16384 is 256 M pixels.
      {"WebP canvas 16384 x 16384", patched(webp, 24, {0xFF, 0x3F, 0, 0xFF, 0x3F, 0})},
      {"WebP canvas 16777216 wide", patched(webp, 24, {0xFF, 0xFF, 0xFF})},
      // ispe: version and flags, then 32-bit big-endian width and height.
      {"HEIC 2^31 wide", patched(heic, ispe + 8, {0x7F, 0xFF, 0xFF, 0xFF})},
      {"HEIC 20000 x 20000", patched(heic, ispe + 8, {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture full = DecodePicture(c.bytes);
    const Picture scaled = DecodePictureScaled(c.bytes, 64, 64);
    EXPECT_FALSE(full.ok());
    EXPECT_FALSE(scaled.ok());
    EXPECT_FALSE(full.error.empty());
    EXPECT_EQ(OneLine(full), "") << full.error;
    const PictureExtent extent = PictureHeaderSize(c.bytes);
    EXPECT_EQ(extent.width * extent.height, 0u);
  }
}

TEST(PhotoFormats, LosslessFilesMatchTheirPngPixelForPixel) {
  // A picture of fine detail, saved as PNG and from it in the lossless layouts of the other formats:
  // strips of odd heights and tiles (the TIFF reader works in bands of them), a WebP large enough to be
  // fed to its decoder in several slices. Each must decode to the PNG's bytes, paced or not, and with
  // alpha keep colour apart from it (libtiff gives it premultiplied).
  if (!HaveTools()) GTEST_SKIP() << "ImageMagick or heif-enc missing";
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "with alpha" : "opaque");
    const std::string look = alpha ? " -alpha set -channel A -fx 'i/w' +channel" : "";
    const std::string png = alpha ? "detail-a.png" : "detail.png";
    const Bytes reference = MadeBy("convert -seed 7 -size 300x211 plasma:fractal" + look + " -depth 8 OUT", png);
    const std::string from = PutFile("from-" + png, reference);
    const Picture expected = DecodePicture(reference);
    ASSERT_TRUE(expected.ok()) << expected.error;
    const Photo photos[] = {
        {"TIFF, strips of 7 rows, LZW",
         MadeBy("convert " + from + " -compress LZW -define tiff:rows-per-strip=7 OUT", png + "-strips.tif")},
        {"TIFF, tiles of 64, deflate",
         MadeBy("convert " + from + " -compress Zip -define tiff:tile-geometry=64x64 OUT", png + "-tiles.tif")},
        {"WebP lossless",
         MadeBy("convert " + from + " -define webp:lossless=true -define webp:exact=true OUT", png + ".webp")},
    };
    for (const Photo& photo : photos) {
      SCOPED_TRACE(photo.name);
      DecodePace pace(std::chrono::microseconds(0), std::chrono::microseconds(0), nullptr);
      const Picture plain = DecodePicture(photo.bytes);
      const Picture paced = DecodePictureScaled(photo.bytes, expected.width, expected.height, &pace);
      for (const Picture* p : {&plain, &paced}) {
        ASSERT_TRUE(p->ok()) << p->error;
        EXPECT_EQ(p->format, expected.format);
        ASSERT_EQ(p->width, expected.width);
        ASSERT_EQ(p->height, expected.height);
        EXPECT_EQ(Mismatches(*p, expected), 0u);
      }
    }
  }
}
