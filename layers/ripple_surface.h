// The water's surface as a small texture, one texel per grid point, which the water-ring layer's
// shader reads with bilinear filtering over a single quad: what a lit, Gouraud-shaded grid of small
// triangles would give, at the cost of one quad.
//
// A texel (A8R8G8B8) holds:
//   red, green: where the refracted ray meets the picture, as a shift from the grid point's place on
//               the still picture (RippleRestCoordinate), 128 + 127 × shift ÷ offsetScale;
//   blue:       the directional light's specular term at the grid point, lit as the device's fixed
//               function lights a vertex: in camera space, a local viewer, the normal through the
//               inverse transpose of world × view, clamped to 0…1;
//   alpha:      255.
// Eight bits a channel keep the texture on the rasteriser's fastest sampling path; the scale follows
// the largest shift of the water (RippleOffsetScale), so a step is a small fraction of a pixel's shift.
//
// Plain data and functions; the layer locks its texture and copies the rows in.
#pragma once

#include <span>

#include "layers/ripple_grid.h"

// The light and the transform the glints are lit with.
struct RippleLighting {
  D3DXMATRIX worldView;        // the grid's world × view
  D3DXVECTOR3 lightDirection;  // world space, the way the light shines
  float specular = 0.0f;       // material specular (grey) × the light's white specular
  float power = 1.0f;          // specular power
};

// The still picture's coordinate of a grid point: g × (x ÷ sizeX) + 0.5 across, likewise down, with
// g = 1 − 0.05 × depth.
D3DXVECTOR2 RippleRestCoordinate(const RippleGrid& grid, unsigned column, unsigned row);

// The offset scale for these points: at least their largest shift. It grows at once and shrinks only
// when the shifts have fallen below half of `previous`, so that calm water is not requantised every
// frame. Never 0.
float RippleOffsetScale(const RippleGrid& grid, std::span<const RippleVertex> vertices, float previous);

// VertexCount() texels, row by row. Nothing is written when a span is short.
void WriteRippleSurface(const RippleGrid& grid, std::span<const RippleVertex> vertices, const RippleLighting& lighting,
                        float offsetScale, std::span<D3DCOLOR> texels);
