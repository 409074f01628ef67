/*
 * Checks that resources linked into a program can be fetched by type and id, and that the same
 * bytes can be found by scanning an executable file for markers. The linked lookup is compared
 * with the picture file on disk, and then serves as the reference for a scan of the running test
 * program. Hand-built markers cover the cases a real executable would not show: a size past the
 * end, another id and a header cut short.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "resources/program_resources.h"
#include "resources/resource_scan.h"

TEST(ProgramResources, CarriesTheFilesByteForByte) {
  const auto picture = FindProgramResource("DDS", 120);
  std::ifstream file(CONFIG_PICTURE, std::ios::binary);
  const std::vector<std::uint8_t> expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Without this, a picture file that could not be opened would read as empty and match a missing
  // resource.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(std::vector<std::uint8_t>(picture.begin(), picture.end()), expected);
  EXPECT_TRUE(FindProgramResource("DDS", 121).empty());
  EXPECT_TRUE(FindProgramResource("PNG", 120).empty());
}

namespace {

// A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A marker as embed_resources.cmake writes it, followed by `payload`.
std::vector<std::uint8_t> Marked(std::string_view type, std::uint32_t id, std::uint64_t size,
                                 const std::vector<std::uint8_t>& payload) {
  // The header takes 48 bytes: magic at 0, type at 16, id at 32 and size at 40, with zeros in the
  // gaps. The size is passed separately from the payload so that a test can make it false. A type
  // longer than 16 bytes would run into the id.
  std::vector<std::uint8_t> out(48 + payload.size(), 0);
  std::memcpy(out.data(), "TESSALOOM-RSRC1", 15);
  std::memcpy(out.data() + 16, type.data(), type.size());
  // Lowest byte first: id 107 is stored as 6B 00 00 00.
  for (int i = 0; i < 4; ++i) out[32 + i] = static_cast<std::uint8_t>(id >> (8 * i));
  for (int i = 0; i < 8; ++i) out[40 + i] = static_cast<std::uint8_t>(size >> (8 * i));
  std::copy(payload.begin(), payload.end(), out.begin() + 48);
  return out;
}

}  // namespace

// The executable file itself carries its resources where a scan finds them, byte for byte.
TEST(ResourceScan, FindsAResourceInTheExecutableFile) {
  const std::vector<std::uint8_t> self = ReadFile("/proc/self/exe");
  const auto found = ScanForResource(self, "DDS", 120);
  ASSERT_TRUE(found);
  const auto linked = FindProgramResource("DDS", 120);
  // Given both ends of both ranges, std::equal also fails when the lengths differ.
  EXPECT_TRUE(std::equal(found->bytes.begin(), found->bytes.end(), linked.begin(), linked.end()));
  EXPECT_FALSE(ScanForResource(self, "DDS", 121));
  EXPECT_FALSE(ScanForResource(self, "PNG", 120));
}

TEST(ResourceScan, PassesOverMarkersThatDoNotFit) {
  std::vector<std::uint8_t> file = {1, 2, 3};
  // Claims 1000 bytes where only 103 follow its header in the joined file. The scan has to go on
  // to the later markers instead of stopping here.
  const std::vector<std::uint8_t> runsPastTheEnd = Marked("DDS", 107, 1000, {9, 9});
  const std::vector<std::uint8_t> otherId = Marked("DDS", 108, 2, {7, 7});
  const std::vector<std::uint8_t> good = Marked("DDS", 107, 3, {4, 5, 6});
  for (const auto* part : {&runsPastTheEnd, &otherId, &good}) file.insert(file.end(), part->begin(), part->end());
  const auto found = ScanForResource(file, "DDS", 107);
  ASSERT_TRUE(found);
  EXPECT_EQ(std::vector<std::uint8_t>(found->bytes.begin(), found->bytes.end()), (std::vector<std::uint8_t>{4, 5, 6}));
  // The parts take 3 + 50 + 50 + 51 = 154 bytes, so the good payload starts at 151.
  EXPECT_EQ(found->offset, file.size() - 3);
  // 40 bytes hold the magic, type and id but end just before the size.
  const std::vector<std::uint8_t> cut(good.begin(), good.begin() + 40);  // a marker cut short
  EXPECT_FALSE(ScanForResource(cut, "DDS", 107));
}
