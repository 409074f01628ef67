#include "brushes/noise.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The lattice value at n; all products and sums wrap modulo 2³².
float Lattice(std::int32_t n) {
  auto k = static_cast<std::uint32_t>(n);
  k = k ^ (k << 13);
  const std::uint32_t m = (k * (k * k * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
  return 1.0f - static_cast<float>(m) / 1073741824.0f;
}

}  // namespace

float Noise1(float x) {
  // Beyond int the lattice repeats anyway; clamping keeps the conversion defined (NaN counts as 0).
  const float limit = static_cast<float>(std::numeric_limits<std::int32_t>::max() - 1);
  if (!(std::fabs(x) < limit)) x = std::isnan(x) ? 0.0f : std::copysign(limit, x);
  const auto i = static_cast<std::int32_t>(x);
  const float f = x - static_cast<float>(i);
  const float t = (1.0f - std::cos(f * 3.1415927f)) * 0.5f;
  return Lattice(i) * (1.0f - t) + Lattice(i + 1) * t;
}

float Noise(float x, float scale, float persistence, int octaves) {
  float sum = 0.0f, weight = 1.0f, frequency = 1.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * Noise1(frequency * x / scale);
    weight *= persistence;
    frequency *= 2.0f;
  }
  return sum;
}
