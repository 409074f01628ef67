// The glass ball without a device: its bump map, overlay and gradient texel by texel, the backdrop and ball
// placement for sizes, offsets, modes and magnification, the content's motion, and the stored form.
#include <gtest/gtest.h>

#include <cmath>

#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/class_registry.h"
#include "layers/ds_glass_ball_light.h"
#include "layers/glass_ball_layout.h"
#include "layers/glass_ball_textures.h"
#include "slideshow/register_show_classes.h"
#include "tests/document/archive_bytes.h"

namespace {

TEST(GlassBallTextures, TheBumpMapHoldsTheHemispheresSlopes) {
  const std::vector<std::int16_t> bump = BallBumpTexels();
  const auto at = [&](int x, int y) { return std::pair{bump[(y * 256 + x) * 2], bump[(y * 256 + x) * 2 + 1]}; };
  struct Case {
    int x, y;
    std::int16_t u, v;
  };
  // Worked by hand: U = round(atan(h(x, y) − h(x + 1, y)) × 16297.466), V likewise downwards.
  const Case cases[] = {
      {0, 128, -24581, 0},   // the left rim: h 0, right neighbour √255
      {128, 128, 64, 64},    // the top: 128 against √16383
      {10, 10, 0, 0},        // outside the circle
      {255, 128, 0, 0},      // the last column is its own neighbour
      {127, 0, 0, -24579},   // the top rim: h 0, the texel below √255
  };
  for (const Case& c : cases) {
    EXPECT_EQ(at(c.x, c.y), std::pair(c.u, c.v)) << c.x << ", " << c.y;
  }
  // Symmetric: the right half slopes the other way.
  EXPECT_EQ(at(64, 128).first, -at(191, 128).first);
}

TEST(GlassBallTextures, TheEffectsLookupCarriesTheSlopes) {
  const std::vector<std::uint32_t> lookup = BallLookupTexels();
  const auto at = [&](int x, int y) { return lookup[static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x)]; };
  EXPECT_EQ(at(0, 0), 0xFF808000u) << "outside: no slope (0 reads as 128)";
  EXPECT_EQ((at(0, 128) >> 16) & 0xFF, 32u) << "U -24581 of 32767";
}

TEST(GlassBallTextures, ShadingAndGlossAreLaidOverEachOtherOnce) {
  // One texel each: the shading half-transparent black, the gloss half-transparent white (B, G, R, A).
  const std::uint8_t black[4] = {0, 0, 0, 128}, white[4] = {255, 255, 255, 128};
  const BgraPixels shade{black, 1, 1, 4}, gloss{white, 1, 1, 4};
  // Over c, with alphas of 128/255 (about a half): about c / 4 + 1/2, so alpha 3/4 (192) and premultiplied
  // colour 1/2 (128).
  EXPECT_EQ(BallOverlayTexels(shade, gloss)[0], 0xC0808080u);
  EXPECT_EQ(BallOverlayTexels(shade, {})[0], 0x80000000u) << "without the gloss: the shading alone";
  EXPECT_EQ(BallOverlayTexels({}, {})[0], 0u) << "without either: nothing over the ball";

  // Pictures larger than the old 256 × 256 keep every texel: the overlay takes the larger width and
  // height, and a one-texel line of the shading stays one texel wide.
  std::vector<std::uint8_t> wide(700u * 300u * 4u, 0), tall(100u * 900u * 4u, 0);
  for (unsigned y = 0; y < 300; ++y) wide[(y * 700u + 333u) * 4u + 3u] = 255;  // opaque black column 333
  const BgraPixels wideShade{wide.data(), 700, 300, 700 * 4}, tallGloss{tall.data(), 100, 900, 100 * 4};
  const BallOverlaySize size = OverlaySizeFor(wideShade, tallGloss);
  EXPECT_EQ(size.width, 700);
  EXPECT_EQ(size.height, 900);
  const std::vector<std::uint32_t> overlay = BallOverlayTexels(wideShade, tallGloss);
  ASSERT_EQ(overlay.size(), 700u * 900u);
  for (const unsigned x : {332u, 333u, 334u}) EXPECT_EQ(overlay[450u * 700u + x] >> 24, x == 333 ? 255u : 0u) << x;
}

TEST(GlassBallTextures, TheGradientRunsFromTheTopColourToTheBottomColour) {
  // Red on top and blue at the bottom, as stored (0x00BBGGRR); texels are 0xAARRGGBB with alpha 0.
  const std::vector<std::uint32_t> rows = BallGradientRows(0x000000FF, 0x00FF0000);
  EXPECT_EQ(rows[0], 0x00FF0000u);
  EXPECT_EQ(rows[255], 0x000000FFu);
  EXPECT_EQ(rows[128], 0x007F0080u) << "t = 128/255, rounded";
}

// The backdrop of a picture laid out on a target in a mode, with a camera zoom about the centre.
GlassBallPlacement Backdrop(float W, float H, int mode, unsigned ballSize, unsigned magnification = 0, float zoom = 1.0f) {
  ScreenView view;
  D3DXMATRIX toCentre, scale, back;
  D3DXMatrixTranslation(&toCentre, -W / 2, -H / 2, 0);
  D3DXMatrixScaling(&scale, zoom, zoom, 1);
  D3DXMatrixTranslation(&back, W / 2, H / 2, 0);
  view.cameraTransform = toCentre * scale * back;
  view.Place(1280, 720, W, H, mode, false, 1280, 720);
  return PlaceBackdrop(view, W, H, ballSize, magnification);
}

TEST(GlassBallLayout, TheBackdropCoversTheScreenAndTheCameraFollowsTheBallSize) {
  // A backdrop of the screen's shape: no scale, no offset, a backdrop quad over the screen.
  const GlassBallPlacement p = Backdrop(1920, 1080, kPictureFill, 100);
  EXPECT_FLOAT_EQ(p.sx, 1.0f);
  EXPECT_FLOAT_EQ(p.sy, 1.0f);
  EXPECT_FLOAT_EQ(p.ox, 0.0f);
  EXPECT_FLOAT_EQ(p.backdropQuad[1].x, 0.0f);
  EXPECT_FLOAT_EQ(p.backdropQuad[2].x, 1280.0f);
  EXPECT_FLOAT_EQ(p.backdropQuad[2].y, 720.0f);
  EXPECT_FLOAT_EQ(p.kx, 1280.0f / 1282.0f);
  EXPECT_FLOAT_EQ(p.cameraZ, -600.0f / p.ky);
  EXPECT_FLOAT_EQ(p.swingScale, 0.125f);

  // Size 0 puts the camera four times as far away as size 100.
  EXPECT_FLOAT_EQ(Backdrop(1920, 1080, kPictureFill, 0).cameraZ / p.cameraZ, 4.0f);
  // Magnification takes in less of the slide.
  EXPECT_GT(Backdrop(1920, 1080, kPictureFill, 100, 100).refractionScale, p.refractionScale * 1.4f);

  // A square backdrop filled onto a wide screen is scaled up by 16/9 about its centre; the camera zoom
  // multiplies in, and the ball comes nearer.
  const GlassBallPlacement square = Backdrop(1000, 1000, kPictureFill, 100, 0, 1.2f);
  EXPECT_NEAR(square.sx, 1280.0f / 720.0f * 1.2f, 1e-4);
  EXPECT_NEAR(square.backdropQuad[1].x + square.backdropQuad[2].x, 1280.0f, 0.5f) << "centred";
  EXPECT_GT(square.cameraZ, p.cameraZ);
}

BallInputs Screen(int offsetX = 0, int offsetY = 0) {
  BallInputs in;
  in.targetWidth = in.layerWidth = 1280;
  in.targetHeight = in.layerHeight = 720;
  in.pictureAspect = in.backdropAspect = 1920.0f / 1080.0f;
  in.offsetX = offsetX;
  in.offsetY = offsetY;
  return in;
}

TEST(GlassBallLayout, TheBallSitsAtItsOffsetAndMagnifiesTheSlide) {
  const GlassBallPlacement p = Backdrop(1920, 1080, kPictureFill, 100);
  const BallTransforms still = PlaceBall(p, Screen(), true);
  EXPECT_FLOAT_EQ(still.world.m[3][0], 0.0f);
  EXPECT_FLOAT_EQ(still.texture.m[3][0], 0.5f) << "the middle of the slide at the ball's middle";
  EXPECT_FLOAT_EQ(still.texture.m[3][1], 0.5f);
  const BallTransforms overlay = PlaceBall(p, Screen(), false);
  EXPECT_NEAR(overlay.texture.m[0][0] / still.texture.m[0][0], p.refractionScale / p.ky, 1e-2)
      << "the ball shows the slide larger than the backdrop by the refraction scale";
  EXPECT_LT(still.texture.m[1][1], 0.0f) << "v grows downwards";

  // 100 units right and down of the middle (a 500-unit square), in camera units at distance 600.
  const BallTransforms moved = PlaceBall(p, Screen(100, 100), true);
  EXPECT_NEAR(moved.world.m[3][0], 100.0f * (-p.cameraZ / 600.0f), 1e-3);
  EXPECT_NEAR(moved.world.m[3][1], -100.0f * (-p.cameraZ / 600.0f), 1e-3);

  // The mask looks at the backdrop where the backdrop lies: the middle of the screen at the middle.
  const D3DXMATRIX mask = MaskTextureMatrix(p, Screen());
  EXPECT_NEAR(mask.m[3][0], 0.5f - 0.0f, 1e-6);
  EXPECT_NEAR(mask.m[0][0], overlay.texture.m[0][0], 1e-7);
}

TEST(GlassBallLayout, TheContentSwingsOrScrollsWithTheMotionMode) {
  struct Case {
    int mode;
    float time;
    float swing, scroll;
  };
  // Speed 1: the phase grows by 0.0625 a second, a cycle lasts 32 seconds.
  const Case cases[] = {
      {0, 8, 0, 0},        {3, 0, 1, 0},    {3, 8, 0, 0},     {3, 16, -1, 0},  {3, 24, 0, 0},
      {1, 4, 0, 0.875f},   {2, 4, 0, 0.125f}, {1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.time);
    GlassBallMotion motion;
    motion.Advance(0.0f, c.mode, 1.0f);
    motion.Advance(c.time, c.mode, 1.0f);
    EXPECT_NEAR(motion.swing, c.swing, 1e-5);
    EXPECT_NEAR(motion.scroll, c.scroll, 1e-5);
    EXPECT_FLOAT_EQ(motion.phase, c.mode == 0 ? 0.0f : c.time * 0.0625f);
  }
  // A clock that goes back gives no step; the scroll moves the lookup, wrapped.
  GlassBallMotion motion;
  motion.Advance(10.0f, 3, 1.0f);
  motion.Advance(2.0f, 3, 1.0f);
  EXPECT_FLOAT_EQ(motion.phase, 0.0f);
  BallInputs in = Screen();
  in.scroll = 0.25f;
  EXPECT_NEAR(PlaceBall(Backdrop(1920, 1080, kPictureFill, 100), in, true).texture.m[3][0], 1.25f, 1e-6);
}

// [SECTION] Stored form

Bytes Link(const std::string& name, std::int64_t number) { return Cat({Str(name), I64(number)}); }
Bytes GlassBall() {
  return Cat({Str("DS_GlassBallLight"), U32(1), Link("common_res.dll", 58), Link("gloss.png", 3),
              Link("common_res.dll", 60), Link("valley.jpg", 1), U32(50), I32(-40), I32(25), U32(80), U32(60), I32(1),
              I32(0), I32(1), I32(1), I32(2), U32(0x00402010), U32(0x00FFEEDD), Str("DS_2D_Light"), U32(3),
              Link("valley.jpg", 1), Str("DSM_Camera"), U32(1), I32(0), U32(100), U32(40)});
}

TEST(GlassBallLayer, ReadsItsFieldsAndWritesThemBack) {
  RegisterShowClasses();
  const Bytes bytes = GlassBall();
  ResourceBuffer buffer(bytes);
  ArchiveReader ar(buffer);
  std::unique_ptr<DS_2D_Light> layer = ReadLayer(ar);
  EXPECT_EQ(buffer.Remaining(), 0u);
  auto* ball = dynamic_cast<DS_GlassBallLight*>(layer.get());
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->glossLink.Name(), u"gloss.png");
  EXPECT_EQ(ball->backdropLink.Name(), u"valley.jpg");
  EXPECT_FLOAT_EQ(ball->motionSpeed.Result(), 2.0f);
  EXPECT_EQ(ball->ballOffset.Get(), (tagPOINT{-40, 25}));
  EXPECT_EQ(ball->ballSize.Get(), 80u);
  EXPECT_EQ(ball->magnification.Get(), 60u);
  EXPECT_EQ(ball->shadeEnabled.Get(), 1);
  EXPECT_EQ(ball->glossEnabled.Get(), 0);
  EXPECT_EQ(ball->baseEnabled.Get(), 1);
  EXPECT_EQ(ball->backdropMode.Get(), 1);
  EXPECT_EQ(ball->motionMode.Get(), 2);
  EXPECT_EQ(ball->gradientTop.Get(), 0x00402010u);
  EXPECT_EQ(ball->gradientBottom.Get(), 0x00FFEEDDu);
  EXPECT_EQ(ball->camera.motion.Get(), 0);
  EXPECT_TRUE(ball->NeedsBackground());
  ball->effectDisabled.Set(1);
  EXPECT_FALSE(ball->NeedsBackground()) << "disabled: a plain layer, no copy";
  ArchiveWriter writer;
  ball->Write(writer);
  EXPECT_EQ(writer.TakeBytes(), bytes) << "effectDisabled is not stored";
}

}  // namespace
