// The allocator as the player sets it up: a picture-sized block is mapped on its own and handed back
// whole when freed, the next one too (glibc's default would take the next from the heap, where pictures
// of different sizes leave holes), and small blocks stay in the heap.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "platform/image/picture_memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define TESSALOOM_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSALOOM_OWN_ALLOCATOR 1
#endif
#endif

namespace {

// Bytes in blocks mapped on their own.
std::size_t MappedBytes() { return mallinfo2().hblkhd; }

// Allocates and fills `bytes` (so that nothing can leave the block out), then gives it back.
void* Filled(std::size_t bytes) {
  void* block = std::malloc(bytes);
  if (block != nullptr) std::memset(block, 0x5A, bytes);
  return block;
}

}  // namespace

TEST(PictureMemory, PictureSizedBlocksAreMappedOnTheirOwnEveryTimeAndSmallOnesAreNot) {
#ifdef TESSALOOM_OWN_ALLOCATOR
  GTEST_SKIP() << "the sanitizer's allocator is not glibc's";
#endif
  SetUpPictureMemory();
  constexpr std::size_t kPicture = std::size_t{16} << 20;  // a 2048 x 2048 picture
  for (int round = 0; round < 2; ++round) {
    const std::size_t before = MappedBytes();
    void* picture = Filled(kPicture);
    ASSERT_NE(picture, nullptr);
    EXPECT_GE(MappedBytes(), before + kPicture) << "round " << round;
    std::free(picture);
    EXPECT_EQ(MappedBytes(), before) << "round " << round;
  }
  const std::size_t before = MappedBytes();
  void* row = Filled(64 * 1024);  // a decoder's row buffer
  EXPECT_EQ(MappedBytes(), before);
  std::free(row);
}
