#include "layers/ds_matrix_code_light.h"

#include <algorithm>
#include <cstdio>

#include "document/current.h"
#include "layers/luminance_map.h"

namespace {

constexpr std::uint32_t kMatrixCodeVersion = 2;

// 0x00BBGGRR as stored, to 0xAARRGGBB with alpha `a` (0 … 255).
D3DCOLOR Argb(std::uint32_t bgr, unsigned a) {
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
  if (version > 1) glyphLink.Read(ar);
  ReadLayerSection(ar);
}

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
                          .glyphCount = glyphCount_};
}

void DS_MatrixCodeLight::ResetRain() {
  rain_.Reset(PictureWidth(), PictureHeight(), RainSettings());
  batch_.Resize(CurrentDevice(),
                static_cast<unsigned>(rain_.Columns()) * static_cast<unsigned>(rain_.Rows()));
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
  ResetRain();
}

void DS_MatrixCodeLight::SetPicturePosition(int mode) {
  DS_2D_Light::SetPicturePosition(mode);
  ResetRain();
}

void DS_MatrixCodeLight::ReloadPicture() {
  DS_2D_Light::ReloadPicture();
  luminanceTried_ = false;
  ResetRain();
}

void DS_MatrixCodeLight::Update(float time) {
  time_ = time;
  DS_2D_Light::Update(time);
}

void DS_MatrixCodeLight::UpdateLuminance() {
  const TexturePtr& picture = GetPictureQuad().texture;
  if (backgroundMode.Get() != 1 || !picture) {
    luminance_.clear();
    luminanceOf_.reset();
    luminanceTried_ = false;
    return;
  }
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
  if (kind != GlyphKind::Head && backgroundMode.Get() == 1 && !luminance_.empty()) {
    const int y = row * kLuminanceSize / rain_.Rows(), x = column * kLuminanceSize / rain_.Columns();
    a = brightness.Result() * luminance_[static_cast<std::size_t>(y) * kLuminanceSize + static_cast<std::size_t>(x)];
  }
  // A brightness stored above 100 would go negative: no glyph is darker than invisible.
  const auto alpha = static_cast<unsigned>(std::clamp(a, 0.0f, 1.0f) * 255.0f);
  return Argb(kind == GlyphKind::Head ? headColor.Get() : bodyColor.Get(), alpha);
}

void DS_MatrixCodeLight::Render() {
  Device* device = CurrentDevice();
  if (device == nullptr) return;
  // Buffers that could not be made at load (no device yet) are made now.
  if (batch_.Capacity() > 0 && !batch_.Ready()) batch_.Resize(device, batch_.Capacity());
  UpdateLuminance();

  // The grid in back-buffer pixels, placed exactly like the picture: fitted, then moved by the mode and
  // the camera (in the capture mode by the mode alone).
  const PictureFrame& frame = Frame();
  const float W = std::max(frame.width, 1.0f), H = std::max(frame.height, 1.0f);
  const float left = frame.quad[1].x, top = frame.quad[1].y;
  const float fittedWidth = frame.quad[2].x - left, fittedHeight = frame.quad[0].y - top;
  const auto cell = static_cast<float>(rain_.CellSize());
  const float hx = fittedWidth * 0.5f / W * cell, hy = fittedHeight * 0.5f / H * cell;
  const ScreenView& view = View();
  D3DXVECTOR2 scale = view.CombinedScale(), offset = view.CombinedOffset();
  if (view.mode == kPictureCapture) {
    scale = {1.0f / view.inverseScaleX, 1.0f / view.inverseScaleY};
    offset = {view.modeOffsetX, view.modeOffsetY};
  }
  const float shiftX = scale.x * offset.x * fittedWidth / W, shiftY = scale.y * offset.y * fittedHeight / H;
  const float glyphHeight = 1.0f / static_cast<float>(glyphCount_);

  rain_.Step(batch_.Written(), batch_.Capacity());
  batch_.Begin();
  rain_.Visit([&](int row, int column, int glyph, GlyphKind kind) {
    const float x = left + hx * static_cast<float>(2 * column + 1), y = top + hy * static_cast<float>(2 * row + 1);
    batch_.Add(left + (x - left) * scale.x + shiftX, top + (y - top) * scale.y + shiftY, hx * scale.x, hy * scale.y,
               static_cast<float>(glyph - 1) * glyphHeight, static_cast<float>(glyph) * glyphHeight,
               GlyphColor(kind, row, column));
  });
  batch_.End();

  if (backgroundMode.Get() == 0) {
    DS_2D_Light::Render();
  } else if (backgroundMode.Get() == 1) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  }
  if (!glyphTexture_) return;

  // Glyph colour and alpha: texture × vertex colour, blended over what is there. States go back after.
  DWORD saved[7] = {};
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &saved[0]);
  device->GetRenderState(D3DRS_CULLMODE, &saved[1]);
  device->GetTextureStageState(0, D3DTSS_COLOROP, &saved[2]);
  device->GetTextureStageState(0, D3DTSS_ALPHAOP, &saved[3]);
  device->GetTextureStageState(0, D3DTSS_COLORARG2, &saved[4]);
  device->GetTextureStageState(0, D3DTSS_ALPHAARG1, &saved[5]);
  device->GetTextureStageState(0, D3DTSS_ALPHAARG2, &saved[6]);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  batch_.Draw(*device, glyphTexture_);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, saved[0]);
  device->SetRenderState(D3DRS_CULLMODE, saved[1]);
  device->SetTextureStageState(0, D3DTSS_COLOROP, saved[2]);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, saved[3]);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, saved[4]);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, saved[5]);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, saved[6]);
}
