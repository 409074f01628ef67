// The falling code layer: columns of glyphs raining down over the picture, on a grid of square cells laid
// over it exactly as the picture is laid out (mode, camera and all).
//
// The rain itself (runs, blanks, heads, glimmer, spinners) is CodeRain; each frame its cells go into a
// small texture, one texel a cell, and the layer's own effect draws every cell's glyph from the glyph strip
// (glyphs stacked vertically) in one pass over the picture quad (code_rain_effect.h). Background modes: 0 the picture under the code; 1 black, each glyph as bright as the picture
// under it (heads at full brightness), so the picture shows only through the code; anything else the code
// over whatever the target holds.
//
// The simulation steps once a frame, in Update, so its speed follows the frame rate; Render only puts the
// cells on the device and draws them. A run that advances the show without drawing still steps the rain.
//
// Does not: ask for a background copy, or change the plain layer's borders and device-loss handling.
#pragma once

#include <memory>
#include <vector>

#include "layers/code_rain.h"
#include "layers/ds_2d_light.h"
#include "platform/gfx/effect.h"
#include "params/scaled_param.h"

class DS_MatrixCodeLight final : public DS_2D_Light {
 public:
  DS_MatrixCodeLight();
  ~DS_MatrixCodeLight() override;

  // The fields after the object header, as `version` stores them (current 2: the glyph link since 2),
  // ending with the plain layer's complete record.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;

  void InitResources() override;
  void Render() override;
  void Update(float time) override;
  void SetPicturePosition(int mode) override;
  void ReloadPicture() override;

  // The rain's settings from the stored values (cell size, density and glyph count as the rain takes them).
  CodeRainSettings RainSettings() const;
  // Lays the rain and its cell texels out anew for the picture (its grid follows the picture's size).
  void ResetRain();
  // The colour of a glyph of `kind` in cell (row, column), 0xAARRGGBB.
  D3DCOLOR GlyphColor(GlyphKind kind, int row, int column) const;

  MediaParamT<unsigned int> cellSize{16};      // picture pixels a cell; 0 counts as 1
  MediaParamT<unsigned int> density{20};       // 1 … 100
  MediaParamT<unsigned int> spinnerCount{50};  // cells that keep changing, plus one
  MediaParamT<int> glimmer{0};                 // not 0: random cells flash
  MediaParamT<int> backgroundMode{0};          // 0 picture, 1 black with the picture's brightness, else none
  MediaParamT<int> dropMode{2};                // 0 scroll from the top, 1 write from a row, 2 either
  MediaColor bodyColor{0};                     // 0x00BBGGRR
  MediaColor headColor{0};                     // 0x00BBGGRR
  UINTSclaleTo<float> brightness{0, -0.01f, 1.0f};
  DS_ImageFileLink glyphLink{u"common_res.dll", 40};  // glyphs stacked vertically

 private:
  // Builds or drops the luminance map for the picture texture now in use.
  void UpdateLuminance();
  // One simulation step, then every cell into cellTexels_.
  void StepRain();
  // cellTexels_ into the cell texture (made when missing), once after each step.
  void WriteCells();

  CodeRain rain_;
  unsigned lastDrawn_ = 0;               // glyph cells the last frame drew
  std::vector<std::uint32_t> cellTexels_;  // one a cell, row-major (CodeCellTexel)
  TexturePtr cellTexture_;               // columns × rows, rewritten each frame
  bool cellsWritten_ = false;            // cellTexels_ are on cellTexture_
  bool cellTextureFailed_ = false;       // the device refused one; said once
  EffectPtr effect_;                     // the code in one pass
  TexturePtr glyphTexture_;              // the glyph link's first frame
  int glyphCount_ = 1;                   // glyphs in the strip
  float time_ = 0.0f;                    // the last slide time, seconds
  std::vector<float> luminance_;         // kLuminanceSize² values, row-major
  std::weak_ptr<Texture> luminanceOf_;   // the picture texture the map was made from
  bool luminanceTried_ = false;          // a map was attempted for luminanceOf_
};
