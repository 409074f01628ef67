// The falling code without a device: its grid and batches for a picture, how often runs start, spinners, how runs
// scroll or write, tails that fade, heads that dim, glimmer, the guards of the degenerate grids (size 0, one cell, no
// spinners, huge counts, and cell sizes the cell texture cannot hold), the picture's brightness, and the layer's stored
// form.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/class_registry.h"
#include "layers/code_rain.h"
#include "layers/ds_matrix_code_light.h"
#include "layers/luminance_map.h"
#include "platform/random/random.h"
#include "slideshow/register_show_classes.h"
#include "tests/document/archive_bytes.h"

namespace {

CodeRain Rain(unsigned width, unsigned height, CodeRainSettings settings = {}) {
  ResetSceneRand();
  CodeRain rain;
  rain.Reset(width, height, settings);
  return rain;
}

int CountCells(const CodeRain& rain, const std::function<bool(std::uint32_t)>& test) {
  int n = 0;
  for (int r = 0; r < rain.Rows(); ++r) {
    for (int c = 0; c < rain.Columns(); ++c) n += test(rain.Cell(r, c)) ? 1 : 0;
  }
  return n;
}

int Glyph(std::uint32_t cell) { return static_cast<int>(cell & CodeRain::kGlyphMask); }

TEST(CodeRain, TheGridCoversThePicture) {
  struct Case {
    unsigned width, height, cellSize;
    int columns, rows;
  };
  const Case cases[] = {
      {1920, 1080, 16, 121, 68},  // 8228 cells
      {0, 0, 16, 1, 1},           // a picture of size 0: one cell
      {100, 50, 0, 101, 51},      // cell size 0 counts as 1
      {2559, 1599, 10, 256, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " / " << c.cellSize);
    const CodeRain rain = Rain(c.width, c.height, {.cellSize = c.cellSize});
    EXPECT_EQ(rain.Columns(), c.columns);
    EXPECT_EQ(rain.Rows(), c.rows);
  }
}

TEST(CodeRain, TheAuthorsCellSizeHoldsUntilTheCellTextureCannotHoldTheGrid) {
  struct Case {
    unsigned width, height, cellSize, maxSide, chosen;
  };
  const Case cases[] = {
      {1920, 1080, 2, 16384, 2},    // 961 × 541 cells
      {6000, 4000, 1, 16384, 1},    // a 24-megapixel photograph, one cell a pixel
      {16383, 100, 1, 16384, 1},    // 16384 columns, just what the texture holds
      {16384, 100, 1, 16384, 2},    // one column too many
      {20000, 15000, 1, 16384, 2},  // 10001 × 7501
      {100, 50000, 3, 16384, 4},    // rows count as columns do
      {1000, 1000, 0, 8, 126},      // a small device: 8 cells across
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " / " << c.cellSize << " within " << c.maxSide);
    const unsigned size = CodeRain::CellSizeFor(c.width, c.height, c.cellSize, c.maxSide);
    EXPECT_EQ(size, c.chosen);
    EXPECT_LE(std::max(c.width, c.height) / size + 1, c.maxSide);
  }
  const CodeRain rain = Rain(1920, 1080, {.cellSize = 2});
  EXPECT_EQ(rain.CellSize(), 2u);
  EXPECT_EQ(rain.Columns(), 961);
  EXPECT_EQ(rain.Rows(), 541);
}

TEST(CodeRain, AtTheHighestDensityTheFirstGlyphsComeWithinAFewSteps) {
  // Every column whose run is over starts one at each step, a quarter of them with glyphs, after a pause
  // of 0 to 8 steps: over 86 columns the first glyphs fall in the second to fourth step.
  for (const int dropMode : {0, 1, 2}) {
    SCOPED_TRACE(dropMode);
    CodeRain rain = Rain(1024, 768, {.cellSize = 12, .density = 90, .dropMode = dropMode, .glyphCount = 20});
    ASSERT_EQ(rain.Columns(), 86);
    int glyphs = 0;
    for (int step = 1; step <= 4; ++step) {
      rain.Step(0, static_cast<unsigned>(rain.Columns() * rain.Rows()));
      glyphs = CountCells(rain, [](std::uint32_t cell) { return Glyph(cell) != 0; });
      rain.Visit([](int, int, int, GlyphKind) {});
    }
    EXPECT_GT(glyphs, 3);
  }
}

TEST(CodeRain, DensityPicksHowOftenRunsStart) {
  const std::pair<unsigned, int> cases[] = {{0, 85},   {9, 85},  {10, 60}, {14, 60}, {15, 45}, {20, 25}, {29, 20},
                                            {34, 15},  {35, 10}, {44, 10}, {45, 8},  {50, 7},  {55, 5},  {64, 5},
                                            {65, 3},   {79, 3},  {80, 2},  {89, 2},  {90, 1},  {100, 1}};
  for (const auto& [density, chance] : cases) EXPECT_EQ(CodeRain::ChanceFor(density), chance) << density;
  // The layer clamps the stored value to 1 … 100 first.
  EXPECT_EQ(Rain(64, 64, {.density = 0}).Chance(), 85);
  EXPECT_EQ(Rain(64, 64, {.density = 200}).Chance(), 1);
}

TEST(CodeRain, SpinnerCountMarksThatManyCellsLessOne) {
  const auto spinners = [](const CodeRain& rain) { return CountCells(rain, [](std::uint32_t c) { return (c & CodeRain::kSpinner) != 0; }); };
  // 0 marks none (not four thousand million repeats), 1 none, 2 one.
  EXPECT_EQ(spinners(Rain(320, 320, {.spinnerCount = 0})), 0);
  EXPECT_EQ(spinners(Rain(320, 320, {.spinnerCount = 1})), 0);
  EXPECT_EQ(spinners(Rain(320, 320, {.spinnerCount = 2})), 1);
  const int some = spinners(Rain(320, 320, {.spinnerCount = 50}));
  EXPECT_GT(some, 40) << "repeats allowed";
  EXPECT_LE(some, 49);
  // A huge count stops at the grid: every cell of a small one.
  const CodeRain full = Rain(16, 16, {.cellSize = 16, .spinnerCount = 0xFFFFFFFFu});
  EXPECT_GE(spinners(full), 1);
  EXPECT_LE(spinners(full), 4);
}

TEST(CodeRain, AScrollingRunPushesTheColumnDownAndAWritingRunWritesInPlace) {
  CodeRain rain = Rain(16 * 4, 16 * 5, {.spinnerCount = 0, .glyphCount = 9});
  ASSERT_EQ(rain.Rows(), 6);
  rain.Feed(1, 5, -1);
  rain.Feed(1, 6, -1);
  EXPECT_EQ(Glyph(rain.Cell(0, 1)), 6);
  EXPECT_EQ(Glyph(rain.Cell(1, 1)), 5);
  EXPECT_EQ(CodeRain::Glow(rain.Cell(0, 1)), 0) << "scrolled glyphs do not glow";
  EXPECT_EQ(Glyph(rain.Cell(0, 0)), 0) << "other columns stay";

  rain.Feed(2, 7, 3);
  EXPECT_EQ(Glyph(rain.Cell(3, 2)), 7);
  const int glow = CodeRain::Glow(rain.Cell(3, 2));
  EXPECT_TRUE(glow == 1 || glow == 2) << "a written glyph is a head";
  EXPECT_EQ(CountCells(rain, [](std::uint32_t c) { return (c & CodeRain::kGlyphMask) != 0; }), 3);
  rain.Feed(2, 7, 6);  // past the bottom: nothing
  EXPECT_EQ(CountCells(rain, [](std::uint32_t c) { return (c & CodeRain::kGlyphMask) != 0; }), 3);

  // Blanks fed on top: the column moves down, and a glyph under an empty cell starts fading instead of
  // being copied away at once.
  rain.Feed(1, 0, -1);
  EXPECT_EQ(Glyph(rain.Cell(0, 1)), 0);
  EXPECT_EQ(Glyph(rain.Cell(1, 1)), 6);
  EXPECT_EQ(Glyph(rain.Cell(2, 1)), 5);
  rain.Feed(1, 0, -1);
  EXPECT_EQ(Glyph(rain.Cell(1, 1)), 6);
  EXPECT_EQ(CodeRain::Glow(rain.Cell(1, 1)), -1) << "the tail fades";
  EXPECT_EQ(Glyph(rain.Cell(2, 1)), 6);
  EXPECT_EQ(Glyph(rain.Cell(3, 1)), 5);
}

TEST(CodeRain, HeadsDimAndFadingCellsEmptyAsTheyAreVisited) {
  CodeRain rain = Rain(16, 16, {.cellSize = 16, .spinnerCount = 0, .glyphCount = 9});  // 2 × 2
  rain.SetCell(0, 0, CodeRain::WithGlow(3, 2) | CodeRain::kChanged);
  rain.SetCell(0, 1, CodeRain::WithGlow(4, -1) | CodeRain::kChanged);
  rain.SetCell(1, 1, 5);
  std::vector<std::tuple<int, int, int, GlyphKind>> seen;
  const auto visit = [&] {
    seen.clear();
    return rain.Visit([&](int r, int c, int g, GlyphKind k) { seen.emplace_back(r, c, g, k); });
  };
  EXPECT_EQ(visit(), 3u);
  EXPECT_EQ(seen[0], std::make_tuple(0, 0, 3, GlyphKind::Head));
  EXPECT_EQ(seen[1], std::make_tuple(0, 1, 4, GlyphKind::Fading));
  EXPECT_EQ(seen[2], std::make_tuple(1, 1, 5, GlyphKind::Normal)) << "row by row";
  EXPECT_EQ(visit(), 2u) << "the fading cell is gone";
  EXPECT_EQ(seen[0], std::make_tuple(0, 0, 3, GlyphKind::Head)) << "glow 1";
  visit();
  EXPECT_EQ(seen[0], std::make_tuple(0, 0, 3, GlyphKind::Normal)) << "glow 0";
}

TEST(CodeRain, ASpinnerKeepsChangingItsGlyph) {
  CodeRain rain = Rain(16, 16, {.cellSize = 16, .spinnerCount = 0, .glyphCount = 20});
  rain.SetCell(0, 0, 7 | CodeRain::kSpinner);
  int changes = 0, last = 7;
  for (int i = 0; i < 20 && Glyph(rain.Cell(0, 0)) != 0; ++i) {
    rain.Visit([&](int, int, int, GlyphKind kind) { EXPECT_EQ(kind, GlyphKind::Head); });
    changes += Glyph(rain.Cell(0, 0)) != last ? 1 : 0;
    last = Glyph(rain.Cell(0, 0));
  }
  EXPECT_GE(changes, 3);
}

TEST(CodeRain, DropModesScrollFromTheTopOrWriteFromTheUpperHalf) {
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    CodeRain rain = Rain(640, 640, {.density = 100, .spinnerCount = 0, .dropMode = mode, .glyphCount = 9});
    // Columns parked far below the grid: only a run that starts brings one back.
    for (int c = 0; c < rain.Columns(); ++c) rain.DropOf(c) = {.remaining = 0, .pause = 0, .row = 1000};
    int runs = 0;
    for (int step = 0; step < 3; ++step) {
      rain.Step(0, 1u << 20);
      for (int c = 0; c < rain.Columns(); ++c) {
        const CodeRain::Drop& drop = rain.DropOf(c);
        if (drop.row >= 1000) continue;
        ++runs;
        if (mode == 0) {
          EXPECT_EQ(drop.row, -1);
        } else {
          EXPECT_GE(drop.row, 0);
          EXPECT_LT(drop.row, rain.Rows() / 2 + 3);
        }
      }
    }
    EXPECT_GT(runs, 0);
  }
}

TEST(CodeRain, GlimmerLightsRandomCellsOnlyWhenAsked) {
  for (const bool glimmer : {false, true}) {
    CodeRain rain = Rain(640, 320, {.density = 1, .spinnerCount = 0, .glimmer = glimmer, .dropMode = 0, .glyphCount = 9});
    for (int r = 0; r < rain.Rows(); ++r) {
      for (int c = 0; c < rain.Columns(); ++c) rain.SetCell(r, c, 1);
    }
    // Pauses keep the columns from feeding in the first step; count heads away from the top rows.
    for (int c = 0; c < rain.Columns(); ++c) rain.DropOf(c).pause = 100;
    for (int step = 0; step < 5; ++step) rain.Step(0, 1u << 20);
    const int lit = CountCells(rain, [](std::uint32_t cell) { return CodeRain::Glow(cell) > 0; });
    if (glimmer) {
      EXPECT_GT(lit, 0);
    } else {
      EXPECT_EQ(lit, 0);
    }
  }
}

TEST(CodeRain, AFullBatchFeedsBlanks) {
  CodeRain rain = Rain(160, 160, {.spinnerCount = 0, .dropMode = 0, .glyphCount = 9});
  for (int c = 0; c < rain.Columns(); ++c) rain.DropOf(c) = {.remaining = 5, .pause = 0, .row = -1};
  rain.Step(100, 100);
  EXPECT_EQ(CountCells(rain, [](std::uint32_t c) { return (c & CodeRain::kGlyphMask) != 0; }), 0);
  rain.Step(0, 100);
  EXPECT_GT(CountCells(rain, [](std::uint32_t c) { return (c & CodeRain::kGlyphMask) != 0; }), 0);
}

TEST(CodeRain, DegenerateGridsRunWithEverySetting) {
  // One cell, one column, one row: no modulo by zero in glimmer, runs or spinners.
  for (const auto& [width, height] : {std::pair{0u, 0u}, std::pair{0u, 400u}, std::pair{400u, 0u}}) {
    for (const int mode : {0, 1, 2}) {
      CodeRain rain = Rain(width, height, {.density = 100, .spinnerCount = 3, .glimmer = true, .dropMode = mode, .glyphCount = 3});
      unsigned drawn = 0;
      for (int step = 0; step < 600; ++step) {
        rain.Step(drawn, static_cast<unsigned>(rain.Columns() * rain.Rows()));
        drawn = rain.Visit([](int, int, int, GlyphKind) {});
      }
      EXPECT_LE(drawn, static_cast<unsigned>(rain.Columns() * rain.Rows()));
    }
  }
}

TEST(LuminanceMap, ThePicturesBrightnessOnA256Grid) {
  // 512 × 2 pixels: black on the left half, white on the right; BGRA.
  std::vector<std::uint8_t> pixels(512 * 2 * 4, 0);
  for (int y = 0; y < 2; ++y) {
    for (int x = 256; x < 512; ++x) {
      for (int ch = 0; ch < 4; ++ch) pixels[(y * 512 + x) * 4 + ch] = 255;
    }
  }
  const std::vector<float> map = LuminanceOfPixels(pixels.data(), 512, 2, 512 * 4, D3DFMT_X8R8G8B8);
  ASSERT_EQ(map.size(), 256u * 256u);
  EXPECT_FLOAT_EQ(map[0], 0.0f);
  EXPECT_FLOAT_EQ(map[127], 0.0f);
  EXPECT_NEAR(map[128], 1.0f, 1e-5);
  EXPECT_NEAR(map[255 * 256 + 255], 1.0f, 1e-5);
  // Pure red, green and blue weigh 0.299, 0.587 and 0.114; one texel covers the whole map.
  const std::pair<std::array<std::uint8_t, 4>, float> colours[] = {
      {{0, 0, 255, 0}, 0.299f}, {{0, 255, 0, 0}, 0.587f}, {{255, 0, 0, 0}, 0.114f}};
  for (const auto& [bgra, luminance] : colours) {
    EXPECT_NEAR(LuminanceOfPixels(bgra.data(), 1, 1, 4, D3DFMT_A8R8G8B8)[300], luminance, 1e-5);
  }
  EXPECT_TRUE(LuminanceOfPixels(pixels.data(), 4, 4, 8, D3DFMT_DXT1).empty()) << "compressed: no map";
  EXPECT_TRUE(LuminanceOfPixels(pixels.data(), 0, 4, 0, D3DFMT_A8R8G8B8).empty());
}

// [SECTION] The layer's stored form

Bytes BaseLayer() {
  return Cat({Str("DS_2D_Light"), U32(3), Str("city.jpg"), I64(4), Str("DSM_Camera"), U32(1), I32(0), U32(100), U32(40)});
}
Bytes MatrixCode(std::uint32_t version) {
  Bytes out = Cat({Str("DS_MatrixCodeLight"), U32(version), U32(12), U32(35), U32(9), I32(1), I32(1), I32(0),
                   U32(0x0000FF00), U32(0x00FFFFFF), U32(50)});
  if (version > 1) out = Cat({out, Str("glyphs.png"), I64(7)});
  return Cat({out, BaseLayer()});
}

std::unique_ptr<DS_MatrixCodeLight> ReadCode(const Bytes& bytes) {
  RegisterShowClasses();
  ResourceBuffer buffer(bytes);
  ArchiveReader ar(buffer);
  std::unique_ptr<DS_2D_Light> layer = ReadLayer(ar);
  EXPECT_EQ(buffer.Remaining(), 0u);
  auto* code = dynamic_cast<DS_MatrixCodeLight*>(layer.get());
  if (code != nullptr) layer.release();
  return std::unique_ptr<DS_MatrixCodeLight>(code);
}

TEST(MatrixCodeLayer, ReadsBothVersionsAndWritesTheCurrentOneBack) {
  const auto code = ReadCode(MatrixCode(2));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->cellSize.Get(), 12u);
  EXPECT_EQ(code->density.Get(), 35u);
  EXPECT_EQ(code->spinnerCount.Get(), 9u);
  EXPECT_EQ(code->glimmer.Get(), 1);
  EXPECT_EQ(code->backgroundMode.Get(), 1);
  EXPECT_EQ(code->dropMode.Get(), 0);
  EXPECT_EQ(code->bodyColor.Get(), 0x0000FF00u);
  EXPECT_FLOAT_EQ(code->brightness.Result(), 0.5f);
  EXPECT_EQ(code->glyphLink.Name(), u"glyphs.png");
  EXPECT_EQ(code->pictureLink.Name(), u"city.jpg");
  ArchiveWriter writer;
  code->Write(writer);
  EXPECT_EQ(writer.TakeBytes(), MatrixCode(2));

  const auto old = ReadCode(MatrixCode(1));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->glyphLink.Name(), u"common_res.dll") << "version 1 keeps the library's glyphs";
  EXPECT_EQ(old->glyphLink.Number(), 40);
}

TEST(MatrixCodeLayer, GlyphColoursFromTheStoredColoursAndBrightness) {
  auto code = ReadCode(MatrixCode(2));  // brightness 50: every alpha halved
  ASSERT_NE(code, nullptr);
  code->backgroundMode.Set(0);
  code->ResetRain();
  EXPECT_EQ(code->GlyphColor(GlyphKind::Head, 0, 0), 0x7FFFFFFFu);
  EXPECT_EQ(code->GlyphColor(GlyphKind::Normal, 0, 0), 0x7F00FF00u) << "0x00BBGGRR green";
  EXPECT_EQ(code->GlyphColor(GlyphKind::Fading, 0, 0), 0x3F00FF00u);
  code->bodyColor.Set(0x00FF0000);  // blue as stored
  EXPECT_EQ(code->GlyphColor(GlyphKind::Normal, 0, 0), 0x7F0000FFu);
  code->brightness.Set(300);  // below zero: invisible, not wrapped round
  EXPECT_EQ(code->GlyphColor(GlyphKind::Normal, 0, 0) >> 24, 0u);
}

}  // namespace
