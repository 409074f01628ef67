// The scene generator gives the C library's 15-bit sequence, from state 1 at start.
#include <gtest/gtest.h>

#include <vector>

#include "platform/random/random.h"

namespace {

TEST(SceneRandTest, FromStateOneGivesTheCLibrarySequence) {
  // No argument here, so the ten values below also pin the default starting state.
  ResetSceneRand();
  std::vector<int> values;
  for (int i = 0; i < 10; ++i) values.push_back(SceneRand());
  EXPECT_EQ(values, (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}));
}

TEST(SceneRandTest, StaysInFifteenBitsAndResetRepeatsTheSequence) {
  ResetSceneRand(12345);
  std::vector<int> first;
  for (int i = 0; i < 5000; ++i) {
    const int value = SceneRand();
    // ASSERT stops at the first bad value instead of reporting up to 5000 of them.
    ASSERT_GE(value, 0);
    ASSERT_LE(value, kSceneRandMax);
    first.push_back(value);
  }
  // Without this second reset the loop would compare against the 5001st value onwards.
  ResetSceneRand(12345);
  for (int expected : first) ASSERT_EQ(SceneRand(), expected);
}

}  // namespace
