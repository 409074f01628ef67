#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "resources/program_resources.h"

TEST(ProgramResources, CarriesTheFilesByteForByte) {
  const auto picture = FindProgramResource("DDS", 120);
  std::ifstream file(CONFIG_PICTURE, std::ios::binary);
  const std::vector<std::uint8_t> expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(std::vector<std::uint8_t>(picture.begin(), picture.end()), expected);
  EXPECT_TRUE(FindProgramResource("DDS", 121).empty());
  EXPECT_TRUE(FindProgramResource("PNG", 120).empty());
}
