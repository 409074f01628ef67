// DDS files written by hand: every supported pixel format, mip chains, and the refusals.
#include <gtest/gtest.h>

#include "platform/image/dds_reader.h"
#include "platform/image/picture.h"
#include "tests/platform/image/picture_fixtures.h"

using namespace fixtures;

// Checks the DDS reader by building files in memory from a handful of header fields and a known
// payload, then comparing the resulting picture with that payload. The size arithmetic is pinned
// to literal numbers first, because a later test uses the same functions to judge decoded levels.
// Files go in either through the general picture decoder or straight to the DDS reader, and a
// refusal must carry an error text that says why. The tests share no state, so they can run in any
// order.
TEST(DdsReader, LevelArithmetic) {
  struct Case {
    PictureFormat format;
    std::uint32_t width, height;
    std::size_t pitch, size;
  };
  // Uncompressed rows are packed without padding: V8U8 at width 3 is 6 bytes, not rounded up to 8.
  // For DXT formats the pitch covers a row of 4 × 4 blocks, so the size is the pitch times the
  // block rows: DXT5 at 2 × 9 is 16 × 3 = 48.
  const Case cases[] = {
      {PictureFormat::A8, 512, 512, 512, 262144},  {PictureFormat::L8, 3, 2, 3, 6},
      {PictureFormat::V8U8, 3, 2, 6, 12},          {PictureFormat::V16U16, 3, 2, 12, 24},
      {PictureFormat::A8R8G8B8, 5, 1, 20, 20},     {PictureFormat::DXT1, 5, 3, 16, 16},  // 2 × 1 blocks
      {PictureFormat::DXT1, 1, 1, 8, 8},           {PictureFormat::DXT3, 8, 8, 32, 64},
      {PictureFormat::DXT5, 2, 9, 16, 48},                                                 // 1 × 3 blocks
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RowPitch(c.format, c.width), c.pitch) << PictureFormatName(c.format) << " " << c.width;
    EXPECT_EQ(LevelSize(c.format, c.width, c.height), c.size) << PictureFormatName(c.format) << " " << c.width;
  }
  // The longer side decides the count, halving and rounding down until it reaches 1: 640, 320,
  // 160, 80, 40, 20, 10, 5, 2, 1 makes 10 levels.
  EXPECT_EQ(FullMipCount(512, 512), 10u);
  EXPECT_EQ(FullMipCount(1, 1), 1u);
  EXPECT_EQ(FullMipCount(640, 480), 10u);
  EXPECT_EQ(FullMipCount(1, 300), 9u);
}

TEST(DdsReader, BrushMaskOf349653BytesHasTenA8Levels) {
  // 128 header bytes + 512² + 256² + … + 1² = 349,525 data bytes.
  const Bytes data = Counting(349525);
  const Bytes file = Dds({512, 512, 10, 0, PfA8()}, data);
  ASSERT_EQ(file.size(), 349653u);

  const Picture p = DecodePicture(file);
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_EQ(p.format, PictureFormat::A8);
  EXPECT_EQ(p.width, 512u);
  EXPECT_EQ(p.height, 512u);
  ASSERT_EQ(p.levels.size(), 10u);
  // Where the current level starts in the data. Levels lie largest first with no gaps, so level 1
  // starts at 262144 and level 2 at 327680.
  std::size_t offset = 0;
  for (std::uint32_t i = 0; i < 10; ++i) {
    const PictureLevel& level = p.levels[i];
    EXPECT_EQ(level.width, 512u >> i);
    EXPECT_EQ(level.height, 512u >> i);
    EXPECT_EQ(level.pitch, 512u >> i);
    // Stops the test on a wrong size, because the comparison below reads as many bytes of the data
    // as the level holds and could run past its end.
    ASSERT_EQ(level.bytes.size(), std::size_t{level.width} * level.height);
    EXPECT_TRUE(std::equal(level.bytes.begin(), level.bytes.end(), data.begin() + std::ptrdiff_t(offset))) << i;
    offset += level.bytes.size();
  }

  // One byte short of the last 1 × 1 level: the whole file is refused.
  const Picture cut = ReadDds(Bytes(file.begin(), file.end() - 1));
  EXPECT_FALSE(cut.ok());
  EXPECT_NE(cut.error.find("truncated"), std::string::npos) << cut.error;
}

TEST(DdsReader, FormatsKeptAsStored) {
  struct Case {
    const char* name;
    DdsPixelFormat pf;
    PictureFormat format;
    std::uint32_t width, height, levels;
    // Must be the exact sum over the levels, since the joined levels are compared with the whole
    // payload. DXT5 at 12 × 4 has 3 blocks, then 6 × 2 still needs 2.
    std::size_t data_size;  // all levels
  };
  const Case cases[] = {
      {"A8", PfA8(), PictureFormat::A8, 4, 2, 3, 8 + 2 + 1},
      {"A8 by number", PfD3dFormat(28), PictureFormat::A8, 4, 2, 1, 8},
      {"A8 marked as alpha pixels", {kPfAlphaPixels, 0, 8, 0, 0, 0, 0xFF}, PictureFormat::A8, 2, 2, 1, 4},
      {"L8", PfL8(), PictureFormat::L8, 4, 4, 3, 16 + 4 + 1},
      {"L8 by number", PfD3dFormat(50), PictureFormat::L8, 2, 2, 1, 4},
      {"V8U8", PfV8U8(), PictureFormat::V8U8, 4, 4, 2, 32 + 8},
      {"V8U8 by number", PfD3dFormat(60), PictureFormat::V8U8, 2, 1, 1, 4},
      {"V16U16", PfV16U16(), PictureFormat::V16U16, 2, 2, 2, 16 + 4},
      {"V16U16 by number", PfD3dFormat(64), PictureFormat::V16U16, 2, 2, 1, 16},
      // 8 × 8 has 4 levels: 2 × 2, 1 × 1, 1 × 1, 1 × 1 blocks.
      {"DXT1", PfFourCC("DXT1"), PictureFormat::DXT1, 8, 8, 4, 8 * (4 + 1 + 1 + 1)},
      {"DXT3", PfFourCC("DXT3"), PictureFormat::DXT3, 4, 4, 1, 16},
      {"DXT5", PfFourCC("DXT5"), PictureFormat::DXT5, 12, 4, 2, 16 * (3 + 2)},
      {"A8R8G8B8", PfA8R8G8B8(), PictureFormat::A8R8G8B8, 2, 2, 2, 16 + 4},
      {"no mip count means one level", PfA8(), PictureFormat::A8, 4, 4, 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes data = Counting(c.data_size, 3);
    const Picture p = ReadDds(Dds({c.width, c.height, c.levels, 0, c.pf}, data));
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.format, c.format);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    // A header count of 0 stands for a single level.
    EXPECT_EQ(p.levels.size(), std::max(1u, c.levels));
    Bytes joined;
    for (const PictureLevel& level : p.levels) {
      EXPECT_EQ(level.bytes.size(), LevelSize(c.format, level.width, level.height));
      EXPECT_EQ(level.pitch, RowPitch(c.format, level.width));
      joined.insert(joined.end(), level.bytes.begin(), level.bytes.end());
    }
    EXPECT_EQ(joined, data);
  }
}

TEST(DdsReader, OtherRgbLayoutsBecomeDirect3dByteOrder) {
  // One pixel with red 0x11, green 0x22, blue 0x33, alpha 0x44 in each stored layout; the picture
  // always holds B, G, R, A, with 0xFF where there is no alpha.
  struct Case {
    const char* name;
    DdsPixelFormat pf;
    Bytes stored;
    PictureFormat format;
    Bytes expected;
  };
  // The names list channels from the highest byte of a little-endian value down, so A8R8G8B8 is
  // already stored as B, G, R, A. A8B8G8R8 needs red and blue swapped, R8G8B8 grows from three
  // bytes to four, and the unused 0x00 of X8R8G8B8 must become 0xFF.
  const Case cases[] = {
      {"A8R8G8B8", PfA8R8G8B8(), {0x33, 0x22, 0x11, 0x44}, PictureFormat::A8R8G8B8, {0x33, 0x22, 0x11, 0x44}},
      {"A8R8G8B8 by number", PfD3dFormat(21), {0x33, 0x22, 0x11, 0x44}, PictureFormat::A8R8G8B8,
       {0x33, 0x22, 0x11, 0x44}},
      {"X8R8G8B8", PfX8R8G8B8(), {0x33, 0x22, 0x11, 0x00}, PictureFormat::X8R8G8B8, {0x33, 0x22, 0x11, 0xFF}},
      {"X8R8G8B8 by number", PfD3dFormat(22), {0x33, 0x22, 0x11, 0x00}, PictureFormat::X8R8G8B8,
       {0x33, 0x22, 0x11, 0xFF}},
      {"A8B8G8R8", PfA8B8G8R8(), {0x11, 0x22, 0x33, 0x44}, PictureFormat::A8R8G8B8, {0x33, 0x22, 0x11, 0x44}},
      {"R8G8B8", PfR8G8B8(), {0x33, 0x22, 0x11}, PictureFormat::X8R8G8B8, {0x33, 0x22, 0x11, 0xFF}},
  };
  for (const Case& c : cases) {
    const Picture p = ReadDds(Dds({1, 1, 1, 0, c.pf}, c.stored));
    ASSERT_TRUE(p.ok()) << c.name << ": " << p.error;
    EXPECT_EQ(p.format, c.format) << c.name;
    EXPECT_EQ(p.levels[0].bytes, c.expected) << c.name;
  }
}

TEST(DdsReader, UnsupportedOrDamagedHeadersFailWithAReason) {
  const Bytes pixels = Counting(64);
  // Changes one byte of an otherwise valid file, so a refusal can only come from that byte.
  // Offsets count from the start of the file, including the four magic bytes.
  auto patched = [&](std::size_t at, std::uint8_t value) {
    Bytes file = Dds({4, 4, 1, 0, PfA8()}, pixels);
    file[at] = value;
    return file;
  };
  struct Case {
    const char* name;
    Bytes file;
    // Only a part of the error text, but enough to show that the file was refused for the intended
    // reason and not an earlier one.
    const char* reason;
  };
  // The 64 payload bytes are more than a 4 × 4 picture needs even at 16 bits, so those cases
  // cannot fail for lack of data. The last two are one byte short: 8 × 8 needs 64 bytes as A8 and
  // 4 × 8 = 32 as DXT1.
  const Case cases[] = {
      {"shorter than a header", Bytes{'D', 'D', 'S', ' ', 124, 0}, "header truncated"},
      {"header size", patched(4, 100), "header damaged"},
      {"pixel-format size", patched(76, 24), "header damaged"},
      {"zero width", Dds({0, 4, 1, 0, PfA8()}, pixels), "out of range"},
      {"width past the limit", Dds({20000, 1, 1, 0, PfA8()}, pixels), "out of range"},
      {"more levels than 4 × 4 has", Dds({4, 4, 4, 0, PfA8()}, pixels), "levels"},
      {"cube map", Dds({4, 4, 1, 0x200 | 0xFC00, PfA8()}, pixels), "cube"},
      {"DX10 header", Dds({4, 4, 1, 0, PfFourCC("DX10")}, pixels), "DX10"},
      {"DXT2", Dds({4, 4, 1, 0, PfFourCC("DXT2")}, pixels), "DXT2"},
      {"R5G6B5", Dds({4, 4, 1, 0, {kPfRgb, 0, 16, 0xF800, 0x07E0, 0x001F, 0}}, pixels), "16 bits"},
      {"A8L8", Dds({4, 4, 1, 0, {kPfLuminance | kPfAlphaPixels, 0, 16, 0xFF, 0, 0, 0xFF00}}, pixels), "luminance"},
      {"no format flags", Dds({4, 4, 1, 0, {}}, pixels), "not recognised"},
      {"data cut short", Dds({8, 8, 1, 0, PfA8()}, Counting(63)), "truncated"},
      {"DXT1 data cut short", Dds({8, 8, 1, 0, PfFourCC("DXT1")}, Counting(31)), "truncated"},
  };
  for (const Case& c : cases) {
    const Picture p = DecodePicture(c.file);
    EXPECT_FALSE(p.ok()) << c.name;
    EXPECT_NE(p.error.find(c.reason), std::string::npos) << c.name << ": " << p.error;
  }
  // Turns the magic into "DDSX" and calls the reader directly, to test its own check of the magic;
  // here the whole message must match.
  EXPECT_EQ(ReadDds(patched(3, 'X')).error, "not a DDS file");
}
