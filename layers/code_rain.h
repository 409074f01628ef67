// The falling code's rain: a grid of glyph cells over the picture, fed from the top by runs of glyphs and
// runs of blanks, with bright heads, glimmering cells and spinners that keep changing their glyph.
//
// Call order: Reset() whenever the layout changes (picture, cell size, glyph strip); then once per drawn
// frame Step(), followed by one Visit() that hands every glyph cell to the drawing in row order and ages
// the cells as it passes them. The simulation counts frames, not seconds: it advances one step per frame.
//
// All work is proportional to the grid (columns × rows) and nothing is allocated after Reset().
//
// Random numbers come from the scene generator, so the rain shares its sequence with the rest of the
// scene.
#pragma once

#include <cstdint>
#include <vector>

struct CodeRainSettings {
  unsigned cellSize = 16;     // picture pixels per cell; 0 counts as 1
  unsigned density = 20;      // how often runs start, 1 … 100 (outside is clamped)
  unsigned spinnerCount = 50; // cells marked as spinners, plus one
  bool glimmer = false;       // random cells flash
  int dropMode = 2;           // 0 runs scroll the column from the top, 1 runs write from a row, 2 either
  int glyphCount = 1;         // glyphs in the strip, 1 … 255
  unsigned maxSide = 16384;   // the most columns or rows the cell texture can have
};

// What a cell is drawn as.
enum class GlyphKind { Head, Normal, Fading };

class CodeRain {
 public:
  // Cell bits: glyph 0 … 7 (0 empty), glow 8 … 15 (a signed counter: > 0 bright, < 0 fading), changed 16,
  // spinner 17.
  static constexpr std::uint32_t kGlyphMask = 0xFF;
  static constexpr std::uint32_t kChanged = 1u << 16;
  static constexpr std::uint32_t kSpinner = 1u << 17;

  struct Drop {
    int remaining = 0;  // glyphs still to feed; 0 or less feeds blanks
    int pause = 0;      // steps to wait
    int row = 0;        // -1 scrolls the column; otherwise the row the next glyph is written to
  };

  // A new grid for a picture of width × height pixels: every cell empty, every drop still, spinners
  // chosen. A picture of size 0 gives a 1 × 1 grid.
  void Reset(unsigned width, unsigned height, const CodeRainSettings& settings);

  // One simulation step: feeds every column, lets cells glimmer, starts runs and now and then chooses the
  // spinners anew. `lastDrawn` is the number of glyph cells the last frame drew; when it drew as many as
  // it can (`capacity`), the columns feed blanks instead of glyphs.
  void Step(unsigned lastDrawn, unsigned capacity);

  // Hands every cell holding a glyph to draw(row, column, glyph, kind), row by row, left to right, and
  // ages every cell on the way: heads dim, fading cells empty, spinners take a new glyph. Returns the
  // number of cells drawn.
  template <class Draw>
  unsigned Visit(Draw&& draw) {
    unsigned drawn = 0;
    std::size_t i = 0;
    for (int row = 0; row < rows_; ++row) {
      for (int column = 0; column < columns_; ++column, ++i) {
        std::uint32_t& cell = cells_[i];
        const int glyph = static_cast<int>(cell & kGlyphMask);
        if (glyph != 0) {
          draw(row, column, glyph, KindOf(cell));
          ++drawn;
        }
        Age(cell);
      }
    }
    return drawn;
  }

  // Chooses the spinners anew: spinnerCount − 1 cells, repeats allowed (none for a count of 0 or 1).
  void ChooseSpinners();

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // The cell size the grid was laid out with: the setting, or larger where the cell texture could not
  // hold the grid.
  unsigned CellSize() const { return cellSize_; }
  // The smallest cell size at or above `cellSize` (0 counts as 1) whose grid over a width × height
  // picture has at most maxSide columns and rows.
  static unsigned CellSizeFor(unsigned width, unsigned height, unsigned cellSize, unsigned maxSide);
  int Chance() const { return chance_; }
  std::uint32_t Cell(int row, int column) const { return cells_[Index(row, column)]; }
  void SetCell(int row, int column, std::uint32_t value) { cells_[Index(row, column)] = value; }
  const Drop& DropOf(int column) const { return drops_[static_cast<std::size_t>(column)]; }
  Drop& DropOf(int column) { return drops_[static_cast<std::size_t>(column)]; }

  static int Glow(std::uint32_t cell) { return static_cast<std::int8_t>((cell >> 8) & 0xFF); }
  static std::uint32_t WithGlow(std::uint32_t cell, int glow) {
    return (cell & ~0xFF00u) | ((static_cast<std::uint32_t>(glow) & 0xFFu) << 8);
  }
  static GlyphKind KindOf(std::uint32_t cell) {
    const int glow = Glow(cell);
    if (glow > 0 || (cell & kSpinner) != 0) return GlyphKind::Head;
    return glow == 0 ? GlyphKind::Normal : GlyphKind::Fading;
  }
  // How often a column starts a run at each density: one step in `chance`.
  static int ChanceFor(unsigned density);

  // Writes glyph g (0 a blank) into column c at row r, or at the top after scrolling the column down one
  // cell when r < 0. Rows past the bottom write nothing.
  void Feed(int column, int glyph, int row);

 private:
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
  }
  // The change bit's work on a cell once it was drawn or passed: heads dim, fading cells empty, a spinner
  // holding a glyph takes a new one.
  void Age(std::uint32_t& cell);

  CodeRainSettings settings_;
  unsigned cellSize_ = 1;
  int columns_ = 1;
  int rows_ = 1;
  int chance_ = 25;
  bool fadeTails_ = true;         // a scrolled glyph under an empty cell fades instead of vanishing
  int glimmerFactor_ = 10;
  std::vector<std::uint32_t> cells_ = std::vector<std::uint32_t>(1, 0);  // rows × columns, row-major
  std::vector<Drop> drops_ = std::vector<Drop>(1);                        // one per column
};
