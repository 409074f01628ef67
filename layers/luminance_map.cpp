/*
 * Reduces a picture of any size to a square grid of average brightness, 0 … 1. LuminanceOfTexture
 * locks level 0 and hands its bytes to LuminanceOfPixels, which averages the block of texels under
 * each grid cell. An empty vector means there was no usable picture, so callers must check for it
 * before indexing.
 */
#include "layers/luminance_map.h"

#include <algorithm>

namespace {

// The luminance of the texel at `p`, 0 … 255.
float TexelLuminance(const std::uint8_t* p, D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    // Bytes lie in the order B, G, R, A; alpha is ignored.
    case D3DFMT_X8R8G8B8: return 0.299f * p[2] + 0.587f * p[1] + 0.114f * p[0];
    case D3DFMT_L8: return p[0];
    default: return 255.0f;  // A8: white
  }
}

}  // namespace

std::vector<float> LuminanceOfPixels(const std::uint8_t* pixels, UINT width, UINT height, UINT pitch, D3DFORMAT format) {
  UINT bytesPerTexel = 0;
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: bytesPerTexel = 4; break;
    case D3DFMT_L8:
    case D3DFMT_A8: bytesPerTexel = 1; break;
    default: return {};
  }
  if (pixels == nullptr || width == 0 || height == 0) return {};
  constexpr UINT n = kLuminanceSize;
  std::vector<float> map(static_cast<std::size_t>(n) * n);
  for (UINT y = 0; y < n; ++y) {
    const UINT y0 = static_cast<UINT>(std::uint64_t{y} * height / n);
    // At least one row per cell, so a picture smaller than the grid repeats texels instead of
    // dividing by zero. At a height of 2n, grid row 3 averages rows 6 and 7. The 64-bit product
    // cannot overflow.
    const UINT y1 = std::max(y0 + 1, static_cast<UINT>(std::uint64_t{y + 1} * height / n));
    for (UINT x = 0; x < n; ++x) {
      const UINT x0 = static_cast<UINT>(std::uint64_t{x} * width / n);
      const UINT x1 = std::max(x0 + 1, static_cast<UINT>(std::uint64_t{x + 1} * width / n));
      float sum = 0.0f;
      for (UINT sy = y0; sy < y1; ++sy) {
        const std::uint8_t* row = pixels + std::size_t{sy} * pitch;
        for (UINT sx = x0; sx < x1; ++sx) sum += TexelLuminance(row + std::size_t{sx} * bytesPerTexel, format);
      }
      map[std::size_t{y} * n + x] = sum / (255.0f * static_cast<float>((y1 - y0) * (x1 - x0)));
    }
  }
  return map;
}

std::vector<float> LuminanceOfTexture(Texture& texture) {
  D3DSURFACE_DESC desc;
  if (FAILED(texture.GetLevelDesc(0, &desc))) return {};
  D3DLOCKED_RECT locked{};
  if (FAILED(texture.LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return {};
  // The averages are copied out before the unlock, after which pBits is no longer valid.
  std::vector<float> map = LuminanceOfPixels(static_cast<const std::uint8_t*>(locked.pBits), desc.Width, desc.Height,
                                             static_cast<UINT>(locked.Pitch), desc.Format);
  texture.UnlockRect(0);
  return map;
}
