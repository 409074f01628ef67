/*
 * Works out the lake's rectangles, colours, ripple matrix and bump texels as plain values.
 * PlaceLake cuts the full picture at the water level and derives the mesh, tint and shore strip
 * from that one rectangle, so their edges meet at the same water line. The remaining functions are
 * independent of it and of each other.
 */
#include "layers/lake_geometry.h"

#include <algorithm>
#include <cmath>

LakeRect CutToWaterLevel(const LakeRect& rect, float L) {
  const float yb = rect[0].y, yt = rect[1].y, vb = rect[0].v, vt = rect[1].v;
  const float top = yb + L * (yt - yb);
  const float topV = vb + L * (vt - vb);
  // Twice the step of the top edge, which turns the image over. On a picture 100 high with L = 0.4
  // the water line is at y = 60 with v = 0.6, and the bottom edge has v = 0.2. Above L = 0.5 the
  // bottom v passes the picture's top and goes negative.
  const float bottomV = vb + 2.0f * L * (vt - vb);
  LakeRect out = rect;
  out[0].v = out[2].v = bottomV;
  out[1].y = out[3].y = top;
  out[1].v = out[3].v = topV;
  return out;
}

LakeLayout PlaceLake(float W, float H, float L, unsigned shoreHeight, float bumpTiling) {
  LakeLayout lake;
  const LakeRect picture{LakeCorner{0.0f, H, 0.0f, 1.0f}, LakeCorner{0.0f, 0.0f, 0.0f, 0.0f},
                         LakeCorner{W, H, 1.0f, 1.0f}, LakeCorner{W, 0.0f, 1.0f, 0.0f}};
  lake.water = CutToWaterLevel(picture, L);
  const LakeRect& w = lake.water;
  lake.waterLine = w[1].y;

  const float T = bumpTiling;
  // In the corner order of `w`, so that the mesh can index both by the same c.
  const std::array<std::array<float, 2>, 4> bump = {{{0.01f, T}, {0.01f, 0.01f}, {T, T}, {T, 0.01f}}};
  const auto vertex = [&](int c) {
    return LakeVertex{w[c].x, w[c].y, 0.0f, bump[c][0], bump[c][1], w[c].u, w[c].v};
  };
  lake.mesh = {vertex(1), vertex(0), vertex(2), vertex(1), vertex(2), vertex(3)};

  for (int c = 0; c < 4; ++c) lake.tint[c] = LakeCorner{w[c].x, w[c].y, 0.0f, 0.0f};
  // shoreHeight up to rounding; zero when the lake has no height.
  const double band = H > 0.0f && L > 0.0f ? static_cast<double>(shoreHeight) * ((w[0].y - w[1].y) / H) / L : 0.0;
  // Clamped before the narrowing so that a tiny L cannot produce a huge strip, and cut to whole
  // pixels.
  const float s = std::isfinite(band) ? static_cast<float>(std::trunc(std::clamp(band, -1e7, 1e7))) : 0.0f;
  const float width = std::trunc(w[2].x - w[0].x);
  const float yw = lake.waterLine;
  // The upper edge comes first here, unlike the bottom-first order of the water. With the water
  // line at 60 and s = 20 the strip covers y 40 to 60.
  lake.shore = {LakeCorner{0.0f, yw - s}, LakeCorner{0.0f, yw}, LakeCorner{width, yw - s}, LakeCorner{width, yw}};
  return lake;
}

TintAlphas LakeTintAlphas(float strength, float fade) {
  const float A = strength, B = A * (1.0f - fade);
  const auto byte = [](float a) {
    // The clamp comes first because converting a float outside the byte's range is undefined. The
    // fraction is dropped: strength 0.5 with fade 0.5 gives 127 and 63.
    const float v = std::clamp(a * 255.0f, 0.0f, 255.0f);
    return static_cast<std::uint8_t>(v);
  };
  return {byte(A), byte(B)};
}

// Swaps red and blue and drops the stored top byte: 0x00332211 with alpha 0x80 becomes 0x80112233.
D3DCOLOR LakeTintColour(std::uint32_t stored, std::uint8_t alpha) {
  const std::uint32_t r = stored & 0xFF, g = (stored >> 8) & 0xFF, b = (stored >> 16) & 0xFF;
  return (static_cast<D3DCOLOR>(alpha) << 24) | (r << 16) | (g << 8) | b;
}

std::array<float, 4> LakeBumpMatrix(float phase) {
  // One full turn takes a phase of 2π ÷ 4.5, about 1.4.
  const float angle = (phase * 0.5f) * 9.0f;
  const float c = 0.04f * std::cos(angle), s = 0.04f * std::sin(angle);
  return {c, -s, s, c};
}

unsigned ReflectionSide(int reflectionSize) { return 128u << std::clamp(reflectionSize, 0, 4); }

std::vector<std::uint8_t> MakeLakeBumpTexels(unsigned side) {
  // Slopes of a sum of waves with whole numbers of crests across the map, so that it tiles; the waves
  // run mostly across the lake, as ripples seen from the shore do.
  struct Wave {
    float kx, ky, amplitude, phase;
  };
  static constexpr Wave kWaves[] = {{3, 11, 1.0f, 0.0f},  {-5, 17, 0.7f, 1.3f}, {7, 23, 0.5f, 2.1f},
                                    {-2, 29, 0.45f, 0.4f}, {11, 37, 0.3f, 2.9f}, {-13, 47, 0.25f, 1.7f},
                                    {1, 7, 0.8f, 0.9f},    {17, 5, 0.2f, 2.4f}};
  constexpr float kTwoPi = 6.2831853f;
  float largest = 0.0f;
  // The bound no slope can exceed, reached only if all waves peaked together in one direction.
  for (const Wave& w : kWaves) largest += w.amplitude * std::hypot(w.kx, w.ky);
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(side) * side * 2);
  for (unsigned y = 0; y < side; ++y) {
    for (unsigned x = 0; x < side; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(side), v = static_cast<float>(y) / static_cast<float>(side);
      float du = 0.0f, dv = 0.0f;  // scaled below so that typical slopes use most of a signed byte
      for (const Wave& w : kWaves) {
        const float c = w.amplitude * std::cos(kTwoPi * (w.kx * u + w.ky * v) + w.phase);
        du += c * w.kx;
        dv += c * w.ky;
      }
      const auto byte = [&](float d) {
        // The factor 2.5 clips slopes beyond 0.4 of the bound. Limiting to ±127 keeps the signed
        // byte symmetric.
        const float scaled = std::clamp(d / largest * 127.0f * 2.5f, -127.0f, 127.0f);
        return static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(scaled)));
      };
      texels[(static_cast<std::size_t>(y) * side + x) * 2] = byte(du);
      texels[(static_cast<std::size_t>(y) * side + x) * 2 + 1] = byte(dv);
    }
  }
  return texels;
}
