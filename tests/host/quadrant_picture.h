// A test picture whose every part is known: an 800 × 600 (4:3) BMP in four flat quadrants, red and
// green above, blue and white below, so that a frame shows where the picture landed and which way up.
#pragma once

#include <cstdint>
#include <vector>

struct Rgb {
  std::uint8_t r, g, b;
};

inline constexpr Rgb kTopLeft{220, 30, 30}, kTopRight{30, 200, 40}, kBottomLeft{30, 40, 220}, kBottomRight{240, 240, 240};

inline std::vector<std::uint8_t> QuadrantBmp() {
  constexpr std::uint32_t w = 800, h = 600, row = w * 3;
  std::vector<std::uint8_t> out;
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  out.push_back('B');
  out.push_back('M');
  put(54 + row * h, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(w, 4);
  put(h, 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(row * h, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (std::uint32_t y = 0; y < h; ++y) {  // bottom row first
    const bool top = y >= h / 2;
    for (std::uint32_t x = 0; x < w; ++x) {
      const bool left = x < w / 2;
      const Rgb c = top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight);
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
  }
  return out;
}
