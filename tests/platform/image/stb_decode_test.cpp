// JPEG, PNG, TGA and BMP bytes decode to top-row-first pixels in Direct3D's B, G, R, A byte order.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/image/picture.h"
#include "tests/platform/image/picture_fixtures.h"

using namespace fixtures;

namespace {

// A 5 × 3 picture in which every pixel differs (odd width: BMP rows need padding).
Rgba Distinct(int channels) {
  Rgba image{5, 3, channels, {}};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Red alone identifies the column (10 to 170) and green the row (20 to 140), so a flipped,
      // mirrored or shifted decode cannot match. No value wraps: blue ends at 200 - 30 * 4 = 80.
      image.pixels.push_back(std::uint8_t(40 * x + 10));
      image.pixels.push_back(std::uint8_t(60 * y + 20));
      image.pixels.push_back(std::uint8_t(200 - 30 * x));
      // Alpha runs from 255 at the first pixel down to 255 - 100 - 4 = 151 at the last, so a
      // decoder that fills in opaque alpha is caught.
      if (channels == 4) image.pixels.push_back(std::uint8_t(255 - 50 * y - x));
    }
  }
  return image;
}

}  // namespace

TEST(StbDecode, LosslessFormatsGiveTheExactPixelsTopRowFirst) {
  struct Case {
    Encoding encoding;
    int channels;
    PictureFormat format;
  };
  const Case cases[] = {
      {Encoding::Png, 3, PictureFormat::X8R8G8B8},    {Encoding::Png, 4, PictureFormat::A8R8G8B8},
      {Encoding::TgaRaw, 3, PictureFormat::X8R8G8B8}, {Encoding::TgaRaw, 4, PictureFormat::A8R8G8B8},
      {Encoding::TgaRle, 4, PictureFormat::A8R8G8B8}, {Encoding::Bmp, 3, PictureFormat::X8R8G8B8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.encoding)) + " with " + std::to_string(c.channels) + " channels");
    const Rgba source = Distinct(c.channels);
    const Picture picture = DecodePicture(Encode(source, c.encoding));
    ASSERT_TRUE(picture.ok()) << picture.error;
    EXPECT_EQ(picture.width, 5u);
    EXPECT_EQ(picture.height, 3u);
    EXPECT_EQ(picture.format, c.format);
    // Fatal, because levels[0] is read next; a failed ASSERT also ends the whole test, leaving the
    // later cases unrun.
    ASSERT_EQ(picture.levels.size(), 1u);
    const PictureLevel& level = picture.levels[0];
    // Decoded rows are packed at four bytes a pixel whatever the file held: 5 * 4 = 20, and three
    // rows make 60.
    EXPECT_EQ(level.pitch, 20u);
    ASSERT_EQ(level.bytes.size(), 60u);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        // The source steps by its own channel count and the output always by four: pixel (2, 1) of
        // a three-channel source starts at byte 21, its decoded texel at byte 28.
        const std::uint8_t* in = &source.pixels[std::size_t((y * 5 + x) * c.channels)];
        const std::uint8_t* out = &level.bytes[std::size_t(y * 20 + x * 4)];
        const std::uint8_t alpha = c.channels == 4 ? in[3] : 255;
        // Source pixels are R, G, B, so the outer two swap: 50, 140, 170 at (1, 2) must come out
        // as 170, 140, 50.
        EXPECT_EQ(out[0], in[2]) << "blue at " << x << "," << y;
        EXPECT_EQ(out[1], in[1]) << "green at " << x << "," << y;
        EXPECT_EQ(out[2], in[0]) << "red at " << x << "," << y;
        EXPECT_EQ(out[3], alpha) << "alpha at " << x << "," << y;
      }
    }
  }
}

TEST(StbDecode, JpegPhotoKeepsItsColoursWithinCompressionError) {
  // Quadrants of 16 × 8 line up with JPEG's 8 × 8 blocks, so their centres come back nearly exact.
  const Picture picture = DecodePicture(Encode(Quadrants(32, 16), Encoding::Jpeg));
  ASSERT_TRUE(picture.ok()) << picture.error;
  EXPECT_EQ(picture.format, PictureFormat::X8R8G8B8);
  ASSERT_EQ(picture.width, 32u);
  ASSERT_EQ(picture.height, 16u);
  // 128 is the row pitch, 32 pixels of four bytes. The pointer reaches into `picture` and is good
  // only while that lives.
  auto bgra = [&](int x, int y) { return &picture.levels[0].bytes[std::size_t(y * 128 + x * 4)]; };
  const std::uint8_t* red = bgra(8, 4);  // the top left quadrant
  EXPECT_LT(red[0], 30);
  EXPECT_LT(red[1], 30);
  EXPECT_GT(red[2], 225);
  EXPECT_EQ(red[3], 255);
  const std::uint8_t* blue = bgra(8, 12);  // the bottom left quadrant
  EXPECT_GT(blue[0], 225);
  EXPECT_LT(blue[2], 30);
}

TEST(StbDecode, TheHeaderGivesTheDecodedSizeBeforeDecoding) {
  for (const Encoding encoding : {Encoding::Png, Encoding::TgaRle, Encoding::Bmp, Encoding::Jpeg}) {
    SCOPED_TRACE(Name(encoding));
    const Bytes bytes = Encode(Distinct(encoding == Encoding::TgaRle ? 4 : 3), encoding);
    const Picture picture = DecodePicture(bytes);
    // Checked first so that a failed decode, whose width is 0, cannot agree with a header size of
    // 0.
    ASSERT_TRUE(picture.ok()) << picture.error;
    const PictureExtent extent = PictureHeaderSize(bytes);
    EXPECT_EQ(extent.width, picture.width);
    EXPECT_EQ(extent.height, picture.height);
  }
  Bytes huge = Encode(Distinct(3), Encoding::Png);
  // PNG stores the width big-endian in bytes 16 to 19; the upper two are already zero for a width
  // of 5, and 0x4E20 is 20000.
  huge[18] = 0x4E, huge[19] = 0x20;  // 20000 wide: out of range, as DecodePicture refuses it
  for (const Bytes& bytes : {Bytes{}, Bytes{'h', 'e', 'l', 'l', 'o'}, huge}) EXPECT_EQ(PictureHeaderSize(bytes).width, 0u);
}

TEST(StbDecode, BytesThatAreNoPictureFailWithAReason) {
  // The last case is a bare PNG signature with no header chunk after it.
  const Bytes cases[] = {{}, {'h', 'e', 'l', 'l', 'o'}, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}};
  for (const Bytes& bytes : cases) {
    const Picture picture = DecodePicture(bytes);
    EXPECT_FALSE(picture.ok());
    EXPECT_FALSE(picture.error.empty());
    EXPECT_EQ(picture.width, 0u);
  }
}

TEST(StbDecode, AHeaderClaimingAHugePictureIsRefusedBeforeDecoding) {
  // PNG headers whose IHDR sizes stb itself would still try: one side past 16384, and 16000 × 8000
  // (128 M pixels, 512 MB as A8R8G8B8). Both are refused from the header, before any allocation.
  struct Case {
    std::uint16_t width, height;
  };
  // Each case trips one limit alone: 20000 × 10 is only 200,000 pixels, while 16000 and 8000 both
  // lie under 16384.
  for (const Case& c : {Case{20000, 10}, Case{16000, 8000}}) {
    Bytes png = Encode(Distinct(3), Encoding::Png);
    png[18] = std::uint8_t(c.width >> 8), png[19] = std::uint8_t(c.width);
    png[22] = std::uint8_t(c.height >> 8), png[23] = std::uint8_t(c.height);
    const Picture picture = DecodePicture(png);
    EXPECT_FALSE(picture.ok());
    // The pixel data is still that of a 5 × 3 picture, so failure alone would prove little; the
    // message shows that the size was the reason.
    EXPECT_NE(picture.error.find("out of range"), std::string::npos) << picture.error;
  }
}
