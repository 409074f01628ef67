/*
 * Turns a picture's shape into a grid of water cells, steps their velocities and heights, and
 * projects the surface into refracted vertices. BuildRippleGrid comes first: it sizes the cells,
 * and drops, steps and vertex writing do nothing while there are fewer cells than vertices. A drop
 * changes velocities alone, so it shows in the heights only after the next step. The indices
 * depend on columns and rows only and stay valid until the grid's size changes.
 */
#include "layers/ripple_grid.h"

#include <algorithm>
#include <cmath>

#include "platform/random/random.h"

namespace {

constexpr unsigned kMaxVertices = 65536;  // what 16-bit indices reach
constexpr unsigned kMinSide = 4;          // a drop needs an inner cell with neighbours all round

// Snell's law per entry: a is the cosine of incidence, b its sine, c the refracted sine and d the
// refracted cosine. The last cosine is 255/256, not 1, so b and c never reach zero and both
// divisions hold.
std::array<RefractionEntry, 256> MakeRefractionTable() {
  std::array<RefractionEntry, 256> table{};
  for (unsigned i = 0; i < table.size(); ++i) {
    const float a = static_cast<float>(i) * 0.00390625f;
    const float b = std::sin(std::acos(a));
    const float c = b / 1.333f;
    const float d = std::cos(std::asin(c));
    table[i].refract = (b / c) * d - a;
    table[i].refractScale = -c / b;
    const std::uint32_t cube = (255u - i) * (255u - i) * (255u - i);
    // Bits 16 to 23 of the cube become the alpha. Entry 0 gives 255³ = 0xFD02FF and alpha 253,
    // entry 128 gives 127³ = 0x1F417F and alpha 31, entry 255 gives 0, so the colour fades as the
    // view nears the normal.
    table[i].colour = (cube & 0xFFFF0000u) << 8;
  }
  return table;
}

unsigned Even(unsigned n) { return n & ~1u; }

}  // namespace

const std::array<RefractionEntry, 256>& RefractionTable() {
  static const std::array<RefractionEntry, 256> table = MakeRefractionTable();
  return table;
}

RippleGridSize RippleGridSizeFor(float sizeX, float sizeY, float rowFactor, float columnFactor) {
  // Computed in double and clamped before any conversion: stored factors reach 4 × 10⁷ and a picture's
  // shape can be anything, and an out-of-range conversion would be undefined.
  const double shape = sizeX > 0.0f && std::isfinite(sizeY / sizeX) ? static_cast<double>(sizeY) / sizeX : 1.0;
  const double c0 = std::clamp(std::floor(static_cast<double>(columnFactor) * 128.0), 0.0, 1e9);
  // Rows follow the unrounded column count: factors of 1 and a 40 × 30 picture give 128 columns
  // and 128 × 0.75 = 96 rows.
  const double r = std::clamp(std::floor(c0 * shape * static_cast<double>(rowFactor)), 0.0, 1e9);
  RippleGridSize size;
  size.columns = Even(static_cast<unsigned>(std::min(c0, 1e9)));
  size.rows = Even(static_cast<unsigned>(r));
  // At most 16384 rows, so that the smallest width of 4 columns still fits the vertex limit.
  size.rows = std::clamp(size.rows, kMinSide, kMaxVertices / kMinSide);
  size.columns = std::max(size.columns, kMinSide);
  // Rows win and columns give way: 512 × 512 is too many, so the columns drop to 65536 / 512 =
  // 128. The product is taken in 64 bits because the columns may still be near 10⁹ here.
  if (static_cast<std::uint64_t>(size.columns) * size.rows > kMaxVertices) {
    size.columns = std::max(Even(kMaxVertices / size.rows), kMinSide);
  }
  return size;
}

void BuildRippleGrid(RippleGrid& grid, float sizeX, float sizeY, float rowFactor, float columnFactor) {
  // The negated comparisons also catch not-a-number. One bad side replaces both, since the shape
  // is then meaningless, and the reciprocals below never divide by zero.
  if (!(sizeX > 0.0f) || !(sizeY > 0.0f) || !std::isfinite(sizeX) || !std::isfinite(sizeY)) sizeX = sizeY = 30.0f;
  const RippleGridSize size = RippleGridSizeFor(sizeX, sizeY, rowFactor, columnFactor);
  grid.columns = size.columns;
  grid.rows = size.rows;
  grid.sizeX = sizeX;
  grid.sizeY = sizeY;
  grid.invSizeX = 1.0f / sizeX;
  grid.invSizeY = 1.0f / sizeY;
  grid.mean = 0.0f;
  // Any motion is lost on a rebuild, while speedFactor, dropStrength, damping and depth keep their
  // values.
  grid.cells.assign(grid.VertexCount(), RippleCell{});
}

void WriteRippleIndices(unsigned columns, unsigned rows, std::span<std::uint16_t> out) {
  const std::size_t total = std::min<std::size_t>(out.size(), 2u * static_cast<std::size_t>(columns) * rows);
  const unsigned vertexCount = columns * rows;
  std::size_t written = 0;
  // Stops at the end of a short span instead of overrunning it.
  const auto emit = [&](int x, int y) {
    if (written >= total) return;
    const long index = static_cast<long>(y) * columns + x;
    out[written++] = index >= 0 && index < static_cast<long>(vertexCount) ? static_cast<std::uint16_t>(index) : 0;
  };
  int d = 0, e = 0, n = static_cast<int>(columns), m = static_cast<int>(rows);
  // Each lap emits an outer vertex, then its inner neighbour, along the top, right, bottom and
  // left. On a 4 × 4 grid the first lap writes 8 + 6 + 6 + 4 = 24 indices and the inner 2 × 2 lap
  // 4 + 2 + 2 = 8, together the 32 expected.
  while (written < total && n > 0 && m > 0) {
    for (int x = d; x <= d + n - 1; ++x) emit(x, e), emit(x, e + 1);
    if (m > 1) {
      for (int y = e + 1; y <= e + m - 1; ++y) emit(d + n - 1, y), emit(d + n - 2, y);
    }
    if (n > 1) {
      for (int x = d + n - 2; x >= d; --x) emit(x, e + m - 1), emit(x, e + m - 2);
    }
    if (m > 2) {
      for (int y = e + m - 2; y >= e + 1; --y) emit(d, y), emit(d + 1, y);
    }
    ++d, ++e, n -= 2, m -= 2;
  }
  // Only odd sizes, which the grid never has, leave a tail: degenerate triangles at the last vertex.
  const std::uint16_t last = written > 0 ? out[written - 1] : 0;
  for (std::size_t i = written; i < total; ++i) out[i] = last;
}

void DropAt(RippleGrid& grid, unsigned x, unsigned y) {
  if (x < 1 || y < 1 || x + 1 >= grid.columns || y + 1 >= grid.rows || grid.cells.size() < grid.VertexCount()) return;
  // The nine weights add up to 1, so a drop takes exactly dropStrength from the total velocity.
  // Drops on the same cell add up.
  const float s = grid.dropStrength;
  grid.At(x, y).velocity -= s * 0.25f;
  grid.At(x - 1, y).velocity -= s * 0.125f;
  grid.At(x + 1, y).velocity -= s * 0.125f;
  grid.At(x, y - 1).velocity -= s * 0.125f;
  grid.At(x, y + 1).velocity -= s * 0.125f;
  grid.At(x - 1, y - 1).velocity -= s * 0.0625f;
  grid.At(x + 1, y - 1).velocity -= s * 0.0625f;
  grid.At(x - 1, y + 1).velocity -= s * 0.0625f;
  grid.At(x + 1, y + 1).velocity -= s * 0.0625f;
}

void AddDrop(RippleGrid& grid) {
  if (grid.columns < 3 || grid.rows < 3) return;
  // With 128 columns this gives 1 to 126, which DropAt accepts. The guard above keeps the divisor
  // from being zero. Separate statements fix the order of the two draws, so the same random
  // sequence places the same drop.
  const unsigned x = static_cast<unsigned>(SceneRand()) % (grid.columns - 2) + 1;
  const unsigned y = static_cast<unsigned>(SceneRand()) % (grid.rows - 2) + 1;
  DropAt(grid, x, y);
}

void SimulateRipples(RippleGrid& grid) {
  const unsigned W = grid.columns, H = grid.rows;
  if (W < 2 || H < 2 || grid.cells.size() < grid.VertexCount()) return;
  RippleCell* cells = grid.cells.data();
  const float damping = grid.damping;
  float sum = 0.0f;
  // In place, row by row, as the field is read: a flat edge cell is zeroed before its neighbours read it.
  for (unsigned x = 0; x < W; ++x) cells[x] = RippleCell{};
  for (unsigned y = 1; y + 1 < H; ++y) {
    RippleCell* up = cells + (y - 1) * W;
    RippleCell* row = cells + y * W;
    RippleCell* down = cells + (y + 1) * W;
    row[0] = RippleCell{};
    for (unsigned x = 1; x < W; ++x) {
      // The last column is simulated and takes the flat first column as its right neighbour.
      const unsigned l = x - 1, r = x + 1 < W ? x + 1 : 0;
      // The weights, four of 1/6 and four of 1/12, add up to 1, so a level surface feels no pull.
      const float f = (row[l].height + row[r].height + up[x].height + down[x].height) * 0.16666667f +
                      (up[r].height + up[l].height + down[l].height + down[r].height) * 0.083333336f;
      RippleCell& c = row[x];
      // Heights of simulated cells stay untouched until the loop at the end, so every velocity
      // here comes from the old surface. A still cell at height 1 among zeros gets velocity -0.25.
      c.velocity = (f - c.height) * 0.25f + c.velocity * damping;
      sum += c.velocity + c.height;
    }
  }
  RippleCell* last = cells + (H - 1) * W;
  for (unsigned x = 0; x < W; ++x) last[x] = RippleCell{};
  // The sum predicts the new heights for a speedFactor of 1; subtracting its mean then brings the
  // total height back to zero, so the water neither rises nor sinks.
  grid.mean = sum / static_cast<float>(W * H);
  const float speed = grid.speedFactor, mean = grid.mean;
  const std::size_t count = grid.VertexCount();
  // Edge cells, zeroed above, take the subtraction too and end the step at minus the mean.
  for (std::size_t i = 0; i < count; ++i) cells[i].height += cells[i].velocity * speed - mean;
}

void WriteRippleVertices(const RippleGrid& grid, const D3DXVECTOR3& eye, std::span<RippleVertex> out) {
  const unsigned W = grid.columns, H = grid.rows;
  if (W < 2 || H < 2 || out.size() < grid.VertexCount() || grid.cells.size() < grid.VertexCount()) return;
  const std::array<RefractionEntry, 256>& table = RefractionTable();
  const RippleCell* cells = grid.cells.data();
  // W vertices span W - 1 intervals, so the last one lands on the far edge.
  const float dx = grid.sizeX / static_cast<float>(W - 1), dz = grid.sizeY / static_cast<float>(H - 1);
  // Must match the factor in RippleRestCoordinate, which the surface texture measures shifts from.
  // A depth of 0.2 gives 0.99, so the left edge rests at u = 0.005.
  const float g = 1.0f - 0.05f * grid.depth;
  const float gx = g * grid.invSizeX, gz = g * grid.invSizeY;
  RippleVertex* v = out.data();
  for (unsigned y = 0; y < H; ++y) {
    const RippleCell* up = cells + (y > 0 ? y - 1 : H - 1) * W;
    const RippleCell* row = cells + y * W;
    const RippleCell* down = cells + (y + 1 < H ? y + 1 : 0) * W;
    const float z = -grid.sizeY * 0.5f + dz * static_cast<float>(y);
    for (unsigned x = 0; x < W; ++x, ++v) {
      const unsigned l = x > 0 ? x - 1 : W - 1, r = x + 1 < W ? x + 1 : 0;
      const float px = -grid.sizeX * 0.5f + dx * static_cast<float>(x);
      const float h = row[x].height;
      // Left column minus right column here, upper row minus lower row below, three cells each.
      // With an upward part of 1 the length is never zero.
      const float nx = (row[l].height - row[r].height) + (up[l].height - down[r].height) - (up[r].height - down[l].height);
      const float nz = (up[l].height - down[r].height) + (up[x].height - down[x].height) + (up[r].height - down[l].height);
      const float nInv = 1.0f / std::sqrt(nx * nx + 1.0f + nz * nz);
      const D3DXVECTOR3 N{nx * nInv, nInv, nz * nInv};
      D3DXVECTOR3 E{eye.x - px, eye.y - h, eye.z - z};
      const float eLength = std::sqrt(E.x * E.x + E.y * E.y + E.z * E.z);
      E = eLength > 0.0f ? E * (1.0f / eLength) : D3DXVECTOR3{0.0f, 1.0f, 0.0f};
      // The cosine is negative only for slopes steeper than the view; such points take entry 0.
      const float k = std::round((N.x * E.x + N.y * E.y + N.z * E.z) * 255.0f);
      const RefractionEntry& entry = table[k > 0.0f ? static_cast<std::size_t>(std::min(k, 255.0f)) : 0];
      const D3DXVECTOR3 R = entry.refractScale * (entry.refract * N + E);
      const D3DXVECTOR3 Q{px, h - 20.0f, z};
      // R has about unit length, so the distance t solves t² + bt + c = 0, with 1225 = 35². From
      // the origin straight down, b = 40 and c = -825, so t = (70 - 40) / 2 = 15, and a depth of
      // 0.2 leaves w = 3.
      const float b = 2.0f * (R.x * Q.x + R.y * Q.y + R.z * Q.z);
      const float c = Q.x * Q.x + Q.y * Q.y + Q.z * Q.z - 1225.0f;
      // A ray that misses the sphere (far corners of very wide pictures) takes its nearest approach.
      const float t = (std::sqrt(std::max(b * b - 4.0f * c, 0.0f)) - b) * 0.5f;
      const float w = t * grid.depth;
      *v = RippleVertex{px, h, z, N.x, N.y, N.z, entry.colour, (px + w * R.x) * gx + 0.5f, (z + w * R.z) * gz + 0.5f};
    }
  }
}
