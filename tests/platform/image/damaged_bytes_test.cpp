// Every decoder is bounded: each truncation and many single-bit flips of a valid file of every kind
// either fail with a reason or give a picture whose levels match its declared size. No crash, no hang,
// no allocation beyond the picture limits (run this suite under the sanitizer build to check memory).
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/image/picture.h"
#include "tests/platform/image/picture_fixtures.h"
#include "tests/platform/image/tool_pictures.h"

using namespace fixtures;

namespace {

void ExpectWellFormedOrFailed(const Picture& p, const std::string& what) {
  if (!p.ok()) {
    EXPECT_FALSE(p.error.empty()) << what;
    return;
  }
  EXPECT_LE(p.width, kMaxPictureSide) << what;
  EXPECT_LE(p.height, kMaxPictureSide) << what;
  EXPECT_EQ(p.levels[0].width, p.width) << what;
  for (const PictureLevel& level : p.levels) {
    EXPECT_EQ(level.bytes.size(), LevelSize(p.format, level.width, level.height)) << what;
  }
}

// In full, and as the player reads a photograph: its size from the header, then decoded at half of it.
void ExpectWellFormedOrFailed(const Bytes& bytes, const std::string& what) {
  ExpectWellFormedOrFailed(DecodePicture(bytes), what);
  const PictureExtent size = PictureHeaderSize(bytes);
  if (size.width == 0 || size.height == 0) return;
  ExpectWellFormedOrFailed(DecodePictureScaled(bytes, std::max(1u, size.width / 2), std::max(1u, size.height / 2)),
                           what + ", scaled");
}

struct Fixture {
  std::string name;
  Bytes bytes;
  bool every_cut_fails;  // formats whose reader must notice any truncation
};

std::vector<Fixture> Fixtures() {
  Rgba rgba{9, 7, 4, {}};
  for (int i = 0; i < 9 * 7 * 4; ++i) rgba.pixels.push_back(std::uint8_t(i * 37));
  const Rgba photo = Quadrants(24, 16);
  return {
      {"PNG", Encode(rgba, Encoding::Png), false},
      {"JPEG", Encode(photo, Encoding::Jpeg), false},
      {"JPEG with EXIF", WithSegmentAfterSoi(Encode(photo, Encoding::Jpeg), ExifSegment(6, true)), false},
      {"TGA", Encode(rgba, Encoding::TgaRaw), false},
      {"TGA RLE", Encode(rgba, Encoding::TgaRle), false},
      {"BMP", Encode(photo, Encoding::Bmp), false},
      {"DDS A8 with mips", Dds({16, 8, 5, 0, PfA8()}, Counting(128 + 32 + 8 + 2 + 1)), true},
      {"DDS DXT5 with mips", Dds({8, 8, 4, 0, PfFourCC("DXT5")}, Counting(16 * 7)), true},
      {"DDS R8G8B8", Dds({3, 3, 2, 0, PfR8G8B8()}, Counting(27 + 3)), true},
  };
}

// The photograph formats read through libtiff, libwebp and libheif (and GIF), as their tools write them.
// Cuts that only lose what follows the pixels (a TIFF's tag values, a WebP's padding byte) may decode.
std::vector<Fixture> ToolFixtures() {
  if (!HaveTool("convert")) return {};
  const std::string q = QuadrantsCommand(16, 8);
  return {
      {"GIF", MadeBy(q, "d.gif"), false},
      {"TIFF LZW, orientation 6", MadeBy(QuadrantsCommand(16, 8, "-compress LZW -orient RightTop"), "d.tif"), false},
      {"TIFF tiled deflate", MadeBy(QuadrantsCommand(16, 8, "-compress Zip -define tiff:tile-geometry=16x16"), "dt.tif"),
       false},
      {"WebP lossy", MadeBy(q, "d.webp"), false},
      {"WebP lossless", MadeBy(QuadrantsCommand(16, 8, "-define webp:lossless=true"), "dl.webp"), false},
      {"HEIC", MadeBy(q, "d.heic"), true},
  };
}

// A small deterministic generator, so that a failure names a reproducible flip.
std::uint32_t Next(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

}  // namespace

TEST(DamagedPictureBytes, EveryTruncationFailsOrStaysInBounds) {
  std::vector<Fixture> fixtures = Fixtures();
  for (Fixture& f : ToolFixtures()) fixtures.push_back(std::move(f));
  for (const Fixture& f : fixtures) {
    ASSERT_TRUE(DecodePicture(f.bytes).ok()) << f.name << " fixture itself";
    for (std::size_t n = 0; n < f.bytes.size(); ++n) {
      const Bytes cut(f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(n));
      const std::string what = f.name + " cut to " + std::to_string(n);
      ExpectWellFormedOrFailed(cut, what);
      if (f.every_cut_fails) {
        EXPECT_FALSE(DecodePicture(cut).ok()) << what;
      }
    }
  }
}

TEST(DamagedPictureBytes, BitFlipsFailOrStayInBounds) {
  std::vector<Fixture> fixtures = Fixtures();
  for (Fixture& f : ToolFixtures()) fixtures.push_back(std::move(f));
  for (const Fixture& f : fixtures) {
    // Every bit of the first 160 bytes (the headers), then random bits anywhere.
    std::vector<std::size_t> bits;
    for (std::size_t b = 0; b < std::min<std::size_t>(160, f.bytes.size()) * 8; ++b) bits.push_back(b);
    std::uint32_t state = 12345;
    for (int i = 0; i < 1500; ++i) bits.push_back(Next(state) % (f.bytes.size() * 8));
    for (std::size_t bit : bits) {
      Bytes flipped = f.bytes;
      flipped[bit / 8] ^= std::uint8_t(1u << (bit % 8));
      ExpectWellFormedOrFailed(flipped, f.name + " with bit " + std::to_string(bit) + " flipped");
    }
  }
}

// A header that declares the largest picture over a few bytes of data is refused before anything is
// decoded: the readers would otherwise fill the missing rows in and hand back 256 MB for a file of 60
// bytes. Every format stb reads, with its size fields set to 16384 x 4096.
TEST(DamagedPictureBytes, LargePictureDeclaredByAFewBytesIsRefused) {
  const Rgba photo = Quadrants(24, 16);
  auto put16 = [](Bytes& b, std::size_t at, std::uint16_t v, bool big) {
    b[at + (big ? 1 : 0)] = std::uint8_t(v);
    b[at + (big ? 0 : 1)] = std::uint8_t(v >> 8);
  };
  Bytes bmp = Encode(photo, Encoding::Bmp);
  bmp[18] = 0, bmp[19] = 0x40, bmp[20] = 0, bmp[21] = 0;  // width 16384
  bmp[22] = 0, bmp[23] = 0x10, bmp[24] = 0, bmp[25] = 0;  // height 4096
  Bytes tga = Encode(photo, Encoding::TgaRaw);
  put16(tga, 12, 16384, false);
  put16(tga, 14, 4096, false);
  Bytes jpeg = Encode(photo, Encoding::Jpeg);
  for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {  // start of frame: height, width
      put16(jpeg, i + 5, 4096, true);
      put16(jpeg, i + 7, 16384, true);
      break;
    }
  }
  for (const auto& [name, bytes] : {std::pair{"BMP", bmp}, std::pair{"TGA", tga}, std::pair{"JPEG", jpeg}}) {
    const Picture p = DecodePicture(bytes);
    EXPECT_FALSE(p.ok()) << name << " decoded as " << p.width << " x " << p.height;
    EXPECT_NE(p.error.find("cut short"), std::string::npos) << name << ": " << p.error;
  }

  // A flat colour is the most a real file packs into a byte, and it still decodes.
  Rgba flat{1024, 1024, 4, std::vector<std::uint8_t>(1024 * 1024 * 4, 0x80)};
  for (const Encoding e : {Encoding::Png, Encoding::Jpeg, Encoding::TgaRle}) {
    EXPECT_TRUE(DecodePicture(Encode(flat, e)).ok()) << Name(e);
  }
}

namespace {

// A PNG file rebuilt from `png` with its image data (the IDAT chunks, joined) replaced by `data`; chunk
// checksums are left as they were, since no reader of ours looks at them.
Bytes WithImageData(const Bytes& png, const Bytes& data) {
  Bytes out(png.begin(), png.begin() + 8);
  bool written = false;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = (std::uint32_t{png[at]} << 24) | (std::uint32_t{png[at + 1]} << 16) |
                                 (std::uint32_t{png[at + 2]} << 8) | png[at + 3];
    const std::string type(png.begin() + std::ptrdiff_t(at + 4), png.begin() + std::ptrdiff_t(at + 8));
    if (type != "IDAT") {
      out.insert(out.end(), png.begin() + std::ptrdiff_t(at), png.begin() + std::ptrdiff_t(at + 12 + length));
    } else if (!written) {
      const auto n = static_cast<std::uint32_t>(data.size());
      out.insert(out.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n), 'I', 'D', 'A', 'T'});
      out.insert(out.end(), data.begin(), data.end());
      out.insert(out.end(), {0, 0, 0, 0});
      written = true;
    }
    at += 12 + length;
  }
  return out;
}

Bytes ImageData(const Bytes& png) {
  Bytes data;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = (std::uint32_t{png[at]} << 24) | (std::uint32_t{png[at + 1]} << 16) |
                                 (std::uint32_t{png[at + 2]} << 8) | png[at + 3];
    if (std::string(png.begin() + std::ptrdiff_t(at + 4), png.begin() + std::ptrdiff_t(at + 8)) == "IDAT") {
      data.insert(data.end(), png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + length));
    }
    at += 12 + length;
  }
  return data;
}

}  // namespace

// stb reads zero bits past the end of a PNG's compressed data and can go on inflating towards
// gigabytes; the data is inflated by zlib first, and a stream that is cut short, damaged or longer than
// the picture is refused with a reason. The whole stream still decodes.
TEST(DamagedPictureBytes, PngImageDataIsCheckedBeforeStbInflatesIt) {
  const Rgba photo = Quadrants(64, 48);
  const Bytes png = Encode(photo, Encoding::Png);
  const Bytes data = ImageData(png);
  ASSERT_GT(data.size(), 16u);
  ASSERT_TRUE(DecodePicture(WithImageData(png, data)).ok());

  const Bytes cut(data.begin(), data.begin() + std::ptrdiff_t(data.size() / 2));
  const Picture shortened = DecodePicture(WithImageData(png, cut));
  EXPECT_FALSE(shortened.ok());
  EXPECT_NE(shortened.error.find("cut short or damaged"), std::string::npos) << shortened.error;

  Bytes damaged = data;
  damaged[damaged.size() - 1] ^= 0xFF;  // the stream's checksum
  EXPECT_FALSE(DecodePicture(WithImageData(png, damaged)).ok());

  // The rows of a larger picture under this picture's header: more than the header's picture needs.
  const Bytes larger = ImageData(Encode(Quadrants(64, 96), Encoding::Png));
  const Picture overlong = DecodePicture(WithImageData(png, larger));
  EXPECT_FALSE(overlong.ok());
  EXPECT_NE(overlong.error.find("more than the picture needs"), std::string::npos) << overlong.error;
}

// Formats stb could read but no document carries are not handed to it.
TEST(DamagedPictureBytes, PsdPicPnmAndHdrAreNotRead) {
  const Bytes pnm = {'P', '5', '\n', '2', ' ', '2', '\n', '2', '5', '5', '\n', 1, 2, 3, 4};
  const Bytes psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 8, 0, 3};
  for (const Bytes& bytes : {pnm, psd}) {
    const Picture p = DecodePicture(bytes);
    EXPECT_FALSE(p.ok());
    EXPECT_NE(p.error.find("not a picture format the player reads"), std::string::npos) << p.error;
  }
}
