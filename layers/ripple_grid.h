// The water of the water-ring layer: a height field on a regular grid of vertices, stirred by drops and
// simulated a few steps every frame, and the vertices through which the layer draws the picture as if
// it lay under that water.
//
// Plain data and functions, without the device: the layer owns a RippleGrid, keeps its buffers on the
// device and hands WriteRippleVertices the locked vertex buffer.
//
// Units: the grid spans sizeX × sizeY world units (x across, z down the picture), centred on the
// origin, the still surface at height 0. Vertex (x, y) is cell y × columns + x. Neighbours wrap around
// the grid's edges; the first and last rows and the first column are held flat.
//
// Sizes are kept within what 16-bit indices reach (at most 65536 vertices) and never below 4 × 4, so
// that a drop always finds an inner cell, whatever the picture's shape or the stored factors.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/d3d9_types.h"
#include "platform/math/d3dx_math.h"

// One entry of the refraction table: for the cosine i ÷ 256 between the view ray and the surface
// normal, the ray refracted into water of index 1.333 is refractScale × (refract × N + E), and `colour`
// is the vertex colour (alpha only) drawn with it.
struct RefractionEntry {
  float refract = 0.0f;
  float refractScale = 0.0f;
  D3DCOLOR colour = 0;
};

// The process-wide table, filled on first use.
const std::array<RefractionEntry, 256>& RefractionTable();

// Position, normal, colour and one texture coordinate pair (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE
// | D3DFVF_TEX1, 36 bytes).
struct RippleVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR colour;
  float u, v;
  static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
};
static_assert(sizeof(RippleVertex) == 36);

struct RippleCell {
  float height = 0.0f;
  float velocity = 0.0f;
};

struct RippleGrid {
  float sizeX = 0.0f, sizeY = 0.0f;        // world units
  float invSizeX = 1.0f, invSizeY = 1.0f;  // 1 ÷ sizeX, 1 ÷ sizeY
  float mean = 0.0f;                       // mean height after the last step
  unsigned columns = 4, rows = 4;          // vertices
  std::vector<RippleCell> cells;           // row by row
  float speedFactor = 1.0f;                // height update factor
  float dropStrength = 0.5f;
  float damping = 0.99f;                   // velocity kept per step
  float depth = 0.2f;                      // how far the refracted ray reaches into the picture

  unsigned VertexCount() const { return columns * rows; }
  unsigned IndexCount() const { return 2 * columns * rows; }
  RippleCell& At(unsigned x, unsigned y) { return cells[y * columns + x]; }
  const RippleCell& At(unsigned x, unsigned y) const { return cells[y * columns + x]; }
};

// The grid size for a grid of sizeX × sizeY units and the rows and columns factors (1 + 0.01 × stored
// value): 128 × columnFactor columns, rows in proportion to the shape times rowFactor, both even, at
// most 65536 vertices in all, at least 4 each.
struct RippleGridSize {
  unsigned columns = 4, rows = 4;
};
RippleGridSize RippleGridSizeFor(float sizeX, float sizeY, float rowFactor, float columnFactor);

// Sizes the grid (a picture of zero or unusable size counts as square) and makes its cells flat and
// still. Allocates only when the vertex count grows.
void BuildRippleGrid(RippleGrid& grid, float sizeX, float sizeY, float rowFactor, float columnFactor);

// The triangle strip over the grid: laps two vertices wide winding inwards, 2 × columns × rows indices.
void WriteRippleIndices(unsigned columns, unsigned rows, std::span<std::uint16_t> out);

// A drop at inner cell (x, y): the velocities there and at the eight neighbours fall by dropStrength ×
// 0.25, 0.125 (sides) and 0.0625 (corners). Cells outside the inner part are ignored.
void DropAt(RippleGrid& grid, unsigned x, unsigned y);
// A drop at a random inner cell: x, then y, from the scene's random generator.
void AddDrop(RippleGrid& grid);

// One step of the simulation over the whole grid (the layer runs four per frame).
void SimulateRipples(RippleGrid& grid);

// The vertices for the water as seen from `eye`: each grid point at its height, its normal, the colour
// of its refraction entry, and the picture's texture coordinate where the refracted ray leaves the
// sphere of radius 35 about (0, 20, 0), shortened by the depth. `out` holds VertexCount() vertices.
void WriteRippleVertices(const RippleGrid& grid, const D3DXVECTOR3& eye, std::span<RippleVertex> out);
