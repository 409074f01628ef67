// Where the lake of the lake-reflection layer lies on its picture, and what it is drawn with: plain
// functions of the picture's size and the layer's values, in picture pixels (y down).
//
// A rectangle is four corners in strip order: c0 bottom left, c1 top left, c2 bottom right, c3 top
// right; the bottom corners share y and v, the top corners too.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gfx/d3d9_types.h"

struct LakeCorner {
  float x = 0.0f, y = 0.0f, u = 0.0f, v = 0.0f;
};
using LakeRect = std::array<LakeCorner, 4>;

// Position, bump-map coordinates (stage 0) and reflection coordinates (stage 1): D3DFVF_XYZ |
// D3DFVF_TEX2, 28 bytes.
struct LakeVertex {
  float x, y, z;
  float bumpU, bumpV;
  float u, v;
  static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_TEX2;
};
static_assert(sizeof(LakeVertex) == 28);

// Keeps the bottom edge; the top moves to L of the way up, and v runs from the band of height L above
// the new top (at the top) down to its mirror (at the bottom).
LakeRect CutToWaterLevel(const LakeRect& rect, float L);

struct LakeLayout {
  LakeRect water;                   // the lake, from the water line to the picture's bottom
  std::array<LakeVertex, 6> mesh;   // triangles (c1, c0, c2) and (c1, c2, c3) of the water
  std::array<LakeCorner, 4> tint;   // the water's corners (x, y)
  std::array<LakeCorner, 4> shore;  // the strip of `shoreHeight` pixels above the water line
  float waterLine = 0.0f;           // y of the water line
};

// The lake on a W × H picture with L of its height under water; bumpTiling is the largest bump-map
// coordinate across the lake.
LakeLayout PlaceLake(float W, float H, float L, unsigned shoreHeight, float bumpTiling);

// The alpha bytes of the tint: A at the near edge, B at the water line.
struct TintAlphas {
  std::uint8_t nearEdge = 0, waterLine = 0;
};
TintAlphas LakeTintAlphas(float strength, float fade);

// The stored colour 0x00BBGGRR as an opaque-free D3DCOLOR (0x00RRGGBB) with the given alpha.
D3DCOLOR LakeTintColour(std::uint32_t stored, std::uint8_t alpha);

// The bump-environment matrix at ripple phase `phase`: 0.04 × the rotation by 4.5 × phase radians,
// as m00, m01, m10, m11.
std::array<float, 4> LakeBumpMatrix(float phase);

// The side of the square reflection texture, 128 << reflectionSize, with reflectionSize kept within
// 0 … 4 (128 to 2048 texels).
unsigned ReflectionSide(int reflectionSize);

// A square V8U8 bump map of `side` texels (two signed bytes du, dv each, row by row) of overlapping
// ripples that tile, for a lake whose document carries none.
std::vector<std::uint8_t> MakeLakeBumpTexels(unsigned side);
