// Picture files made in memory for the tests: stb_image_write for PNG, JPEG, TGA and BMP, and hand-written
// DDS headers and EXIF segments.
#pragma once

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/image/picture.h"

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// An RGBA (or RGB, channels = 3) image, row by row from the top.
struct Rgba {
  int width = 0, height = 0, channels = 4;
  std::vector<std::uint8_t> pixels;
};

inline void Append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

enum class Encoding { Png, Jpeg, TgaRaw, TgaRle, Bmp };

inline const char* Name(Encoding e) {
  switch (e) {
    case Encoding::Png: return "PNG";
    case Encoding::Jpeg: return "JPEG";
    case Encoding::TgaRaw: return "TGA";
    case Encoding::TgaRle: return "TGA RLE";
    case Encoding::Bmp: return "BMP";
  }
  return "?";
}

inline Bytes Encode(const Rgba& image, Encoding e) {
  Bytes out;
  const void* px = image.pixels.data();
  const int w = image.width, h = image.height, c = image.channels;
  switch (e) {
    case Encoding::Png: stbi_write_png_to_func(Append, &out, w, h, c, px, w * c); break;
    case Encoding::Jpeg: stbi_write_jpg_to_func(Append, &out, w, h, c, px, 100); break;
    case Encoding::TgaRaw:
    case Encoding::TgaRle:
      stbi_write_tga_with_rle = e == Encoding::TgaRle ? 1 : 0;
      stbi_write_tga_to_func(Append, &out, w, h, c, px);
      stbi_write_tga_with_rle = 1;
      break;
    case Encoding::Bmp: stbi_write_bmp_to_func(Append, &out, w, h, c, px); break;
  }
  return out;
}

// A picture of four solid quadrants: top left red, top right green, bottom left blue, bottom right white.
inline Rgba Quadrants(int width, int height) {
  Rgba image{width, height, 3, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2, bottom = y >= height / 2;
      std::uint8_t r = 0, g = 0, b = 0;
      if (!right && !bottom) r = 255;
      if (right && !bottom) g = 255;
      if (!right && bottom) b = 255;
      if (right && bottom) r = g = b = 255;
      image.pixels.insert(image.pixels.end(), {r, g, b});
    }
  }
  return image;
}

enum Colour { R, G, B, W };

// The colour of the BGRA pixel of level 0, with room for compression error; -1 for none of the four.
inline int ColourAt(const Picture& p, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* px = &p.levels[0].bytes[y * p.levels[0].pitch + x * 4];
  const bool b = px[0] > 128, g = px[1] > 128, r = px[2] > 128;
  if (r && g && b) return W;
  if (r && !g && !b) return R;
  if (g && !r && !b) return G;
  if (b && !r && !g) return B;
  return -1;
}

// The colours (as ColourAt) at the middle of each quadrant of the picture: top left, top right, bottom
// left, bottom right.
inline std::array<int, 4> QuadrantColours(const Picture& p) {
  const std::uint32_t x0 = p.width / 4, x1 = p.width * 3 / 4, y0 = p.height / 4, y1 = p.height * 3 / 4;
  return {ColourAt(p, x0, y0), ColourAt(p, x1, y0), ColourAt(p, x0, y1), ColourAt(p, x1, y1)};
}

// An APP1 Exif segment holding IFD0 with two entries, the second the orientation (tag 0x0112, SHORT,
// count 1). Layout of the segment: 0 marker, 2 length, 4 "Exif\0\0", 10 TIFF header (byte order, 42,
// IFD0 offset 8), 18 entry count, 20 first entry, 32 orientation entry (value at 40), 44 next-IFD offset.
inline Bytes ExifSegment(int orientation, bool big_endian) {
  Bytes s(48, 0);
  auto put16 = [&](std::size_t at, unsigned v) {
    s[at + (big_endian ? 0 : 1)] = std::uint8_t(v >> 8);
    s[at + (big_endian ? 1 : 0)] = std::uint8_t(v);
  };
  auto put32 = [&](std::size_t at, unsigned v) {
    put16(at + (big_endian ? 0 : 2), v >> 16);
    put16(at + (big_endian ? 2 : 0), v & 0xFFFF);
  };
  s[0] = 0xFF, s[1] = 0xE1, s[2] = 0, s[3] = 46;  // big-endian length, counting itself
  std::memcpy(&s[4], "Exif\0\0", 6);
  s[10] = s[11] = big_endian ? 'M' : 'I';
  put16(12, 42);
  put32(14, 8);
  put16(18, 2);
  put16(20, 0x010F), put16(22, 2), put32(24, 4), put32(28, 0x00414141);  // Make, ASCII "AAA"
  put16(32, 0x0112), put16(34, 3), put32(36, 1), put16(40, unsigned(orientation));
  return s;
}

// The JPEG with a segment inserted right after its start-of-image marker.
inline Bytes WithSegmentAfterSoi(const Bytes& jpeg, const Bytes& segment) {
  Bytes out(jpeg.size() + segment.size());
  std::copy(jpeg.begin(), jpeg.begin() + 2, out.begin());
  std::copy(segment.begin(), segment.end(), out.begin() + 2);
  std::copy(jpeg.begin() + 2, jpeg.end(), out.begin() + 2 + std::ptrdiff_t(segment.size()));
  return out;
}

// The pixel-format block of a DDS header.
struct DdsPixelFormat {
  std::uint32_t flags = 0, fourcc = 0, bits = 0, r = 0, g = 0, b = 0, a = 0;
};

inline constexpr std::uint32_t kPfAlphaPixels = 0x1, kPfAlpha = 0x2, kPfFourCC = 0x4, kPfRgb = 0x40,
                               kPfLuminance = 0x20000, kPfBumpDuDv = 0x80000;

inline std::uint32_t FourCC(const char* code) {
  std::uint32_t v = 0;
  std::memcpy(&v, code, 4);
  return v;
}

inline DdsPixelFormat PfA8() { return {kPfAlpha, 0, 8, 0, 0, 0, 0xFF}; }
inline DdsPixelFormat PfL8() { return {kPfLuminance, 0, 8, 0xFF, 0, 0, 0}; }
inline DdsPixelFormat PfA8R8G8B8() { return {kPfRgb | kPfAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}; }
inline DdsPixelFormat PfX8R8G8B8() { return {kPfRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0}; }
inline DdsPixelFormat PfA8B8G8R8() { return {kPfRgb | kPfAlphaPixels, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}; }
inline DdsPixelFormat PfR8G8B8() { return {kPfRgb, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0}; }
inline DdsPixelFormat PfV8U8() { return {kPfBumpDuDv, 0, 16, 0x00FF, 0xFF00, 0, 0}; }
inline DdsPixelFormat PfV16U16() { return {kPfBumpDuDv, 0, 32, 0xFFFF, 0xFFFF0000, 0, 0}; }
inline DdsPixelFormat PfFourCC(const char* code) { return {kPfFourCC, FourCC(code), 0, 0, 0, 0, 0}; }
inline DdsPixelFormat PfD3dFormat(std::uint32_t number) { return {kPfFourCC, number, 0, 0, 0, 0, 0}; }

struct DdsHeader {
  std::uint32_t width = 0, height = 0, mip_count = 0, caps2 = 0;
  DdsPixelFormat pf;
};

// "DDS ", the 124-byte header, then the data as given.
inline Bytes Dds(const DdsHeader& h, const Bytes& data) {
  Bytes out{'D', 'D', 'S', ' '};
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
  };
  const std::uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000 | (h.mip_count != 0 ? 0x20000u : 0u);
  u32(124), u32(flags), u32(h.height), u32(h.width), u32(0), u32(0), u32(h.mip_count);
  for (int i = 0; i < 11; ++i) u32(0);
  u32(32), u32(h.pf.flags), u32(h.pf.fourcc), u32(h.pf.bits), u32(h.pf.r), u32(h.pf.g), u32(h.pf.b), u32(h.pf.a);
  u32(0x1000 | (h.mip_count > 1 ? 0x400008u : 0u)), u32(h.caps2), u32(0), u32(0), u32(0);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Data bytes counting up from a seed, so that every level and row is distinguishable.
inline Bytes Counting(std::size_t n, std::uint8_t seed = 0) {
  Bytes data(n);
  for (std::size_t i = 0; i < n; ++i) data[i] = std::uint8_t(seed + i * 7 + (i >> 8));
  return data;
}

}  // namespace fixtures
