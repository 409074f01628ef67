/*
 * Simulates falling glyphs on a grid whose cells pack glyph, glow and flags into one integer. Step
 * moves the drop of each column on through Feed, flashes some cells and starts new runs; Age,
 * which Visit calls for each cell after drawing it, brings the glow back towards zero. The changed
 * bit links the two: writes set it, and Age works on the glow only where it is set. All randomness
 * comes from SceneRand, so adding, removing or reordering a draw alters the sequence that follows.
 */
#include "layers/code_rain.h"

#include <algorithm>

#include "platform/random/random.h"

unsigned CodeRain::CellSizeFor(unsigned width, unsigned height, unsigned cellSize, unsigned maxSide) {
  // width / s + 1 ≤ side holds exactly from s = width / side + 1 on.
  const unsigned side = std::max(maxSide, 1u);
  // For 1920 × 1080 and a side of 100 the least size is 1920 / 100 + 1 = 20, giving 97 columns; 19
  // would give 102. The + 1 also keeps the result above zero for the divisions in Reset.
  return std::max(cellSize, std::max(width, height) / side + 1);
}

int CodeRain::ChanceFor(unsigned density) {
  struct Step {
    unsigned from;
    int chance;
  };
  static constexpr Step kSteps[] = {{90, 1}, {80, 2}, {65, 3}, {55, 5}, {50, 7}, {45, 8}, {35, 10},
                                    {30, 15}, {25, 20}, {20, 25}, {15, 45}, {10, 60}};
  // Thresholds fall, so the first match wins: density 20 gives one in 25, and anything below 10
  // gets the 85 after the loop.
  for (const Step& step : kSteps) {
    if (density >= step.from) return step.chance;
  }
  return 85;
}

void CodeRain::Reset(unsigned width, unsigned height, const CodeRainSettings& settings) {
  settings_ = settings;
  settings_.density = std::clamp(settings.density, 1u, 100u);
  // A glyph has to fit its 8 bits, and Step divides by this count.
  settings_.glyphCount = std::clamp(settings.glyphCount, 1, 255);
  cellSize_ = CellSizeFor(width, height, settings.cellSize, settings.maxSide);
  columns_ = static_cast<int>(width / cellSize_ + 1);
  rows_ = static_cast<int>(height / cellSize_ + 1);
  chance_ = ChanceFor(settings_.density);
  cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0);
  drops_.assign(static_cast<std::size_t>(columns_), Drop{});
  ChooseSpinners();
}

void CodeRain::ChooseSpinners() {
  for (std::uint32_t& cell : cells_) cell &= ~kSpinner;
  // A count of 0 marks none (its "count − 1" would otherwise wrap round to four thousand million), and
  // more marks than cells only repeat cells, so the work stays within the grid.
  const std::uint64_t marks = std::min<std::uint64_t>(settings_.spinnerCount > 0 ? settings_.spinnerCount - 1 : 0,
                                                      cells_.size());
  for (std::uint64_t i = 0; i < marks; ++i) {
    const int column = SceneRand() % columns_;
    const int row = SceneRand() % rows_;
    cells_[Index(row, column)] |= kSpinner;
  }
}

void CodeRain::Feed(int column, int glyph, int row) {
  if (row >= rows_) return;
  const bool scrolling = row < 0;
  std::uint32_t* target;
  if (scrolling) {
    // Runs from the bottom up, so that each cell reads the one above before that is overwritten.
    for (int k = rows_ - 1; k >= 1; --k) {
      std::uint32_t& cell = cells_[Index(k, column)];
      const std::uint32_t above = cells_[Index(k - 1, column)];
      // A blank arriving over a glyph does not erase it yet. The glyph stays with glow −1, is
      // drawn once as fading, and Age then empties the cell.
      if (fadeTails_ && (cell & kGlyphMask) != 0 && (above & kGlyphMask) == 0) {
        cell = WithGlow(cell, -1);
      } else {
        // Glyph and glow move down together; the spinner bit stays, as it belongs to the place and
        // not to the glyph.
        cell = (cell & ~(kGlyphMask | 0xFF00u)) | (above & (kGlyphMask | 0xFF00u));
      }
      cell |= kChanged;
    }
    target = &cells_[Index(0, column)];
  } else {
    target = &cells_[Index(row, column)];
  }
  *target = (*target & ~kGlyphMask) | static_cast<std::uint32_t>(glyph) | kChanged;
  // A written glyph is a head for one or two frames. A scrolled one enters with glow 0, in the
  // body colour.
  if (glyph != 0) *target = WithGlow(*target, scrolling ? 0 : 1 + SceneRand() % 2);
}

void CodeRain::Step(unsigned lastDrawn, unsigned capacity) {
  const int glyphs = settings_.glyphCount;
  for (int c = 0; c < columns_; ++c) {
    Drop& drop = drops_[static_cast<std::size_t>(c)];
    if (drop.pause > 0) {
      --drop.pause;
    } else {
      if (drop.remaining <= 0) {
        Feed(c, 0, drop.row);
      } else {
        Feed(c, lastDrawn >= capacity ? 0 : 1 + SceneRand() % glyphs, drop.row);
        --drop.remaining;
      }
      // Only writing runs move down. A row of −1 stays, so the column goes on scrolling; once past
      // the bottom, Feed ignores the drop.
      if (drop.row >= 0) ++drop.row;
    }
    if (SceneRand() % 10 == 0) drop.pause = SceneRand() % 5 + SceneRand() % 5;
  }

  if (settings_.glimmer) {
    // At least one step of the draw, so that a grid one column wide takes no modulo by zero.
    const int span = std::max(columns_ / 2 * glimmerFactor_, 1);
    // With 120 columns span is 600, so n lies between −1 and 58; −1 and 0 flash nothing.
    const int n = SceneRand() % span / glimmerFactor_ - 1;
    for (int i = 0; i < n; ++i) {
      const int column = SceneRand() % columns_;
      const int row = SceneRand() % rows_;
      std::uint32_t& cell = cells_[Index(row, column)];
      if ((cell & kGlyphMask) != 0 && Glow(cell) == 0) cell = WithGlow(cell, SceneRand() % 20) | kChanged;
    }
  }

  for (int c = 0; c < columns_; ++c) {
    Drop& drop = drops_[static_cast<std::size_t>(c)];
    // A drop still feeding glyphs is left alone, and no random number is drawn for it.
    if (drop.remaining > 0 || SceneRand() % chance_ != 0) continue;
    drop.remaining = SceneRand() % rows_ + 3;
    drop.pause = SceneRand() % 5 + SceneRand() % 5;
    if (SceneRand() % 4 != 0) drop.remaining = 0;  // three runs in four are blanks that erase
    const bool writes = settings_.dropMode == 1 || (settings_.dropMode == 2 && SceneRand() % 2 == 1);
    // Writing runs start in the upper half; a grid one row high has only row 0.
    drop.row = writes ? SceneRand() % std::max(rows_ / 2, 1) : -1;
  }

  if (SceneRand() % 500 == 0) ChooseSpinners();
}

void CodeRain::Age(std::uint32_t& cell) {
  if ((cell & kChanged) != 0) {
    cell &= ~kChanged;
    const int glow = Glow(cell);
    if (glow > 0) {
      // The bit is set again so that the next frame goes on dimming: glow 2 becomes 1, then 0,
      // after which the cell rests.
      cell = WithGlow(cell, glow - 1) | kChanged;
    } else if (glow < 0) {
      cell = WithGlow(cell, glow + 1) | kChanged;
      if (glow == -1) cell &= ~kGlyphMask;  // faded out
    }
  }
  if ((cell & kSpinner) != 0 && (cell & kGlyphMask) != 0) {
    cell = (cell & ~kGlyphMask) | static_cast<std::uint32_t>(SceneRand() % settings_.glyphCount) | kChanged;
  }
}
