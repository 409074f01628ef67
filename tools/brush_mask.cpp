#include "tools/brush_mask.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSize = 512;

void Put(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An A8 DDS of the 512 × 512 level given and the levels below it, each the 2 × 2 average of the one
// above, down to 1 × 1.
std::vector<std::uint8_t> EncodeA8Dds(std::vector<std::uint8_t> level) {
  std::vector<std::uint8_t> out{'D', 'D', 'S', ' '};
  Put(out, 124);
  Put(out, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000);  // caps, height, width, pixel format, mip count
  Put(out, kSize);
  Put(out, kSize);
  Put(out, 0);
  Put(out, 0);
  Put(out, 10);  // 512 … 1
  for (int i = 0; i < 11; ++i) Put(out, 0);
  Put(out, 32);
  Put(out, 0x2);  // alpha only
  Put(out, 0);
  Put(out, 8);
  Put(out, 0);
  Put(out, 0);
  Put(out, 0);
  Put(out, 0xFF);
  Put(out, 0x1000 | 0x8 | 0x400000);  // texture, complex, mip map
  for (int i = 0; i < 4; ++i) Put(out, 0);
  int size = kSize;
  while (true) {
    out.insert(out.end(), level.begin(), level.end());
    if (size == 1) break;
    const int half = size / 2;
    std::vector<std::uint8_t> next(static_cast<std::size_t>(half * half));
    for (int y = 0; y < half; ++y) {
      for (int x = 0; x < half; ++x) {
        const auto at = [&](int xx, int yy) { return static_cast<int>(level[static_cast<std::size_t>(yy * size + xx)]); };
        next[static_cast<std::size_t>(y * half + x)] =
            static_cast<std::uint8_t>((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4);
      }
    }
    level = std::move(next);
    size = half;
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> BrushMaskFromPicture(const Picture& picture) {
  if (!picture.ok()) return {};
  const PictureLevel& top = picture.levels.front();
  const bool argb = picture.format == PictureFormat::A8R8G8B8 || picture.format == PictureFormat::X8R8G8B8;
  const bool single = picture.format == PictureFormat::A8 || picture.format == PictureFormat::L8;
  if (!argb && !single) return {};
  // The value of a source pixel: brightness times alpha, or the byte of a one-byte format.
  const auto value = [&](std::uint32_t x, std::uint32_t y) -> float {
    const std::uint8_t* p = top.bytes.data() + static_cast<std::size_t>(y) * top.pitch;
    if (single) return p[x];
    const std::uint8_t* q = p + 4 * static_cast<std::size_t>(x);  // B, G, R, A
    const float grey = 0.114f * q[0] + 0.587f * q[1] + 0.299f * q[2];
    return picture.format == PictureFormat::A8R8G8B8 ? grey * q[3] / 255.0f : grey;
  };
  // Each mask texel averages the source pixels it covers (at least the nearest one).
  std::vector<std::uint8_t> level(static_cast<std::size_t>(kSize * kSize));
  for (int y = 0; y < kSize; ++y) {
    const auto y0 = static_cast<std::uint32_t>(static_cast<std::uint64_t>(y) * top.height / kSize);
    const auto y1 = std::max(y0 + 1, static_cast<std::uint32_t>(static_cast<std::uint64_t>(y + 1) * top.height / kSize));
    for (int x = 0; x < kSize; ++x) {
      const auto x0 = static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) * top.width / kSize);
      const auto x1 = std::max(x0 + 1, static_cast<std::uint32_t>(static_cast<std::uint64_t>(x + 1) * top.width / kSize));
      float sum = 0.0f;
      for (std::uint32_t sy = y0; sy < y1; ++sy) {
        for (std::uint32_t sx = x0; sx < x1; ++sx) sum += value(sx, sy);
      }
      level[static_cast<std::size_t>(y * kSize + x)] =
          static_cast<std::uint8_t>(std::lround(std::clamp(sum / static_cast<float>((y1 - y0) * (x1 - x0)), 0.0f, 255.0f)));
    }
  }
  return EncodeA8Dds(std::move(level));
}

std::vector<std::uint8_t> BrushMaskFromShape(MaskShape shape, const std::array<float, 4>& edges, float feather) {
  const float left = edges[0], top = edges[1], right = edges[2], bottom = edges[3];
  const float cx = (left + right) / 2, cy = (top + bottom) / 2;
  const float rx = std::fabs(right - left) / 2, ry = std::fabs(bottom - top) / 2;
  const float soft = std::max(feather, 0.0f) * std::min(rx, ry) * 2;
  std::vector<std::uint8_t> level(static_cast<std::size_t>(kSize * kSize));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kSize, v = (static_cast<float>(y) + 0.5f) / kSize;
      // How far inside the shape the texel lies, in fractions (negative outside).
      float inside = 0.0f;
      if (shape == MaskShape::Rectangle) {
        inside = std::min(rx - std::fabs(u - cx), ry - std::fabs(v - cy));
      } else if (rx > 0 && ry > 0) {
        const float d = std::hypot((u - cx) / rx, (v - cy) / ry);
        inside = (1.0f - d) * std::min(rx, ry);
      } else {
        inside = -1.0f;
      }
      const float a = soft > 0 ? std::clamp(inside / soft, 0.0f, 1.0f) : (inside > 0 ? 1.0f : 0.0f);
      level[static_cast<std::size_t>(y * kSize + x)] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
    }
  }
  return EncodeA8Dds(std::move(level));
}

Guid GuidFromName(std::string_view name) {
  // Two FNV-1a hashes of the name, seeded apart, fill the 16 bytes; then the version and variant bits.
  Guid guid;
  for (int half = 0; half < 2; ++half) {
    std::uint64_t hash = 0xCBF29CE484222325u ^ static_cast<std::uint64_t>(half * 0x9E3779B97F4A7C15u);
    for (const char c : name) hash = (hash ^ static_cast<std::uint8_t>(c)) * 0x100000001B3u;
    for (int i = 0; i < 8; ++i) guid.bytes[static_cast<std::size_t>(half * 8 + i)] = static_cast<std::uint8_t>(hash >> (8 * i));
  }
  guid.bytes[7] = static_cast<std::uint8_t>((guid.bytes[7] & 0x0F) | 0x50);  // version 5: made from a name
  guid.bytes[8] = static_cast<std::uint8_t>((guid.bytes[8] & 0x3F) | 0x80);
  return guid;
}
