// Pictures as device textures: every file kind draws the right way up, the texture info keeps the
// source size and the caller's preset on failure, and mip levels are uploaded as stored or generated.
#include <gtest/gtest.h>

#include "platform/image/picture_texture.h"
#include "tests/platform/gfx/gl_test_util.h"
#include "tests/platform/image/picture_fixtures.h"

using namespace fixtures;

namespace {

// The bytes of one level, read back through a read-only lock, rows packed.
Bytes LevelBytes(Texture& texture, UINT level, std::size_t row_bytes, std::size_t rows) {
  D3DLOCKED_RECT locked{};
  Bytes out;
  if (FAILED(texture.LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) return out;
  for (std::size_t r = 0; r < rows; ++r) {
    const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + r * static_cast<std::size_t>(locked.Pitch);
    out.insert(out.end(), row, row + row_bytes);
  }
  texture.UnlockRect(level);
  return out;
}

// A 2 × 2 picture, red and green over blue and yellow, as a top-row-first A8R8G8B8 DDS.
Bytes QuadrantDds() {
  return Dds({2, 2, 1, 0, PfA8R8G8B8()},
             {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 0, 255, 255, 255});
}

class PictureTextureTest : public GlTest {};

}  // namespace

TEST_F(PictureTextureTest, EveryKindOfPictureDrawsTheRightWayUp) {
  // Red | green over blue | yellow in each file kind (BMP and TGA store rows bottom first); the JPEG
  // photo is stored on its side with EXIF orientation 6, red | green over blue | white, which turned
  // clockwise shows blue | red over white | green.
  Rgba small{2, 2, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}};
  struct Case {
    const char* name;
    Bytes file;
    std::uint32_t width, height;
    D3DCOLOR tl, tr, bl, br;
    int tolerance;
  };
  const Case cases[] = {
      {"PNG", Encode(small, Encoding::Png), 2, 2, kRed, kGreen, kBlue, kYellow, 2},
      {"BMP", Encode(small, Encoding::Bmp), 2, 2, kRed, kGreen, kBlue, kYellow, 2},
      {"TGA", Encode(small, Encoding::TgaRaw), 2, 2, kRed, kGreen, kBlue, kYellow, 2},
      {"TGA RLE", Encode(small, Encoding::TgaRle), 2, 2, kRed, kGreen, kBlue, kYellow, 2},
      {"DDS", QuadrantDds(), 2, 2, kRed, kGreen, kBlue, kYellow, 2},
      {"JPEG turned by EXIF", WithSegmentAfterSoi(Encode(Quadrants(32, 16), Encoding::Jpeg), ExifSegment(6, false)), 16,
       32, kBlue, kRed, kWhite, kGreen, 40},
  };
  SetPictureStates();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextureInfo info = TextureFromMemory(*device_, c.file);
    ASSERT_TRUE(info.texture);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    device_->SetTexture(0, info.texture);
    const auto quad = PixelQuad(0, 0, float(kWidth), float(kHeight), kWhite);
    DrawStrip<VertexRhwDiffuseTex>(*device_, MakeVertices(*device_, quad, kFvfRhwDiffuseTex), kFvfRhwDiffuseTex, 4);
    const FramePixels frame = Frame();
    EXPECT_TRUE(ColorNear(frame.At(kWidth / 4, kHeight / 4), c.tl, c.tolerance)) << "top left";
    EXPECT_TRUE(ColorNear(frame.At(3 * kWidth / 4, kHeight / 4), c.tr, c.tolerance)) << "top right";
    EXPECT_TRUE(ColorNear(frame.At(kWidth / 4, 3 * kHeight / 4), c.bl, c.tolerance)) << "bottom left";
    EXPECT_TRUE(ColorNear(frame.At(3 * kWidth / 4, 3 * kHeight / 4), c.br, c.tolerance)) << "bottom right";
  }
}

TEST_F(PictureTextureTest, TextureInfoKeepsTheSourceSizeOrThePresetOnFailure) {
  Rgba wide{4, 2, 3, Bytes(24, 128)};
  const Bytes png = Encode(wide, Encoding::Png);
  Bytes damaged = png;
  damaged.resize(damaged.size() / 2);
  damaged[1] = 'X';  // no longer a PNG signature either
  struct Case {
    const char* name;
    Bytes bytes;
    std::uint32_t preset_w, preset_h;
    bool texture;
    std::uint32_t width, height;
    float aspect;
  };
  const Case cases[] = {
      {"picture", png, 0, 0, true, 4, 2, 0.5f},
      {"picture replaces the preset", png, 800, 600, true, 4, 2, 0.5f},
      {"damaged, library preset", damaged, 800, 600, false, 800, 600, 0.75f},
      {"no bytes, library preset", {}, 800, 600, false, 800, 600, 0.75f},
      {"damaged, no preset", damaged, 0, 0, false, 0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    const TextureInfo info = TextureFromMemory(*device_, c.bytes, c.preset_w, c.preset_h);
    EXPECT_EQ(info.texture != nullptr, c.texture) << c.name;
    EXPECT_EQ(info.width, c.width) << c.name;
    EXPECT_EQ(info.height, c.height) << c.name;
    EXPECT_FLOAT_EQ(info.aspect, c.aspect) << c.name;
  }
}

TEST_F(PictureTextureTest, StoredLevelsAreUploadedAsTheyAre) {
  const Bytes mask_data = Counting(349525);  // the 512² A8 brush mask with 10 levels
  const Bytes mask = Dds({512, 512, 10, 0, PfA8()}, mask_data);

  // Pictures take level 0 only.
  const TextureInfo picture = TextureFromMemory(*device_, mask);
  ASSERT_TRUE(picture.texture);
  EXPECT_EQ(picture.texture->GetLevelCount(), 1u);
  EXPECT_EQ(LevelBytes(*picture.texture, 0, 512, 512), Bytes(mask_data.begin(), mask_data.begin() + 262144));

  // Own resources take every stored level: level 8 (2 × 2) and level 9 (1 × 1) end the data.
  const TexturePtr own = OwnTextureFromMemory(*device_, mask);
  ASSERT_TRUE(own);
  ASSERT_EQ(own->GetLevelCount(), 10u);
  EXPECT_EQ(LevelBytes(*own, 8, 2, 2), Bytes(mask_data.end() - 5, mask_data.end() - 1));
  EXPECT_EQ(LevelBytes(*own, 9, 1, 1), Bytes(mask_data.end() - 1, mask_data.end()));

  // Signed bump texels and compressed blocks go up untouched.
  const Bytes bump = Counting(4 * 4 * 2 + 2 * 2 * 2, 200);
  const TexturePtr v8u8 = OwnTextureFromMemory(*device_, Dds({4, 4, 2, 0, PfV8U8()}, bump));
  ASSERT_TRUE(v8u8);
  EXPECT_EQ(LevelBytes(*v8u8, 0, 8, 4), Bytes(bump.begin(), bump.begin() + 32));
  EXPECT_EQ(LevelBytes(*v8u8, 1, 4, 2), Bytes(bump.begin() + 32, bump.end()));
  const Bytes blocks = Counting(16 * 4, 9);
  const TextureInfo dxt5 = TextureFromMemory(*device_, Dds({8, 8, 1, 0, PfFourCC("DXT5")}, blocks));
  ASSERT_TRUE(dxt5.texture);
  EXPECT_EQ(LevelBytes(*dxt5.texture, 0, 32, 2), blocks);  // 2 rows of 2 blocks
}

TEST_F(PictureTextureTest, APictureWithOneLevelGetsItsChainAveraged) {
  // Red, green, blue, yellow average to (R 128, G 128, B 64): bytes B, G, R, A of the 1 × 1 level.
  const TexturePtr own = OwnTextureFromMemory(*device_, QuadrantDds());
  ASSERT_TRUE(own);
  ASSERT_EQ(own->GetLevelCount(), 2u);
  const Bytes texel = LevelBytes(*own, 1, 4, 1);
  ASSERT_EQ(texel.size(), 4u);
  EXPECT_NEAR(texel[0], 64, 1);
  EXPECT_NEAR(texel[1], 128, 1);
  EXPECT_NEAR(texel[2], 128, 1);
  EXPECT_EQ(texel[3], 255);
}

TEST_F(PictureTextureTest, APictureGivenUpHandsItsLevelsToTheTextureWithTheSameTexels) {
  // A DDS with a stored chain of two levels, made both ways: the moved picture's buffers go to the device.
  const Bytes dds = Dds({2, 2, 2, 0, PfA8R8G8B8()},
                        {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 0, 255, 255, 255, 9, 8, 7, 6});
  const Picture copied = DecodePicture(dds);
  Picture given = DecodePicture(dds);
  ASSERT_TRUE(copied.ok() && given.ok());
  ASSERT_EQ(copied.levels.size(), 2u);
  TexturePtr fromCopy = MakePictureTexture(*device_, copied, MipChain::Full);
  TexturePtr fromMove = MakePictureTexture(*device_, std::move(given), MipChain::Full);
  ASSERT_TRUE(fromCopy && fromMove);
  ASSERT_EQ(fromMove->GetLevelCount(), 2u);
  for (UINT level = 0; level < 2; ++level) {
    const std::uint32_t side = 2u >> level;
    EXPECT_EQ(LevelBytes(*fromMove, level, side * 4, side), copied.levels[level].bytes) << "level " << level;
    EXPECT_EQ(LevelBytes(*fromCopy, level, side * 4, side), copied.levels[level].bytes) << "level " << level;
    EXPECT_TRUE(given.levels[level].bytes.empty()) << "the texture took level " << level;
  }
}
