#include "bench/album_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "platform/image/image_encoder.h"

namespace {

// A small fast generator, seeded per picture, so that every run makes the same album.
struct Generator {
  std::uint64_t state;
  std::uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<std::uint32_t>(state >> 16);
  }
  double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }
};

}  // namespace

std::vector<std::uint8_t> AlbumPicture(int index, int width, int height) {
  Generator random{0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(index + 1)};
  struct Wave {
    double fx, fy, phase, amplitude;
  };
  std::array<std::array<Wave, 3>, 3> waves;  // per channel
  for (auto& channel : waves) {
    for (Wave& w : channel) w = {1 + 5 * random.Unit(), 1 + 5 * random.Unit(), 6.28 * random.Unit(), 30 + 40 * random.Unit()};
  }
  // The waves along each axis once per column and row, so that a pixel is a sum of table entries.
  std::vector<float> across(std::size_t(width) * 9), down(std::size_t(height) * 9);
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < 3; ++k) {
      const Wave& w = waves[std::size_t(c)][std::size_t(k)];
      for (int x = 0; x < width; ++x) {
        across[std::size_t(x) * 9 + std::size_t(c * 3 + k)] =
            static_cast<float>(w.amplitude * std::sin(w.fx * 6.28 * x / width + w.phase));
      }
      for (int y = 0; y < height; ++y) {
        down[std::size_t(y) * 9 + std::size_t(c * 3 + k)] = static_cast<float>(std::cos(w.fy * 6.28 * y / height));
      }
    }
  }
  std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = &rgb[std::size_t(y) * width * 3];
    const float* d = &down[std::size_t(y) * 9];
    for (int x = 0; x < width; ++x) {
      const float* a = &across[std::size_t(x) * 9];
      const std::uint32_t grain = random.Next();
      for (int c = 0; c < 3; ++c) {
        float v = 128.0f + a[c * 3] * d[c * 3] + a[c * 3 + 1] * d[c * 3 + 1] + a[c * 3 + 2] * d[c * 3 + 2];
        v += static_cast<float>(static_cast<int>((grain >> (c * 8)) & 0x1F) - 16);  // grain, as a sensor gives it
        row[x * 3 + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
      }
    }
  }
  return EncodeJpeg(rgb, width, height, 90);
}
