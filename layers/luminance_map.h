// The brightness of a picture on a 256 × 256 grid, for the falling code drawn on black: each glyph takes
// its alpha from the part of the picture under it.
//
// Computed on the CPU from the picture texture's own pixels, each grid texel the average of the picture
// texels it covers (a picture smaller than the grid repeats its texels). Luminance is
// 0.299 red + 0.587 green + 0.114 blue, 0 … 1.
//
// Does not: read compressed (DXT) pictures; those give no map, and the caller draws at full brightness.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/device.h"

inline constexpr int kLuminanceSize = 256;

// The map of a level of `width` × `height` texels in `format` (A8R8G8B8, X8R8G8B8: bytes B, G, R, x; L8;
// A8 reads as white), rows `pitch` bytes apart, top first; row-major, kLuminanceSize² values. Empty for
// another format or an empty picture.
std::vector<float> LuminanceOfPixels(const std::uint8_t* pixels, UINT width, UINT height, UINT pitch, D3DFORMAT format);

// The map of level 0 of `texture`, read back from the device; empty when it cannot be read.
std::vector<float> LuminanceOfTexture(Texture& texture);
