// The water layers without a device: the ripple simulation against values worked out by hand, where
// drops fall, the grid's size and strip for every picture shape (never below 4 × 4 or above what
// 16-bit indices reach), the refraction table and the vertices with their clamps, the surface texture
// the layer draws them through; the lake's geometry,
// tint and turning bump matrix; and the stored forms of the three layers, old and current.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/class_registry.h"
#include "document/load_error.h"
#include "layers/ds_water_ring_light.h"
#include "layers/fake_lake_2d.h"
#include "layers/fake_undervater.h"
#include "layers/lake_geometry.h"
#include "layers/ripple_grid.h"
#include "layers/ripple_surface.h"
#include "platform/random/random.h"
#include "slideshow/register_show_classes.h"
#include "tests/document/archive_bytes.h"

namespace {

// [SECTION] Ripples

RippleGrid Grid(float sizeX, float sizeY, float rowFactor = 1.0f, float columnFactor = 1.0f) {
  RippleGrid grid;
  BuildRippleGrid(grid, sizeX, sizeY, rowFactor, columnFactor);
  return grid;
}

TEST(RippleGrid, TheRefractionTableBendsTheRayIntoWater) {
  const auto& table = RefractionTable();
  EXPECT_NEAR(table[0].refract, 0.8814f, 1e-4f);
  EXPECT_NEAR(table[0].refractScale, -0.7502f, 1e-4f);
  EXPECT_EQ(table[0].colour, 0xFD000000u);
  EXPECT_EQ(table[128].colour, 0x1F000000u);  // 127³ = 0x1F417F
  EXPECT_EQ(table[255].colour, 0u);
  // Looking straight down (entry 255) the ray goes on straight down: refract × N + E ≈ N / 0.75.
  const D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
  const D3DXVECTOR3 r = table[255].refractScale * (table[255].refract * up + up);
  EXPECT_NEAR(r.y, -1.0f, 0.01f);
}

TEST(RippleGrid, SizesFollowThePictureShapeWithinTheirLimits) {
  struct Case {
    float sizeX, sizeY, rowFactor, columnFactor;
    unsigned columns, rows;
  };
  const Case cases[] = {
      {40.0f, 30.0f, 1.0f, 1.0f, 128, 96},          // 1600 × 1200, the defaults
      {40.0f, 30.0f, 2.0f, 2.0f, 170, 384},         // 256 × 384 is over the cap: 65536 ÷ 384 columns
      {53.333336f, 30.0f, 1.0f, 1.0f, 128, 70},     // 16 : 9: 30 ÷ 53.333336 × 128 truncates to 71
      {3000.0f, 30.0f, 1.0f, 1.0f, 128, 4},         // 100 : 1 would give no rows at all
      {30.0f, 30000.0f, 1.0f, 1.0f, 4, 16384},      // 1 : 1000 would give no columns
      {40.0f, 30.0f, 4e7f, 4e7f, 4, 16384},         // the largest stored factors
      {40.0f, 30.0f, 0.0f, 0.0f, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sizeX << " x " << c.sizeY << " factors " << c.rowFactor);
    const RippleGridSize size = RippleGridSizeFor(c.sizeX, c.sizeY, c.rowFactor, c.columnFactor);
    EXPECT_EQ(size.columns, c.columns);
    EXPECT_EQ(size.rows, c.rows);
    EXPECT_LE(size.columns * size.rows, 65536u);
  }
  const RippleGrid grid = Grid(0.0f, 0.0f);  // a picture without a size counts as square
  EXPECT_EQ(grid.columns, 128u);
  EXPECT_EQ(grid.cells.size(), 128u * 128u);
}

TEST(RippleGrid, TheStripCoversTheGridWithNeighbouringTriangles) {
  for (const auto& [columns, rows] : {std::pair{4u, 4u}, {6u, 4u}, {4u, 10u}, {128u, 96u}, {170u, 384u}, {128u, 4u}}) {
    SCOPED_TRACE(testing::Message() << columns << " x " << rows);
    std::vector<std::uint16_t> indices(2 * columns * rows, 0xFFFF);
    WriteRippleIndices(columns, rows, indices);
    std::set<unsigned> seen;
    for (std::size_t i = 0; i < indices.size(); ++i) {
      ASSERT_LT(indices[i], columns * rows) << i;
      seen.insert(indices[i]);
      if (i < 2) continue;
      for (std::size_t a = i - 2; a < i; ++a) {
        for (std::size_t b = a + 1; b <= i; ++b) {
          const int ax = indices[a] % columns, ay = indices[a] / columns, bx = indices[b] % columns, by = indices[b] / columns;
          ASSERT_LE(std::abs(ax - bx), 1) << "triangle ending at " << i;
          ASSERT_LE(std::abs(ay - by), 1) << "triangle ending at " << i;
        }
      }
    }
    EXPECT_EQ(seen.size(), columns * rows) << "every vertex is drawn";
  }
}

TEST(RippleGrid, ADropPushesItsCellAndNeighboursDownAndLandsInside) {
  RippleGrid grid = Grid(30.0f, 30.0f);
  grid.columns = grid.rows = 4;
  grid.cells.assign(16, RippleCell{});
  grid.dropStrength = 0.5f;
  DropAt(grid, 2, 2);
  EXPECT_FLOAT_EQ(grid.At(2, 2).velocity, -0.125f);
  EXPECT_FLOAT_EQ(grid.At(1, 2).velocity, -0.0625f);
  EXPECT_FLOAT_EQ(grid.At(2, 3).velocity, -0.0625f);
  EXPECT_FLOAT_EQ(grid.At(3, 3).velocity, -0.03125f);
  EXPECT_FLOAT_EQ(grid.At(0, 0).velocity, 0.0f);
  DropAt(grid, 3, 2);  // on the edge: ignored
  EXPECT_FLOAT_EQ(grid.At(2, 2).velocity, -0.125f);

  // From the scene generator's start (41, 18467, …): x = 41 mod 126 + 1, y = 18467 mod 94 + 1.
  RippleGrid big = Grid(40.0f, 30.0f);
  ResetSceneRand();
  AddDrop(big);
  EXPECT_LT(big.At(42, 44).velocity, 0.0f);
  // Drops on the smallest grid (four rows) land on its two inner rows; a step holds the edges flat.
  RippleGrid small = Grid(3000.0f, 30.0f);
  ASSERT_EQ(small.rows, 4u);
  for (int i = 0; i < 200; ++i) AddDrop(small);
  float inner = 0.0f;
  for (unsigned x = 0; x < small.columns; ++x) inner += small.At(x, 1).velocity + small.At(x, 2).velocity;
  // Each drop: its centre and two sides on one inner row, three neighbours on the other.
  EXPECT_FLOAT_EQ(inner, -200 * 0.75f * small.dropStrength);
  SimulateRipples(small);
  for (unsigned x = 0; x < small.columns; ++x) EXPECT_FLOAT_EQ(small.At(x, 0).velocity + small.At(x, 3).velocity, 0.0f);
}

TEST(RippleGrid, StepsMatchValuesWorkedOutByHand) {
  // A drop of strength 0.5 at the centre of a 4 × 4 grid; damping 0.99, speed 1.
  RippleGrid grid = Grid(30.0f, 30.0f);
  grid.columns = grid.rows = 4;
  grid.cells.assign(16, RippleCell{});
  grid.dropStrength = 0.5f;
  grid.damping = 0.99f;
  DropAt(grid, 2, 2);
  SimulateRipples(grid);
  // All heights were 0: each inner velocity keeps 0.99 of itself; the last row is held flat, so the sum
  // is 2 × (−0.0309375) + 3 × (−0.061875) − 0.12375 = −0.37125 and the mean −0.0232031.
  EXPECT_NEAR(grid.mean, -0.023203125f, 1e-7f);
  EXPECT_NEAR(grid.At(2, 2).velocity, -0.12375f, 1e-7f);
  EXPECT_NEAR(grid.At(1, 1).velocity, -0.0309375f, 1e-7f);
  EXPECT_NEAR(grid.At(2, 2).height, -0.100546875f, 1e-7f);
  EXPECT_NEAR(grid.At(2, 3).height, 0.023203125f, 1e-7f) << "held flat, then lifted by the mean";
  EXPECT_FLOAT_EQ(grid.At(2, 3).velocity, 0.0f);
  // The second step reads the neighbours' heights: f = (3 × −0.0386719 + 0.0232031) ÷ 6 +
  // (2 × −0.0077344 + 2 × 0.0232031) ÷ 12 = −0.0128906, v = (f + 0.1005469) × 0.25 − 0.12375 × 0.99.
  SimulateRipples(grid);
  EXPECT_NEAR(grid.At(2, 2).velocity, -0.10059844f, 1e-6f);
  EXPECT_NEAR(grid.mean, -0.03547903f, 1e-6f);
  EXPECT_NEAR(grid.At(2, 2).height, -0.16566628f, 1e-6f);
}

// How far from (cx, cy) the highest wave is, and how high.
struct Crest {
  float distance = 0.0f, height = 0.0f;
};
Crest HighestWave(const RippleGrid& grid, unsigned cx, unsigned cy) {
  Crest crest;
  for (unsigned y = 0; y < grid.rows; ++y) {
    for (unsigned x = 0; x < grid.columns; ++x) {
      const float h = std::fabs(grid.At(x, y).height);
      if (h > crest.height) crest = {std::hypot(float(x) - float(cx), float(y) - float(cy)), h};
    }
  }
  return crest;
}

TEST(RippleGrid, RingsSpreadFromADropAndDieAwayWithTheDamping) {
  RippleGrid grid = Grid(30.0f, 30.0f, 1.0f, 0.5f);  // 64 × 64
  ASSERT_EQ(grid.columns, 64u);
  ASSERT_EQ(grid.rows, 64u);
  DropAt(grid, 32, 32);
  const auto steps = [&](int n) {
    for (int i = 0; i < n; ++i) SimulateRipples(grid);
    return HighestWave(grid, 32, 32);
  };
  const Crest first = steps(4), second = steps(36), third = steps(36);  // one, ten and nineteen frames
  EXPECT_LT(first.distance, 3.0f);
  EXPECT_GT(second.distance, 7.0f);
  EXPECT_GT(third.distance, second.distance + 5.0f) << "the ring runs outwards, a quarter of a cell a step";
  EXPECT_LT(third.height, first.height * 0.5f) << "and flattens as it widens";
  grid.damping = 0.9f;
  EXPECT_LT(steps(400).height, 1e-5f) << "damped, it dies away";
}

TEST(RippleGrid, WaveSpeedAndDampingFollowTheirFormulasAndTheWaterNeverGrowsWithoutEnd) {
  struct Case {
    unsigned waveSpeed, damping;
    float speedFactor, dampingValue;
  };
  const float top = 0.99f + 0.00018f * 55.0f;  // damping 105 keeps just under all of the velocity
  for (const Case& c : {Case{0, 0, 1.0f, 0.9f}, Case{100, 100, 3.0f, 0.999f}, Case{200, 50, 5.0f, 0.99f},
                        Case{450, 105, 10.0f, top}, Case{600, 0, 5.99f * 1.9f, 0.9f},
                        Case{4000000000u, 4000000000u, 5.99f * (1.0f + top), top}}) {
    SCOPED_TRACE(testing::Message() << "wave speed " << c.waveSpeed << ", damping " << c.damping);
    DS_WaterRingLight layer;
    layer.waveSpeed.Set(c.waveSpeed);
    layer.damping.Set(c.damping);
    layer.ApplyParameters();
    EXPECT_FLOAT_EQ(layer.Ripples().speedFactor, c.speedFactor);
    EXPECT_FLOAT_EQ(layer.Ripples().damping, c.dampingValue);
    // A drop a frame for 250 frames: the rings stay within a few drops' height.
    RippleGrid grid = Grid(30.0f, 30.0f);
    grid.speedFactor = layer.Ripples().speedFactor;
    grid.damping = layer.Ripples().damping;
    grid.dropStrength = 0.45f;
    float highest = 0.0f;
    for (int frame = 0; frame < 250; ++frame) {
      AddDrop(grid);
      for (int step = 0; step < 4; ++step) SimulateRipples(grid);
      for (const RippleCell& cell : grid.cells) highest = std::isfinite(cell.height) ? std::max(highest, std::fabs(cell.height)) : INFINITY;
    }
    EXPECT_LT(highest, 10.0f);
  }
}

TEST(RippleGrid, VerticesOfStillWaterShowThePictureAndSteepOrWideWaterStaysFinite) {
  RippleGrid grid = Grid(40.0f, 30.0f);
  std::vector<RippleVertex> vertices(grid.VertexCount());
  const D3DXVECTOR3 eye{0.0f, 120.0f, 0.0f};
  WriteRippleVertices(grid, eye, vertices);
  const RippleVertex& first = vertices.front();
  EXPECT_FLOAT_EQ(first.x, -20.0f);
  EXPECT_FLOAT_EQ(first.z, -15.0f);
  EXPECT_FLOAT_EQ(first.ny, 1.0f);
  // Still water shows the picture 1 % smaller, bent a little more towards the edges, where the eye
  // looks in at a slant.
  EXPECT_NEAR(first.u, 0.005f, 3e-3f);
  EXPECT_NEAR(first.v, 0.005f, 3e-3f);
  EXPECT_NEAR(vertices.back().u, 0.995f, 3e-3f);
  const RippleVertex& centre = vertices[48 * 128 + 64];
  EXPECT_NEAR(centre.u, 0.5f + 0.99f * centre.x / 40.0f, 1e-4f);

  // Slopes steeper than the view, and a grid so wide that its corners miss the sphere.
  for (RippleGrid g : {Grid(40.0f, 30.0f), Grid(300.0f, 30.0f)}) {
    for (std::size_t i = 0; i < g.cells.size(); ++i) g.cells[i].height = (i % 2 == 0 ? 1000.0f : -1000.0f);
    std::vector<RippleVertex> out(g.VertexCount());
    WriteRippleVertices(g, eye, out);
    for (const RippleVertex& v : out) {
      ASSERT_TRUE(std::isfinite(v.u) && std::isfinite(v.v) && std::isfinite(v.nx)) << v.x << ", " << v.z;
    }
  }
}

// The water's view: straight down from 120 units above the grid's centre.
D3DXMATRIX WaterView() {
  D3DXMATRIX camera, lift, view;
  D3DXMatrixRotationX(&camera, -1.5707964f);
  D3DXMatrixTranslation(&lift, 0.0f, 120.0f, 0.0f);
  camera *= lift;
  D3DXMatrixInverse(&view, nullptr, &camera);
  return view;
}

TEST(RippleSurface, TexelsCarryEachPointsCoordinateAndGlint) {
  RippleGrid grid = Grid(40.0f, 30.0f);
  grid.depth = 0.6f;
  DropAt(grid, 64, 48);
  DropAt(grid, 20, 10);
  for (int i = 0; i < 24; ++i) SimulateRipples(grid);
  std::vector<RippleVertex> points(grid.VertexCount());
  WriteRippleVertices(grid, D3DXVECTOR3{0.0f, 120.0f, 0.0f}, points);
  const float scale = RippleOffsetScale(grid, points, 0.0f);
  ASSERT_GT(scale, 1e-3f);
  const RippleLighting lighting{WaterView(), D3DXVECTOR3{0.5f, -1.0f, 1.0f}, 0.9f, 40.0f};
  std::vector<D3DCOLOR> texels(grid.VertexCount());
  WriteRippleSurface(grid, points, lighting, scale, texels);

  // Every point's coordinate comes back from its texel to within half a step of the 8-bit encoding.
  float worst = 0.0f;
  for (unsigned y = 0; y < grid.rows; ++y) {
    for (unsigned x = 0; x < grid.columns; ++x) {
      const D3DCOLOR t = texels[y * grid.columns + x];
      const D3DXVECTOR2 rest = RippleRestCoordinate(grid, x, y);
      const float u = rest.x + (float((t >> 16) & 0xFF) - 128.0f) / 127.0f * scale;
      const float v = rest.y + (float((t >> 8) & 0xFF) - 128.0f) / 127.0f * scale;
      const RippleVertex& p = points[y * grid.columns + x];
      worst = std::max({worst, std::abs(u - p.u), std::abs(v - p.v)});
      ASSERT_EQ(t >> 24, 0xFFu);
    }
  }
  EXPECT_LE(worst, 0.5f * scale / 127.0f + 1e-6f);
  EXPECT_NEAR(RippleRestCoordinate(grid, 0, 0).x, 0.5f - 0.5f * 0.97f, 1e-6f);

  // The scale grows at once, is kept while the shifts stay above half of it, and then shrinks.
  EXPECT_FLOAT_EQ(RippleOffsetScale(grid, points, 0.5f * scale), scale);
  EXPECT_FLOAT_EQ(RippleOffsetScale(grid, points, 1.5f * scale), 1.5f * scale);
  EXPECT_FLOAT_EQ(RippleOffsetScale(grid, points, 3.0f * scale), scale);

  // Glints, lit as the device lights a vertex: flat water at the centre turns its normal 24° from the
  // half-way vector (0.9 × 0.913⁴⁰ ≈ 0.024 → 6); a point whose normal is that vector shines with the
  // whole specular colour (0.9 → 230); without specular there are none.
  std::vector<RippleVertex> flat(grid.VertexCount());
  RippleGrid still = Grid(40.0f, 30.0f);
  WriteRippleVertices(still, D3DXVECTOR3{0.0f, 120.0f, 0.0f}, flat);
  const std::size_t centre = 48 * 128 + 64;
  D3DXVECTOR3 half = D3DXVECTOR3{-0.5f, 1.0f, -1.0f} * (1.0f / 1.5f) +
                     D3DXVECTOR3{-flat[centre].x, 120.0f, -flat[centre].z} * (1.0f / std::hypot(flat[centre].x, 120.0f, flat[centre].z));
  D3DXVec3Normalize(&half, &half);
  const std::size_t facing = centre + 1;
  flat[facing].nx = half.x, flat[facing].ny = half.y, flat[facing].nz = half.z;
  flat[facing].x = flat[centre].x, flat[facing].z = flat[centre].z;
  WriteRippleSurface(still, flat, lighting, 1e-3f, texels);
  EXPECT_NEAR(int(texels[centre] & 0xFF), 6, 1);
  EXPECT_NEAR(int(texels[facing] & 0xFF), 230, 1);
  WriteRippleSurface(still, flat, RippleLighting{WaterView(), D3DXVECTOR3{0.5f, -1.0f, 1.0f}, 0.0f, 40.0f}, 1e-3f, texels);
  EXPECT_EQ(texels[facing] & 0xFF, 0u);
}

// [SECTION] Lake

TEST(LakeGeometry, TheLakeMirrorsTheBandAboveItsWaterLine) {
  // 1600 × 1200 with the defaults: L = 0.375, the water from y = 750, the shore strip 743 … 750.
  const LakeLayout lake = PlaceLake(1600.0f, 1200.0f, 0.375f, 7, 1.0f);
  EXPECT_FLOAT_EQ(lake.waterLine, 750.0f);
  EXPECT_FLOAT_EQ(lake.water[0].y, 1200.0f);
  EXPECT_FLOAT_EQ(lake.water[1].v, 0.625f) << "the water line shows the row just above it";
  EXPECT_FLOAT_EQ(lake.water[0].v, 0.25f) << "the bottom shows row 300";
  EXPECT_FLOAT_EQ(lake.shore[0].y, 743.0f);
  EXPECT_FLOAT_EQ(lake.shore[1].y, 750.0f);
  EXPECT_FLOAT_EQ(lake.shore[2].x, 1600.0f);
  // Triangles (c1, c0, c2) and (c1, c2, c3); bump coordinates 0.01 at the water line's left corner.
  EXPECT_FLOAT_EQ(lake.mesh[0].y, 750.0f);
  EXPECT_FLOAT_EQ(lake.mesh[1].y, 1200.0f);
  EXPECT_FLOAT_EQ(lake.mesh[0].bumpU, 0.01f);
  EXPECT_FLOAT_EQ(lake.mesh[2].bumpV, 1.0f);
  EXPECT_FLOAT_EQ(lake.mesh[5].x, 1600.0f);
  EXPECT_FLOAT_EQ(lake.mesh[5].v, 0.625f);

  // Stored waterLevel 100: L is all but 0; the water and the shore lie on the bottom edge.
  FakeLake2D low;
  low.waterLevel.Set(100);
  EXPECT_NEAR(low.waterLevel.Result(), 0.0f, 1e-6f);
  const LakeLayout none = PlaceLake(1600.0f, 1200.0f, low.waterLevel.Result(), 7, 1.0f);
  EXPECT_NEAR(none.waterLine, 1200.0f, 0.01f);
  EXPECT_FLOAT_EQ(none.shore[0].y, none.shore[1].y);
}

TEST(LakeGeometry, TintRisesTowardsTheViewerAndTheBumpMatrixTurns) {
  FakeLake2D lake;
  const TintAlphas alphas = LakeTintAlphas(lake.tintStrength.Result(), lake.tintFade.Result());
  EXPECT_EQ(alphas.nearEdge, 63);
  EXPECT_EQ(alphas.waterLine, 26);
  EXPECT_EQ(LakeTintColour(lake.tintColour.Get(), 63), 0x3F008040u) << "0x00BBGGRR turned into ARGB";

  const std::array<float, 4> still = LakeBumpMatrix(0.0f);
  EXPECT_FLOAT_EQ(still[0], 0.04f);
  EXPECT_FLOAT_EQ(still[1], 0.0f);
  // The default speed turns it through 4.5 radians a second; speed 0 holds it.
  lake.Update(0.1f);
  lake.Update(0.2f);
  lake.Update(0.4f);
  EXPECT_NEAR(lake.speed.Phase(), 0.4f, 1e-6f);
  EXPECT_NEAR(lake.BumpMatrix()[2], 0.04f * std::sin(1.8f), 1e-6f);
  EXPECT_NEAR(lake.BumpMatrix()[1], -lake.BumpMatrix()[2], 1e-7f);
  FakeLake2D still2;
  still2.speed.Set(0);
  still2.Update(0.2f);
  EXPECT_FLOAT_EQ(still2.BumpMatrix()[0], 0.04f);

  // 128 << reflectionSize, kept within 128 … 2048.
  for (const auto& [size, side] : {std::pair{0, 128u}, {1, 256u}, {4, 2048u}, {-3, 128u}, {40, 2048u}}) {
    EXPECT_EQ(ReflectionSide(size), side) << size;
  }
  // The bump map made for a lake without one uses its signed range both ways.
  const std::vector<std::uint8_t> bump = MakeLakeBumpTexels(64);
  ASSERT_EQ(bump.size(), 64u * 64u * 2u);
  int lowest = 127, highest = -127;
  for (std::uint8_t b : bump) lowest = std::min<int>(lowest, static_cast<std::int8_t>(b)), highest = std::max<int>(highest, static_cast<std::int8_t>(b));
  EXPECT_LT(lowest, -60);
  EXPECT_GT(highest, 60);
}

// [SECTION] Stored forms

template <class T>
std::unique_ptr<T> ReadLayerAs(const Bytes& bytes) {
  ResourceBuffer buffer(bytes);
  ArchiveReader ar(buffer);
  std::unique_ptr<DS_2D_Light> object = ReadRegistered(LayerRegistry(), ar);
  EXPECT_EQ(buffer.Remaining(), 0u) << "every byte read";
  T* typed = dynamic_cast<T*>(object.get());
  if (typed != nullptr) object.release();
  return std::unique_ptr<T>(typed);
}

Bytes Layer() { return Cat({Str("DS_2D_Light"), U32(3), Str("pond.jpg"), I64(2), Str("DSM_Camera"), U32(1), I32(0), U32(110), U32(40)}); }
const char* const kLakeId = "{229FB83E-BC05-4DCF-A817-79CFE45F30A9}";

Bytes WaterRing(std::uint32_t v) {
  Bytes out = Cat({Str("DS_WaterRingLight"), U32(v)});
  if (v > 1) out = Cat({out, U32(10), U32(20), U32(30), U32(40), U32(100), U32(50), U32(60), U32(70), U32(80)});
  return Cat({out, I32(1), Layer()});
}
Bytes Lake(std::uint32_t v) {
  Bytes out = Cat({Str("FakeLake2D"), U32(v)});
  if (v > 1) out = Cat({out, U32(200), U32(25), U32(0), U32(100), U32(50), U32(20), U32(9), U32(12), I32(2), I32(0x00FF8040)});
  return Cat({out, Str(kLakeId), Str("lake"), Bool(false), Layer()});
}
Bytes FxSection() {
  return Cat({Str("DS_FX_Constructor"), U32(2), U32(40), I32(0), Str(kLakeId), Str("sea"), Bool(true), Str("common_res.dll"),
              I64(88), U32(50), Str("DS_ABObj_Constructor"), U32(1), Str("Underwater")});
}
Bytes Undervater(std::uint32_t v, std::uint32_t speed = 51) {
  const Bytes brush = v == 1 ? U32(speed) : Cat({Str("DS_UnderwaterFX"), U32(1), U32(80), U32(50), FxSection()});
  return Cat({Str("FakeUndervater"), U32(v), brush, Layer()});
}

class StoredWaterLayers : public ::testing::Test {
 protected:
  void SetUp() override { RegisterShowClasses(); }
};

TEST_F(StoredWaterLayers, EachVersionReadsItsFieldsAndThePlainLayer) {
  const auto rings = ReadLayerAs<DS_WaterRingLight>(WaterRing(2));
  ASSERT_NE(rings, nullptr);
  EXPECT_EQ(rings->waveSpeed.Get(), 10u);
  EXPECT_EQ(rings->depth.Get(), 50u);
  EXPECT_FLOAT_EQ(rings->dropRate.Result(), 60 * 0.016666668f);
  EXPECT_FLOAT_EQ(rings->specularPower.Result(), 64.0f);
  EXPECT_EQ(rings->wholeSlide.Get(), 1);
  EXPECT_EQ(rings->pictureLink.Name(), u"pond.jpg");
  EXPECT_FLOAT_EQ(rings->Ripples().damping, 0.999f) << "damping 100";
  EXPECT_FLOAT_EQ(rings->Ripples().speedFactor, 1.2f);
  const auto oldRings = ReadLayerAs<DS_WaterRingLight>(WaterRing(1));
  ASSERT_NE(oldRings, nullptr);
  EXPECT_EQ(oldRings->dropStrength.Get(), 50u) << "version 1 keeps the defaults";
  EXPECT_FLOAT_EQ(oldRings->Ripples().dropStrength, 0.45f);
  EXPECT_EQ(oldRings->wholeSlide.Get(), 1);

  const auto lake = ReadLayerAs<FakeLake2D>(Lake(2));
  ASSERT_NE(lake, nullptr);
  EXPECT_FLOAT_EQ(lake->bumpTiling.Result(), 2.0f);
  EXPECT_FLOAT_EQ(lake->speed.Result(), 0.5f);
  EXPECT_FLOAT_EQ(lake->waterLevel.Result(), 0.5f);
  EXPECT_EQ(lake->shoreHeight.Get(), 12u);
  EXPECT_EQ(lake->reflectionSize.Get(), 2);
  EXPECT_EQ(lake->tintColour.Get(), 0x00FF8040u);
  EXPECT_EQ(ToUtf8(GuidText(lake->lakeRecord.id)), kLakeId);
  EXPECT_EQ(lake->lakeRecord.text, u"lake");
  EXPECT_FALSE(lake->lakeRecord.flag);
  for (const std::uint32_t v : {0u, 1u}) {
    const auto old = ReadLayerAs<FakeLake2D>(Lake(v));
    ASSERT_NE(old, nullptr) << v;
    EXPECT_FLOAT_EQ(old->waterLevel.Result(), 0.375f) << "version " << v << " keeps the defaults";
    EXPECT_EQ(old->shoreHeight.Get(), 7u);
    EXPECT_EQ(ToUtf8(GuidText(old->lakeRecord.id)), kLakeId);
  }

  const auto under = ReadLayerAs<FakeUndervater>(Undervater(2));
  ASSERT_NE(under, nullptr);
  EXPECT_EQ(under->underwater.speed.Get(), 40u);
  EXPECT_EQ(under->underwater.amplitude.Get(), 80u);
  EXPECT_FLOAT_EQ(under->underwater.wavelength.Result(), 0.101f);
  EXPECT_EQ(under->pictureLink.Name(), u"pond.jpg");
  // Version 1 stores the speed alone, halved as it is read.
  for (const auto& [stored, speed] : {std::pair{51u, 25u}, {50u, 25u}, {1u, 0u}}) {
    const auto old = ReadLayerAs<FakeUndervater>(Undervater(1, stored));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->underwater.speed.Get(), speed) << stored;
    EXPECT_EQ(old->underwater.amplitude.Get(), 50u);
  }
}

TEST_F(StoredWaterLayers, CurrentLayoutsAreWrittenBackByteForByteAndEveryCutEndsTheLoad) {
  for (const Bytes& bytes : {WaterRing(2), Lake(2), Undervater(2)}) {
    const auto layer = ReadLayerAs<DS_2D_Light>(bytes);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(StoredBytes(*layer), bytes);
    for (std::size_t n = 0; n < bytes.size(); n += 5) {
      ResourceBuffer buffer(std::span<const std::uint8_t>(bytes.data(), n));
      ArchiveReader ar(buffer);
      EXPECT_THROW(ReadLayer(ar), MediaLoadError) << n;
    }
  }
}

}  // namespace
