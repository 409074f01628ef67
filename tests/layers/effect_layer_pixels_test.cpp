// What the glass ball and the falling code draw on a 640 × 360 screen, loaded as the player loads a
// document: the ball magnifies the slide under it and leaves the rest of the picture as it was; the code
// rain over black is bright where the picture is bright and invisible where it is black; both again after
// a device reset. The code's glyphs fill whole cells laid on the picture, over it or over the target.
#include <gtest/gtest.h>

#include <cmath>

#include "brushes/ds_light_fire.h"
#include "document/archive_writer.h"
#include "layers/ds_glass_ball_light.h"
#include "layers/ds_matrix_code_light.h"
#include "tests/slideshow/document_slide_test.h"

namespace {

constexpr D3DCOLOR kWhite = 0xFFFFFFFF, kBlue = 0xFF2040E0;

// Vertical stripes, black and white, 10 pixels each, with a blue disc of radius 30 in the middle.
D3DCOLOR Target(UINT x, UINT y) {
  if (std::hypot(static_cast<double>(x) + 0.5 - 320.0, static_cast<double>(y) + 0.5 - 180.0) < 30.0) return kBlue;
  return (x / 10) % 2 == 0 ? kBlack : kWhite;
}

class EffectLayerPixels : public DocumentSlideTest {
 protected:
  // A one-slide document of `picture` with this layer (none: the plain layer) and these objects, laid
  // out in Fit.
  void Load(std::vector<std::uint8_t> layer, const char16_t* picture = u"target.bmp",
            std::vector<std::vector<std::uint8_t>> objects = {}) {
    DocumentDescription d;
    d.pictures = {{u"target.bmp", 1, Bmp(kScreenW, kScreenH, Target)},
                  {u"halves.bmp", 1, Bmp(kScreenW, kScreenH, [](UINT x, UINT) { return x < kScreenW / 2 ? kBlack : kWhite; })},
                  {u"glyphs.bmp", 1, Bmp(8, 16, [](UINT, UINT) { return kWhite; })}};
    SlideEntry slide{.fadeIn = 0, .fadeOut = 0, .display = 100, .name = u"", .picturePath = picture,
                     .pictureNumber = 1, .motion = 0};
    slide.layerBytes = std::move(layer);
    slide.objects = std::move(objects);
    d.slides = {slide};
    LoadDescribed(d);
  }
};

// Falling code over the halves picture with the 8 × 16 white glyph strip: cells of 20 picture pixels,
// runs starting as often as they can, scrolling only, no spinners, in `color` (0x00BBGGRR).
std::vector<std::uint8_t> Rain(int backgroundMode, std::uint32_t color) {
  DS_MatrixCodeLight code;
  code.pictureLink.Set(u"halves.bmp", 1);
  code.glyphLink.Set(u"glyphs.bmp", 1);
  code.backgroundMode.Set(backgroundMode);
  code.cellSize.Set(20);
  code.density.Set(100);
  code.spinnerCount.Set(0);
  code.dropMode.Set(0);
  code.bodyColor.Set(color);
  code.camera.motion.Set(0);
  return StoredBytes(code);
}

// Pixels of `colour` along the row or the column through the middle, within 150 pixels of it.
int RunThroughMiddle(const FramePixels& frame, D3DCOLOR colour, bool across) {
  int n = 0;
  for (int d = -150; d <= 150; ++d) {
    const UINT x = across ? static_cast<UINT>(320 + d) : 320u, y = across ? 180u : static_cast<UINT>(180 + d);
    n += ColorNear(frame.At(x, y), colour, 40) ? 1 : 0;
  }
  return n;
}

TEST_F(EffectLayerPixels, TheGlassBallMagnifiesWhatLiesUnderItAndLeavesTheRest) {
  Load({});
  const FramePixels plain = Frame(0.5f);

  // The ball over its own picture as backdrop, still, without shading and gloss.
  DS_GlassBallLight ball;
  ball.pictureLink.Set(u"target.bmp", 1);
  ball.backdropLink.Set(u"target.bmp", 1);
  ball.backdropMode.Set(1);
  ball.motionMode.Set(0);
  ball.magnification.Set(100);
  ball.shadeEnabled.Set(0);
  ball.glossEnabled.Set(0);
  ball.camera.motion.Set(0);
  Load(StoredBytes(ball));
  const FramePixels before = Frame(0.5f);

  // The disc in the middle comes out wider and taller.
  const int plainAcross = RunThroughMiddle(plain, kBlue, true), plainDown = RunThroughMiddle(plain, kBlue, false);
  EXPECT_GT(RunThroughMiddle(before, kBlue, true), plainAcross * 6 / 5) << "plain " << plainAcross;
  EXPECT_GT(RunThroughMiddle(before, kBlue, false), plainDown * 6 / 5) << "plain " << plainDown;
  // Outside the ball, in the corners of its square too, the picture as it was (stripes' middles).
  const std::pair<UINT, UINT> outside[] = {{15, 15}, {625, 345}, {105, 180}, {535, 180}, {205, 15}, {445, 345}};
  for (const auto& [x, y] : outside) EXPECT_TRUE(ColorNear(before.At(x, y), plain.At(x, y), 12)) << x << ", " << y;

  ResetDevice();
  const FramePixels after = Frame(0.5f);
  EXPECT_EQ(after.rgba, before.rgba) << "the same frame after a device reset";

  // Without objects the ball reads the picture itself; with one (a brush whose effect is missing, which
  // draws nothing) it reads a copy of the frame. Both show the same.
  DS_LightFX idle;
  idle.effectFile.Set(u"missing.fx", 1);
  Load(StoredBytes(ball), u"target.bmp", {StoredBytes(idle)});
  const FramePixels copied = Frame(0.5f);
  int differing = 0;
  for (UINT y = 0; y < kScreenH; ++y) {
    for (UINT x = 0; x < kScreenW; ++x) differing += !ColorNear(copied.At(x, y), before.At(x, y), 24);
  }
  EXPECT_LT(differing, static_cast<int>(kScreenW * kScreenH / 200)) << "pixels that differ";

  // Disabled (a setting the document does not store), it draws as the plain layer.
  Load(StoredBytes(ball));
  dynamic_cast<DS_GlassBallLight&>(*document_.show->slides[0]->layer).effectDisabled.Set(1);
  EXPECT_EQ(Frame(0.5f).rgba, plain.rgba);

  // Backdrop mode 1 with a picture the document does not hold: the gradient stands in around the ball,
  // which magnifies as before.
  ball.backdropLink.Set(u"missing.bmp", 1);
  ball.gradientTop.Set(0x000000FF);
  ball.gradientBottom.Set(0x000000FF);
  Load(StoredBytes(ball));
  const FramePixels missing = Frame(0.5f);
  for (const auto& [x, y] : {std::pair{15u, 15u}, std::pair{625u, 345u}}) {
    EXPECT_TRUE(ColorNear(missing.At(x, y), 0xFFFF0000, 12)) << x << ", " << y;
  }
  EXPECT_GT(RunThroughMiddle(missing, kBlue, true), plainAcross * 6 / 5) << "the ball itself as before";
}

TEST_F(EffectLayerPixels, TheCodeRainOverBlackShowsThePicturesBrightPartsBrighter) {
  // White square glyphs in white, scrolling runs only (no heads), no spinners or glimmer, over a picture
  // black on its left half and white on its right.
  Load(Rain(1, 0x00FFFFFF), u"halves.bmp");

  const auto check = [&](const char* when) {
    FramePixels frame;
    for (int i = 0; i < 40; ++i) frame = Frame(0.5f + 0.033f * static_cast<float>(i));
    long left = 0, right = 0, leftMax = 0;
    for (UINT y = 0; y < kScreenH; y += 2) {
      for (UINT x = 0; x < kScreenW; x += 2) {
        const long green = static_cast<long>((frame.At(x, y) >> 8) & 0xFF);
        if (x < kScreenW / 2 - 20) {
          left += green;
          leftMax = std::max(leftMax, green);
        } else if (x > kScreenW / 2 + 20) {
          right += green;
        }
      }
    }
    EXPECT_LE(leftMax, 8) << when << ": glyphs over black are invisible";
    EXPECT_GT(right, 20 * 255) << when << ": glyphs over white are bright";
  };
  check("before a reset");
  ResetDevice();
  check("after a reset");
}

TEST_F(EffectLayerPixels, TheCodeRainFillsWholeCellsOverThePictureOrOverWhatIsThere) {
  // Square white glyphs in red on cells of 20 picture pixels, the picture shown 1:1: each cell is one
  // colour, red (a glyph; half red over what lies under it for a fading one) or what lies under the code:
  // the picture's halves in mode 0, the cleared target (cyan) in mode 2.
  for (const int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    Load(Rain(mode, 0x000000FF), u"halves.bmp");
    FramePixels frame;
    for (int i = 0; i < 40; ++i) frame = Frame(0.5f + 0.033f * static_cast<float>(i));

    int glyphCells = 0;
    for (UINT top = 0; top < kScreenH; top += 20) {
      for (UINT left = 0; left < kScreenW; left += 20) {
        const D3DCOLOR under = mode == 0 ? (left < kScreenW / 2 ? kBlack : kWhite) : 0xFF00FFFF;
        const D3DCOLOR first = frame.At(left + 2, top + 2);
        int uneven = 0;
        for (UINT y = top + 2; y < top + 18; ++y) {
          for (UINT x = left + 2; x < left + 18; ++x) uneven += ColorNear(frame.At(x, y), first, 8) ? 0 : 1;
        }
        EXPECT_EQ(uneven, 0) << "cell at " << left << ", " << top;
        if (ColorNear(first, under, 8)) continue;
        ++glyphCells;
        EXPECT_GE((first >> 16) & 0xFF, 120u) << "cell at " << left << ", " << top;
      }
    }
    EXPECT_GT(glyphCells, 20);
    EXPECT_LT(glyphCells, 32 * 18);
  }
}

}  // namespace
