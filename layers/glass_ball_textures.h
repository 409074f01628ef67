// The glass ball's procedural textures, built on the CPU: the bump map that bends the view through the
// ball like a sphere, the shading and gloss laid over each other, and the two-colour gradient backdrop.
// The circle that rounds the ball off is the effect's own, computed per pixel so that its rim stays one
// pixel wide at every size (glass_ball_effect.cpp).
//
// The texel functions are separate from the textures so that the values can be checked without a device.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/device.h"

inline constexpr int kBallBumpSize = 256;    // V16U16 values
inline constexpr int kBallGradientSize = 256;

// The hemisphere of radius 128 over the bump map's centre: its height at texel (i, j), 0 outside.
float BallHeight(int i, int j);
// The bump map as (U, V) pairs, row-major, U first: the slopes towards the right and the lower neighbour
// (the last column its own neighbour), atan(height difference) × 16297.466, rounded.
std::vector<std::int16_t> BallBumpTexels();
// One colour per gradient row, top to bottom, as 0xAARRGGBB with alpha 0, from colours stored as
// 0x00BBGGRR.
std::vector<std::uint32_t> BallGradientRows(std::uint32_t top, std::uint32_t bottom);

// What the ball's effect reads per pixel of its square, 256 × 256 texels of 0xAARRGGBB: red and green the
// bump map's U and V (−32767 … 32767 as 0 … 255), alpha 255. An 8-bit texture instead of a V16U16 one:
// the software rasteriser reads it several times faster, and 8 bits of slope are as fine as V8U8 bump
// maps.
std::vector<std::uint32_t> BallLookupTexels();

// A picture's pixels as a texture level holds them: bytes B, G, R, A, rows `pitch` bytes apart.
struct BgraPixels {
  const std::uint8_t* bytes = nullptr;  // null: no picture
  unsigned width = 0, height = 0, pitch = 0;
};

// The overlay's size: the larger of the two pictures' widths and of their heights (each at most
// kMaxTextureSide), so neither loses detail; kBallGradientSize² when both are missing.
struct BallOverlaySize {
  int width = kBallGradientSize, height = kBallGradientSize;
};
BallOverlaySize OverlaySizeFor(const BgraPixels& shade, const BgraPixels& gloss);
// The shading and the gloss laid over each other once, so the ball reads one picture instead of two:
// OverlaySizeFor texels of 0xAARRGGBB, row-major, colour premultiplied by alpha. Laying it over a colour c
// gives c × (1 − a) + rgb, the same as laying the shading and then the gloss over c. A missing picture
// is left out.
std::vector<std::uint32_t> BallOverlayTexels(const BgraPixels& shade, const BgraPixels& gloss);

// The textures (managed pool); null when the device refuses.
TexturePtr MakeBallLookup(Device& device);
TexturePtr MakeBallGradient(Device& device, std::uint32_t top, std::uint32_t bottom);  // full mip chain
// From the two textures' level 0 (A8R8G8B8 or X8R8G8B8; another format is left out, with a warning).
TexturePtr MakeBallOverlay(Device& device, const TexturePtr& shade, const TexturePtr& gloss);
