// The built resource library: every id the document classes name is there, each picture decodes to the
// size and layout its users expect, and each mesh loads with sensible geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "document/library_file.h"
#include "platform/gfx/effect_format.h"
#include "platform/image/picture.h"
#include "platform/mesh/mesh_data.h"

namespace {

const ResourceLibrary& Library() {
  static const std::optional<ResourceLibrary> library = [] {
    std::ifstream in(TESSALOOM_LIBRARY_FILE, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto result = ResourceLibrary::FromBytes(std::move(bytes), &error);
    EXPECT_TRUE(result.has_value()) << error;
    return result;
  }();
  return *library;
}

Picture PictureOf(std::uint16_t id) {
  const auto bytes = Library().Find(kResourceTypeDds, id);
  EXPECT_FALSE(bytes.empty()) << "picture " << id;
  return DecodePicture(bytes);
}

MeshData MeshOf(std::uint16_t id) {
  const auto bytes = Library().Find(kResourceTypeDds, id);
  EXPECT_FALSE(bytes.empty()) << "mesh " << id;
  return LoadXMesh(bytes);
}

TEST(ResourceLibrary, HoldsEveryPictureDecodedAtItsSize) {
  struct Expected {
    std::uint16_t id;
    std::uint32_t width, height;
    PictureFormat format;
  };
  const Expected pictures[] = {
      {5, 512, 384, PictureFormat::A8R8G8B8},   {6, 64, 64, PictureFormat::A8R8G8B8},
      {7, 256, 256, PictureFormat::A8R8G8B8},   {8, 256, 256, PictureFormat::A8R8G8B8},
      {40, 32, 780, PictureFormat::A8R8G8B8},   {58, 256, 256, PictureFormat::A8R8G8B8},
      {59, 256, 256, PictureFormat::A8R8G8B8},  {60, 256, 128, PictureFormat::A8R8G8B8},
      {62, 128, 128, PictureFormat::V8U8},      {71, 256, 256, PictureFormat::A8R8G8B8},
      {72, 64, 64, PictureFormat::A8R8G8B8},    {89, 256, 256, PictureFormat::V8U8},
      {93, 256, 256, PictureFormat::A8R8G8B8},  {95, 256, 64, PictureFormat::A8R8G8B8},
      {98, 256, 64, PictureFormat::A8R8G8B8},
  };
  for (const Expected& e : pictures) {
    const Picture picture = PictureOf(e.id);
    ASSERT_TRUE(picture.ok()) << "picture " << e.id << ": " << picture.error;
    EXPECT_EQ(picture.width, e.width) << "picture " << e.id;
    EXPECT_EQ(picture.height, e.height) << "picture " << e.id;
    EXPECT_EQ(picture.format, e.format) << "picture " << e.id;
  }
  EXPECT_EQ(Library().Size(), 18u + 1u + 9u) << "18 pictures and meshes, the glow effect and 9 brush effects";
}

// The falling code counts a strip's glyphs as its height ÷ width + 2, so the strip is that many cells of
// equal height, and each cell holds a glyph: some pixels lit, the cell's border clear.
TEST(ResourceLibrary, GlyphStripIsCellsEachWithAGlyph) {
  const Picture strip = PictureOf(40);
  ASSERT_TRUE(strip.ok());
  const std::uint32_t cells = strip.height / strip.width + 2;
  ASSERT_EQ(strip.height % cells, 0u);
  const std::uint32_t cellHeight = strip.height / cells;
  const PictureLevel& level = strip.levels[0];
  for (std::uint32_t cell = 0; cell < cells; ++cell) {
    int lit = 0, border = 0;
    for (std::uint32_t y = 0; y < cellHeight; ++y) {
      for (std::uint32_t x = 0; x < strip.width; ++x) {
        const std::uint8_t alpha = level.bytes[(cell * cellHeight + y) * level.pitch + x * 4 + 3];
        if (alpha > 128) ++lit;
        if (alpha > 0 && (x == 0 || y == 0 || x == strip.width - 1 || y == cellHeight - 1)) ++border;
      }
    }
    EXPECT_GT(lit, 40) << "glyph " << cell;
    EXPECT_EQ(border, 0) << "glyph " << cell;
  }
}

// Bump maps are offsets both ways: signed values on either side of zero, not a flat map.
TEST(ResourceLibrary, BumpMapsHoldOffsetsOfBothSigns) {
  for (const int id : {62, 89}) {
    const Picture map = PictureOf(static_cast<std::uint16_t>(id));
    ASSERT_TRUE(map.ok());
    int negative = 0, positive = 0;
    for (const std::uint8_t byte : map.levels[0].bytes) {
      const auto value = static_cast<std::int8_t>(byte);
      if (value < -8) ++negative;
      if (value > 8) ++positive;
    }
    EXPECT_GT(negative, 1000) << "bump map " << id;
    EXPECT_GT(positive, 1000) << "bump map " << id;
  }
}

TEST(ResourceLibrary, MeshesLoadWithTheirShapes) {
  const MeshData body = MeshOf(68);
  ASSERT_TRUE(body.error.empty()) << body.error;
  EXPECT_GE(body.FaceCount(), 100u);
  // Long along z, thin across.
  float maxX = 0, maxZ = 0;
  for (const MeshVertex& v : body.vertices) {
    maxX = std::max(maxX, std::abs(v.position.x));
    maxZ = std::max(maxZ, std::abs(v.position.z));
  }
  EXPECT_GT(maxZ, 4 * maxX);

  // The wing is flat in y and hinged on the z axis: nothing on the negative x side.
  const MeshData wing = MeshOf(69);
  ASSERT_TRUE(wing.error.empty()) << wing.error;
  EXPECT_GE(wing.FaceCount(), 8u);
  for (const MeshVertex& v : wing.vertices) {
    EXPECT_FLOAT_EQ(v.position.y, 0.0f);
    EXPECT_GE(v.position.x, 0.0f);
  }

  // The clock is a flat disc of radius 50 in the xz plane, centred on the origin.
  const MeshData clock = MeshOf(70);
  ASSERT_TRUE(clock.error.empty()) << clock.error;
  EXPECT_EQ(clock.FaceCount(), 48u);
  EXPECT_NEAR(clock.radius, 50.0f, 2.5f);
  for (const MeshVertex& v : clock.vertices) {
    EXPECT_FLOAT_EQ(v.position.y, 0.0f);
    EXPECT_LE(std::hypot(v.position.x, v.position.z), 50.005f);
    EXPECT_GE(v.tu, 0.0f);
    EXPECT_LE(v.tu, 1.0f);
  }
}

// The glow effect is ours, with the techniques and parameters the glowing sprites set.
TEST(ResourceLibrary, GlowEffectHasItsTechniquesAndParameters) {
  std::string error;
  const std::optional<EffectDesc> glow = ParseEffect(Library().Find(kResourceTypeRcData, 97), &error);
  ASSERT_TRUE(glow.has_value()) << error;
  std::vector<std::string> techniques, params;
  for (const EffectTechniqueDesc& t : glow->techniques) techniques.push_back(t.name);
  for (const EffectParamDesc& p : glow->params) params.push_back(p.name);
  EXPECT_EQ(techniques, (std::vector<std::string>{"Blend_Max", "Blend_Normal", "Blend_Screen", "Common"}));
  EXPECT_EQ(params, (std::vector<std::string>{"Texture1", "Texture2", "BlendColor"}));
}

}  // namespace
