// Pictures decoded on worker threads: each comes out whole under its own index, whatever order they are
// taken in, a failed one carries its error, and a queue dropped with pictures still untaken stops cleanly.
#include <gtest/gtest.h>

#include "document/picture_decode_queue.h"
#include "tests/platform/image/picture_fixtures.h"

namespace {

fixtures::Bytes Solid(int width, int height, std::uint8_t red) {
  fixtures::Rgba image{width, height, 3, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 3)};
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) image.pixels[i] = red;
  return fixtures::Encode(image, fixtures::Encoding::Png);
}

}  // namespace

TEST(PictureDecodeQueue, EveryPictureComesOutUnderItsOwnIndexInAnyOrder) {
  std::vector<fixtures::Bytes> files;
  for (int i = 0; i < 9; ++i) files.push_back(Solid(8 + i, 4, static_cast<std::uint8_t>(20 * i)));
  files[4] = {1, 2, 3};  // not a picture
  std::vector<std::span<const std::uint8_t>> inputs(files.begin(), files.end());
  PictureDecodeQueue queue(inputs);

  for (const std::size_t index : {8u, 0u, 4u, 3u, 1u, 2u, 7u, 5u, 6u}) {
    const Picture picture = queue.Take(index);
    if (index == 4) {
      EXPECT_FALSE(picture.ok());
      EXPECT_FALSE(picture.error.empty());
      continue;
    }
    ASSERT_TRUE(picture.ok()) << index;
    EXPECT_EQ(picture.width, 8u + index);
    EXPECT_EQ(picture.levels[0].bytes[2], 20 * index) << "red of the first pixel, stored B, G, R, X";
  }
  EXPECT_FALSE(queue.Take(8).ok()) << "a picture is taken once";
  EXPECT_FALSE(queue.Take(99).ok());
}

TEST(PictureDecodeQueue, AQueueDroppedBeforeEverythingIsTakenStops) {
  std::vector<fixtures::Bytes> files(16, Solid(64, 64, 200));
  std::vector<std::span<const std::uint8_t>> inputs(files.begin(), files.end());
  PictureDecodeQueue queue(inputs);
  EXPECT_TRUE(queue.Take(0).ok());
}
