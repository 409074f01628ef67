/*
 * Draws falling glyphs over the picture in two halves, one per simulation step and one per draw.
 * Update advances the rain and packs each visited cell into one 32-bit texel in CPU memory; Render
 * uploads those texels if they changed and lets one effect pass turn them into glyphs on the
 * picture quad. The grid, the texel array and the cell texture must agree in size, so ResetRain
 * renews them together whenever the picture, its position mode or the glyph strip is set up again.
 * When the strip, effect, cell texture or quad is unavailable, Render falls back according to the
 * background mode.
 */
#include "layers/ds_matrix_code_light.h"

#include <algorithm>
#include <cstdio>

#include "document/current.h"
#include "layers/code_rain_effect.h"
#include "layers/luminance_map.h"

namespace {

constexpr std::uint32_t kMatrixCodeVersion = 2;

// 0x00BBGGRR as stored, to 0xAARRGGBB with alpha `a` (0 … 255).
D3DCOLOR Argb(std::uint32_t bgr, unsigned a) {
  // Red and blue trade places: 0x00FF8000 with alpha 255 gives r = 0x00, g = 0x80, b = 0xFF, hence
  // 0xFF0080FF.
  const std::uint32_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

DS_MatrixCodeLight::DS_MatrixCodeLight() = default;

DS_MatrixCodeLight::~DS_MatrixCodeLight() = default;

void DS_MatrixCodeLight::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
  cellSize.Read(ar);
  density.Read(ar);
  spinnerCount.Read(ar);
  glimmer.Read(ar);
  backgroundMode.Read(ar);
  dropMode.Read(ar);
  bodyColor.Read(ar);
  headColor.Read(ar);
  brightness.Read(ar);
  // Version 1 records have no glyph link, so reading one here would consume the start of the layer
  // section; the link keeps the value it already has.
  if (version > 1) glyphLink.Read(ar);
  ReadLayerSection(ar);
}

// Always stores the current layout, glyph link included, so the field order here must stay in step
// with Read.
void DS_MatrixCodeLight::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_MatrixCodeLight", kMatrixCodeVersion);
  cellSize.Write(ar);
  density.Write(ar);
  spinnerCount.Write(ar);
  glimmer.Write(ar);
  backgroundMode.Write(ar);
  dropMode.Write(ar);
  bodyColor.Write(ar);
  headColor.Write(ar);
  brightness.Write(ar);
  glyphLink.Write(ar);
  DS_2D_Light::Write(ar);
}

CodeRainSettings DS_MatrixCodeLight::RainSettings() const {
  return CodeRainSettings{.cellSize = std::max(cellSize.Get(), 1u),
                          .density = std::clamp(density.Get(), 1u, 100u),
                          .spinnerCount = spinnerCount.Get(),
                          .glimmer = glimmer.Get() != 0,
                          .dropMode = dropMode.Get(),
                          .glyphCount = glyphCount_,
                          .maxSide = kMaxTextureSide};
}

void DS_MatrixCodeLight::ResetRain() {
  // The rain goes first, because its new column and row counts size the texel array below.
  rain_.Reset(PictureWidth(), PictureHeight(), RainSettings());
  cellTexels_.assign(static_cast<std::size_t>(rain_.Columns()) * static_cast<std::size_t>(rain_.Rows()), 0);
  // The old texture has the old grid's dimensions; WriteCells makes a new one on the next draw,
  // and clearing the failure flag gives the new size its own attempt.
  cellTexture_.reset();
  cellTextureFailed_ = false;
  lastDrawn_ = 0;
  cellsWritten_ = false;
}

void DS_MatrixCodeLight::InitResources() {
  DS_2D_Light::InitResources();
  const FrameSet& glyphs = glyphLink.GetImage();
  glyphTexture_ = glyphs.frames.empty() ? nullptr : glyphs.frames.front();
  if (!glyphTexture_ && !glyphLink.Empty()) {
    std::fprintf(stderr, "falling code: no glyph strip for %s %lld; the code is not drawn\n",
                 ToUtf8(glyphLink.Name()).c_str(), static_cast<long long>(glyphLink.Number()));
  }
  // The strip's glyphs are counted as its height over its width, plus two; at most 255 fit a cell.
  glyphCount_ = glyphs.width == 0 ? 1 : static_cast<int>(std::min<UINT>(glyphs.height / glyphs.width + 2, 255));
  luminanceTried_ = false;
  // Must follow the glyph count above, which RainSettings hands to the rain.
  ResetRain();
}

void DS_MatrixCodeLight::SetPicturePosition(int mode) {
  DS_2D_Light::SetPicturePosition(mode);
  ResetRain();
}

void DS_MatrixCodeLight::ReloadPicture() {
  DS_2D_Light::ReloadPicture();
  // Forces the next step to read the pixels again, even if the texture object is still the same
  // one.
  luminanceTried_ = false;
  ResetRain();
}

void DS_MatrixCodeLight::Update(float time) {
  time_ = time;
  DS_2D_Light::Update(time);
  StepRain();
}

void DS_MatrixCodeLight::UpdateLuminance() {
  const TexturePtr& picture = GetPictureQuad().texture;
  // Only mode 1 uses the map. Dropping it in the other modes means that a return to mode 1 builds
  // it afresh.
  if (backgroundMode.Get() != 1 || !picture) {
    luminance_.clear();
    luminanceOf_.reset();
    luminanceTried_ = false;
    return;
  }
  // The flag also covers a failed attempt, so an unreadable picture is tried and reported once,
  // not on each step. An expired weak pointer locks to null and cannot match the picture, which is
  // non-null here.
  if (luminanceTried_ && luminanceOf_.lock() == picture) return;
  luminanceOf_ = picture;
  luminanceTried_ = true;
  luminance_ = LuminanceOfTexture(*picture);
  if (luminance_.empty()) {
    std::fprintf(stderr, "falling code: the picture's pixels cannot be read; its glyphs are drawn at full brightness\n");
  }
}

D3DCOLOR DS_MatrixCodeLight::GlyphColor(GlyphKind kind, int row, int column) const {
  float a = brightness.Result();
  if (kind == GlyphKind::Fading) a *= 0.5f;
  // Heads skip the map. For the other kinds the picture's luminance replaces the halving of fading
  // glyphs rather than adding to it: brightness 0.8 over luminance 0.5 gives 0.4, alpha 102.
  if (kind != GlyphKind::Head && backgroundMode.Get() == 1 && !luminance_.empty()) {
    // Multiplying before the integer division keeps the fraction: row 24 of 48 lands halfway down
    // the map, and a row below Rows() stays inside it.
    const int y = row * kLuminanceSize / rain_.Rows(), x = column * kLuminanceSize / rain_.Columns();
    a = brightness.Result() * luminance_[static_cast<std::size_t>(y) * kLuminanceSize + static_cast<std::size_t>(x)];
  }
  // A brightness stored above 100 would go negative: no glyph is darker than invisible.
  const auto alpha = static_cast<unsigned>(std::clamp(a, 0.0f, 1.0f) * 255.0f);
  return Argb(kind == GlyphKind::Head ? headColor.Get() : bodyColor.Get(), alpha);
}

void DS_MatrixCodeLight::StepRain() {
  UpdateLuminance();
  // Takes the count from the previous step's Visit, so this must run before lastDrawn_ is replaced
  // below.
  rain_.Step(lastDrawn_, static_cast<unsigned>(cellTexels_.size()));
  // Cells that Visit does not report would otherwise keep the glyph of the step before.
  std::fill(cellTexels_.begin(), cellTexels_.end(), 0u);
  const int columns = rain_.Columns();
  lastDrawn_ = rain_.Visit([&](int row, int column, int glyph, GlyphKind kind) {
    // Only the alpha of this colour goes into the texel; the red, green and blue reach the effect
    // as Body and Head in Render.
    const D3DCOLOR color = GlyphColor(kind, row, column);
    cellTexels_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column)] =
        CodeCellTexel(glyph, color >> 24, kind == GlyphKind::Head);
  });
  cellsWritten_ = false;
}

void DS_MatrixCodeLight::WriteCells() {
  Device* device = CurrentDevice();
  // Several draws between two steps upload once, and a refused texture is not requested again
  // until ResetRain.
  if (device == nullptr || cellTextureFailed_ || (cellsWritten_ && cellTexture_)) return;
  const int columns = rain_.Columns();
  const auto width = static_cast<UINT>(columns), height = static_cast<UINT>(rain_.Rows());
  if (!cellTexture_) {
    cellTexture_ = device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    if (!cellTexture_) {
      cellTextureFailed_ = true;
      std::fprintf(stderr, "falling code: no texture of %u x %u cells; the code is not drawn\n", width, height);
      return;
    }
  }
  // Rows of 4-byte texels, as tightly packed as the level's own.
  cellTexture_->WriteLevelRows(0, 0, height, reinterpret_cast<const std::uint8_t*>(cellTexels_.data()));
  cellsWritten_ = true;
}

void DS_MatrixCodeLight::Render() {
  Device* device = CurrentDevice();
  if (device == nullptr) return;
  WriteCells();
  // Made on the first draw that has a device; if that fails, the next Render tries again.
  if (!effect_) effect_ = MakeCodeRainEffect(*device);

  const int mode = backgroundMode.Get();
  QuadMesh<DX_V::PT>& quad = GetPictureQuad();
  const bool drawCode = glyphTexture_ && cellTexture_ && effect_ && quad.vertexBuffer;
  if (!drawCode || mode == 1) {
    // Without the code (no glyph strip, no picture quad) mode 0 is the plain picture; black stays black.
    if (mode == 0) {
      DS_2D_Light::Render();
      return;
    }
    if (mode == 1) device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    if (!drawCode) return;
  }

  // The picture quad as the plain layer draws it (mode, camera and all), so the grid lies on the picture
  // exactly; the effect reads the picture itself in mode 0.
  const ScreenView& view = View();
  device->SetTransform(D3DTS_WORLD, view.identityWorld);
  device->SetTransform(D3DTS_VIEW, view.viewMatrix);
  device->SetTransform(D3DTS_PROJECTION, view.projection);

  const auto unit = [](std::uint32_t bgr, int shift) { return static_cast<float>((bgr >> shift) & 0xFF) / 255.0f; };
  const std::uint32_t body = bodyColor.Get(), head = headColor.Get();
  const auto cell = static_cast<float>(rain_.CellSize());
  // The floor of 1 keeps the grid size above zero when there is no picture.
  const float W = std::max(static_cast<float>(PictureWidth()), 1.0f), H = std::max(static_cast<float>(PictureHeight()), 1.0f);
  Effect& e = *effect_;
  e.SetTechnique(mode == 0 ? "OverPicture" : mode == 1 ? "OnBlack" : "Over");
  e.SetTexture("Picture", quad.texture);
  e.SetTexture("Cells", cellTexture_);
  e.SetTexture("Glyphs", glyphTexture_);
  // The first pair is the picture's size in cells and may be fractional: 1000 pixels at 16 a cell
  // is 62.5. The second pair is the whole cells of the texture.
  e.SetFloatArray("Grid", {W / cell, H / cell, static_cast<float>(rain_.Columns()), static_cast<float>(rain_.Rows())});
  e.SetFloatArray("Body", {unit(body, 0), unit(body, 8), unit(body, 16)});
  // The fourth component is not a colour but the strip's glyph count, the same number the rain was
  // given.
  e.SetFloatArray("Head", {unit(head, 0), unit(head, 8), unit(head, 16), static_cast<float>(glyphCount_)});
  DrawWithEffect(quad, e);
}
