// The falling code's own effect: the whole grid of glyphs in one pass over the picture quad.
//
// Every cell of the rain is one texel of a small "cells" texture (columns × rows, A8R8G8B8) rewritten each
// frame: red the glyph (0 empty), green the glyph's alpha, blue 255 for a head and 0 for the body colour.
// Per pixel of the picture quad the effect finds its cell from the picture coordinate (cells are square,
// `cell` picture pixels wide, from the picture's top-left corner), reads that cell, and draws the cell's
// glyph from the strip (glyphs stacked vertically) in the head or body colour, modulated by the glyph's
// texel, over the picture. One pass over the picture costs the software rasteriser a fraction of what
// thousands of small quads cost it, and draws the same thing.
//
// Parameters: textures "Picture", "Cells", "Glyphs"; float4 "Grid" (picture width ÷ cell, picture height
// ÷ cell, columns, rows); float3 "Body" (body colour); float4 "Head" (head colour, glyph count). Colours
// are 0 … 1.
// Techniques: "OverPicture" (the picture under the code), "OnBlack" (black under it), "Over" (the code
// blended over what the target holds).
#pragma once

#include <cstdint>

#include "platform/gfx/effect.h"

// A cell's texel: glyph 1 … 255 (0 empty), alpha 0 … 255, head or body colour.
constexpr std::uint32_t CodeCellTexel(int glyph, unsigned alpha, bool head) {
  return 0xFF000000u | (static_cast<std::uint32_t>(glyph & 0xFF) << 16) | ((alpha & 0xFFu) << 8) | (head ? 0xFFu : 0u);
}

// Null when the device cannot build it.
EffectPtr MakeCodeRainEffect(Device& device);
