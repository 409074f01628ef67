// The library blocks of a packed player: read back in place, and a damaged or overlong block read as
// none rather than past the bytes it was given.
#include "resources/carried_libraries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The characters are copied without a terminating zero, so the byte counts below are plain text
// lengths.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Appends two blocks to a six-byte player. A block's sizes and magic sit at its end, so reading
// works back from the end of the file: the block added last comes out first, and start finishes at
// 6, the length of "PLAYER".
TEST(CarriedLibraries, BlocksReadBackLastFirstAndSayWhereThePlayerEnds) {
  std::vector<std::uint8_t> file = Bytes("PLAYER");
  for (const auto& [name, content] : {std::pair{"common_res.dll", "first library"}, std::pair{"other.dll", "second"}}) {
    const std::vector<std::uint8_t> block = CarriedLibraryBlock(name, Bytes(content));
    file.insert(file.end(), block.begin(), block.end());
  }
  std::size_t start = 0;
  const std::vector<CarriedLibrary> found = ReadCarriedLibraries(file, &start);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "other.dll");
  EXPECT_EQ(std::string(found[0].bytes.begin(), found[0].bytes.end()), "second");
  EXPECT_EQ(found[1].name, "common_res.dll");
  EXPECT_EQ(std::string(found[1].bytes.begin(), found[1].bytes.end()), "first library");
  EXPECT_EQ(start, 6u);
}

TEST(CarriedLibraries, DamagedOrOverlongBlocksAreNotUsed) {
  const std::vector<std::uint8_t> good = CarriedLibraryBlock("common_res.dll", Bytes("library bytes"));
  struct Case {
    const char* what;
    // Offsets written as good.size() minus a number count back from the block's end: the name's
    // size begins 24 bytes before it and the library's size 20.
    std::size_t at;  // byte changed, from the block's start
    std::uint8_t value;
  };
  const Case cases[] = {
      {"a library byte", 3, 'X'},
      {"the size, larger than the file", good.size() - 20 + 7, 0x7F},
      {"the name's size, larger than the file", good.size() - 24 + 3, 0x7F},
      {"the name's size, 0", good.size() - 24, 0},
      {"the magic", good.size() - 1, '?'},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> file = Bytes("PLAYER");
    std::vector<std::uint8_t> block = good;
    block[c.at] = c.value;
    // The name's size takes four bytes, so all of them are cleared to make it 0.
    if (std::string(c.what) == "the name's size, 0") block[c.at + 1] = block[c.at + 2] = block[c.at + 3] = 0;
    file.insert(file.end(), block.begin(), block.end());
    std::size_t start = 0;
    EXPECT_TRUE(ReadCarriedLibraries(file, &start).empty()) << c.what;
    // With no usable block the whole file counts as the player, so start must move from 0 to the
    // file's size.
    EXPECT_EQ(start, file.size()) << c.what;
  }
}

}  // namespace
