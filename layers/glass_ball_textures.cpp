/*
 * Computes the ball's texels on the CPU and copies them into managed textures, keeping the
 * arithmetic apart from the device calls. The lookup texture starts from a hemisphere's height,
 * takes the slopes to neighbouring texels and packs them into 8-bit channels. The gradient works
 * out one colour per row and repeats it across that row. The overlay locks both pictures, settles
 * a common size, blends them texel by texel and releases them before its own texture is created.
 */
#include "layers/glass_ball_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Writes level 0 of `texture` row by row from `rows`, each `rowBytes` long; false when it cannot be locked.
bool FillLevel0(Texture& texture, const std::uint8_t* rows, std::size_t rowBytes, int height) {
  D3DLOCKED_RECT locked{};
  if (FAILED(texture.LockRect(0, &locked, nullptr, 0)) || locked.pBits == nullptr) return false;
  auto* out = static_cast<std::uint8_t*>(locked.pBits);
  // The level's rows may be padded, so the destination advances by Pitch while the source advances
  // by rowBytes. One memcpy of the whole level would skew the picture whenever the two differ.
  for (int y = 0; y < height; ++y) std::memcpy(out + static_cast<std::size_t>(y) * static_cast<std::size_t>(locked.Pitch), rows + y * rowBytes, rowBytes);
  texture.UnlockRect(0);
  return true;
}

}  // namespace

// Outside the circle the root would be of a negative number, so the height is 0 there. The centre
// (128, 128) is 128 high, and (0, 128) lies exactly on the rim. Index 256, one past the map, is
// valid input too; the last row's lower neighbour needs it.
float BallHeight(int i, int j) {
  const int d = (i - 128) * (i - 128) + (j - 128) * (j - 128);
  return d <= 16384 ? std::sqrt(static_cast<float>(16384 - d)) : 0.0f;
}

std::vector<std::int16_t> BallBumpTexels() {
  std::vector<std::int16_t> texels(static_cast<std::size_t>(kBallBumpSize) * kBallBumpSize * 2);
  for (int y = 0; y < kBallBumpSize; ++y) {
    for (int x = 0; x < kBallBumpSize; ++x) {
      const bool last = x == kBallBumpSize - 1;
      const float h = BallHeight(x, y);
      // The last column gets 0 for both slopes, not just the one to the right. The last row needs
      // no such case, because BallHeight(x, 256) is 0 for every x.
      const float right = last ? h : BallHeight(x + 1, y), below = last ? h : BallHeight(x, y + 1);
      const std::size_t at = (static_cast<std::size_t>(y) * kBallBumpSize + static_cast<std::size_t>(x)) * 2;
      // Positive where the surface falls towards the neighbour. atan stays within ±π/2, which
      // keeps the product within ±25600 and so inside 16 bits. At the centre the drop is 128 −
      // √16383 ≈ 0.0039, stored as 64.
      texels[at] = static_cast<std::int16_t>(std::lround(std::atan(h - right) * 16297.466));
      texels[at + 1] = static_cast<std::int16_t>(std::lround(std::atan(h - below) * 16297.466));
    }
  }
  return texels;
}

std::vector<std::uint32_t> BallGradientRows(std::uint32_t top, std::uint32_t bottom) {
  std::vector<std::uint32_t> rows(kBallGradientSize);
  for (int r = 0; r < kBallGradientSize; ++r) {
    const double t = r / 255.0;
    const auto channel = [&](int shift) {
      // Held as doubles so that b − a can go negative where a channel darkens downwards; unsigned
      // values would wrap.
      const double a = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
      return static_cast<std::uint32_t>(std::lround(t * (b - a) + a));
    };
    // Stored red in the low byte; the texel has it in the third.
    rows[static_cast<std::size_t>(r)] = (channel(0) << 16) | (channel(8) << 8) | channel(16);
  }
  return rows;
}

std::vector<std::uint32_t> BallLookupTexels() {
  const std::vector<std::int16_t> bump = BallBumpTexels();
  // Level ground comes out as 127.5, which lround takes to 128, so a flat texel reads slightly
  // above the middle of the range. A slope of 25600 becomes 227.
  const auto unsign = [](std::int16_t v) { return static_cast<std::uint32_t>(std::lround((v / 32767.0 + 1.0) * 127.5)); };
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(kBallBumpSize) * kBallBumpSize);
  for (std::size_t at = 0; at < texels.size(); ++at) {
    texels[at] = 0xFF000000u | (unsign(bump[at * 2]) << 16) | (unsign(bump[at * 2 + 1]) << 8);
  }
  return texels;
}

TexturePtr MakeBallLookup(Device& device) {
  TexturePtr texture = device.CreateTexture(kBallBumpSize, kBallBumpSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  const std::vector<std::uint32_t> texels = BallLookupTexels();
  if (!texture || !FillLevel0(*texture, reinterpret_cast<const std::uint8_t*>(texels.data()), kBallBumpSize * 4, kBallBumpSize)) return nullptr;
  return texture;
}

TexturePtr MakeBallGradient(Device& device, std::uint32_t top, std::uint32_t bottom) {
  // A level count of 0 asks for every level down to 1 × 1: nine for a side of 256.
  TexturePtr texture = device.CreateTexture(kBallGradientSize, kBallGradientSize, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  if (!texture) return nullptr;
  const std::vector<std::uint32_t> rows = BallGradientRows(top, bottom);
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(kBallGradientSize) * kBallGradientSize);
  for (int r = 0; r < kBallGradientSize; ++r) {
    std::fill_n(texels.begin() + static_cast<std::ptrdiff_t>(r) * kBallGradientSize, kBallGradientSize, rows[static_cast<std::size_t>(r)]);
  }
  if (!FillLevel0(*texture, reinterpret_cast<const std::uint8_t*>(texels.data()), kBallGradientSize * 4, kBallGradientSize)) return nullptr;
  texture->GenerateMipSubLevels();
  return texture;
}

BallOverlaySize OverlaySizeFor(const BgraPixels& shade, const BgraPixels& gloss) {
  const auto present = [](const BgraPixels& p) { return p.bytes != nullptr && p.width != 0 && p.height != 0; };
  if (!present(shade) && !present(gloss)) return {kBallGradientSize, kBallGradientSize};
  const auto side = [](unsigned n) { return static_cast<int>(std::min<unsigned>(n, kMaxTextureSide)); };
  // Each side is chosen on its own: 300 × 100 with 200 × 400 gives 300 × 400, subject to the cap.
  return {side(std::max(present(shade) ? shade.width : 0, present(gloss) ? gloss.width : 0)),
          side(std::max(present(shade) ? shade.height : 0, present(gloss) ? gloss.height : 0))};
}

std::vector<std::uint32_t> BallOverlayTexels(const BgraPixels& shade, const BgraPixels& gloss) {
  const BallOverlaySize size = OverlaySizeFor(shade, gloss);
  const int w = size.width, h = size.height;
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // The picture's texel nearest to the middle of overlay texel (x, y), as 0 … 1 values.
  const auto sample = [w, h](const BgraPixels& p, int x, int y, double rgba[4]) {
    if (p.bytes == nullptr || p.width == 0 || p.height == 0) {
      rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0.0;
      return;
    }
    // x + 0.5 is below w, so the index stays below the picture's width without a clamp: 128 texels
    // under an overlay of 256 give 127 for x = 255.
    const unsigned sx = static_cast<unsigned>((x + 0.5) * p.width / w), sy = static_cast<unsigned>((y + 0.5) * p.height / h);
    const std::uint8_t* t = p.bytes + static_cast<std::size_t>(sy) * p.pitch + static_cast<std::size_t>(sx) * 4;
    rgba[0] = t[2] / 255.0;
    rgba[1] = t[1] / 255.0;
    rgba[2] = t[0] / 255.0;
    rgba[3] = t[3] / 255.0;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double s[4], g[4];
      sample(shade, x, y, s);
      sample(gloss, x, y, g);
      // The gloss lies on top, so the shading counts only by what the gloss lets through. With
      // both alphas 0.5 the result is 0.75, and white shading under black gloss leaves a
      // premultiplied 0.25.
      const double alpha = 1.0 - (1.0 - s[3]) * (1.0 - g[3]);
      std::uint32_t texel = static_cast<std::uint32_t>(std::lround(alpha * 255.0)) << 24;
      for (int ch = 0; ch < 3; ++ch) {
        const double premultiplied = s[ch] * s[3] * (1.0 - g[3]) + g[ch] * g[3];
        texel |= static_cast<std::uint32_t>(std::lround(std::clamp(premultiplied, 0.0, 1.0) * 255.0)) << (16 - 8 * ch);
      }
      texels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = texel;
    }
  }
  return texels;
}

TexturePtr MakeBallOverlay(Device& device, const TexturePtr& shade, const TexturePtr& gloss) {
  // Each picture locked for reading while the overlay is made.
  struct Locked {
    // Set only after a successful lock, so the destructor unlocks exactly what was locked.
    TexturePtr texture;
    BgraPixels pixels;
    explicit Locked(const TexturePtr& t) {
      D3DSURFACE_DESC desc;
      if (!t || FAILED(t->GetLevelDesc(0, &desc))) return;
      if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) {
        std::fprintf(stderr, "glass ball: a shading or gloss picture that is not 32-bit is left out\n");
        return;
      }
      D3DLOCKED_RECT locked{};
      if (FAILED(t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return;
      texture = t;
      pixels = {static_cast<const std::uint8_t*>(locked.pBits), desc.Width, desc.Height, static_cast<unsigned>(locked.Pitch)};
    }
    ~Locked() {
      if (texture) texture->UnlockRect(0);
    }
  };
  std::vector<std::uint32_t> texels;
  BallOverlaySize size;
  {
    // The size is taken from the same pixels that BallOverlayTexels measures, so it matches the
    // row length used in the upload below.
    const Locked s(shade), g(gloss);
    size = OverlaySizeFor(s.pixels, g.pixels);
    texels = BallOverlayTexels(s.pixels, g.pixels);
  }
  TexturePtr texture = device.CreateTexture(static_cast<UINT>(size.width), static_cast<UINT>(size.height), 1, 0,
                                            D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  if (!texture || !FillLevel0(*texture, reinterpret_cast<const std::uint8_t*>(texels.data()),
                              static_cast<std::size_t>(size.width) * 4, size.height)) {
    return nullptr;
  }
  return texture;
}
