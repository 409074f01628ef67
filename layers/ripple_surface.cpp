#include "layers/ripple_surface.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSmallestScale = 1e-5f;  // a shift below this is none

// 0…255 for 128 + 127 × value, value clamped to −1…1; not-a-number is no shift.
unsigned Signed8(float value) {
  if (!std::isfinite(value)) return 128;
  return static_cast<unsigned>(128.5f + 127.0f * std::clamp(value, -1.0f, 1.0f));  // rounded: never negative
}

}  // namespace

D3DXVECTOR2 RippleRestCoordinate(const RippleGrid& grid, unsigned column, unsigned row) {
  const float g = 1.0f - 0.05f * grid.depth;
  const float fx = grid.columns > 1 ? static_cast<float>(column) / static_cast<float>(grid.columns - 1) : 0.5f;
  const float fy = grid.rows > 1 ? static_cast<float>(row) / static_cast<float>(grid.rows - 1) : 0.5f;
  return {0.5f + g * (fx - 0.5f), 0.5f + g * (fy - 0.5f)};
}

float RippleOffsetScale(const RippleGrid& grid, std::span<const RippleVertex> vertices, float previous) {
  const unsigned W = grid.columns, H = grid.rows;
  float largest = 0.0f;
  if (vertices.size() >= grid.VertexCount()) {
    for (unsigned y = 0; y < H; ++y) {
      for (unsigned x = 0; x < W; ++x) {
        const RippleVertex& v = vertices[y * W + x];
        const D3DXVECTOR2 rest = RippleRestCoordinate(grid, x, y);
        const float du = std::abs(v.u - rest.x), dv = std::abs(v.v - rest.y);
        if (std::isfinite(du)) largest = std::max(largest, du);
        if (std::isfinite(dv)) largest = std::max(largest, dv);
      }
    }
  }
  largest = std::max(largest, kSmallestScale);
  if (!(previous > 0.0f) || !std::isfinite(previous) || largest > previous || largest < 0.5f * previous) return largest;
  return previous;
}

void WriteRippleSurface(const RippleGrid& grid, std::span<const RippleVertex> vertices, const RippleLighting& lighting,
                        float offsetScale, std::span<D3DCOLOR> texels) {
  const unsigned W = grid.columns, H = grid.rows;
  if (vertices.size() < grid.VertexCount() || texels.size() < grid.VertexCount()) return;
  const float toStored = 1.0f / std::max(offsetScale, kSmallestScale);
  const D3DXMATRIX& m = lighting.worldView;
  // Normals go through the inverse transpose of world × view and are not made unit again: a zoomed
  // view scales them, as it does for the device's own lighting.
  D3DXMATRIX inverse, n;
  D3DXMatrixIdentity(&n);
  if (D3DXMatrixInverse(&inverse, nullptr, &m) != nullptr) D3DXMatrixTranspose(&n, &inverse);
  D3DXVECTOR3 light;
  D3DXVec3TransformNormal(&light, &lighting.lightDirection, &m);
  D3DXVec3Normalize(&light, &light);
  light = -light;  // towards the light
  // A glint below half a step of the texture is none: no power to take where the normal is farther
  // from the half-way vector than that.
  const float faintest = lighting.specular > 0.0f && lighting.power > 0.0f
                             ? std::pow(0.5f / 255.0f / lighting.specular, 1.0f / lighting.power)
                             : 2.0f;
  for (unsigned y = 0; y < H; ++y) {
    const float restV = RippleRestCoordinate(grid, 0, y).y;
    for (unsigned x = 0; x < W; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * W + x;
      const RippleVertex& v = vertices[i];
      const float px = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
      const float py = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
      const float pz = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
      const float nx = v.nx * n.m[0][0] + v.ny * n.m[1][0] + v.nz * n.m[2][0];
      const float ny = v.nx * n.m[0][1] + v.ny * n.m[1][1] + v.nz * n.m[2][1];
      const float nz = v.nx * n.m[0][2] + v.ny * n.m[1][2] + v.nz * n.m[2][2];
      // The half-way vector between the light and the eye (at the camera's origin).
      const float toEye = 1.0f / std::sqrt(px * px + py * py + pz * pz);
      const float hx = light.x - px * toEye, hy = light.y - py * toEye, hz = light.z - pz * toEye;
      const float nh = (nx * hx + ny * hy + nz * hz) / std::sqrt(hx * hx + hy * hy + hz * hz);
      float glint = nh > faintest ? lighting.specular * std::pow(nh, lighting.power) : 0.0f;
      glint = std::isfinite(glint) ? std::clamp(glint, 0.0f, 1.0f) : 0.0f;
      const float restU = RippleRestCoordinate(grid, x, 0).x;
      texels[i] = 0xFF000000u | Signed8((v.u - restU) * toStored) << 16 | Signed8((v.v - restV) * toStored) << 8 |
                  static_cast<unsigned>(glint * 255.0f + 0.5f);
    }
  }
}
