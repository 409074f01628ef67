/*
 * Draws the layer's picture, burns flames over its lower part and redraws the finished frame
 * through a bump map. PlaceQuads sizes the flame quad and the haze grid from the picture, and runs
 * again when the picture is reloaded. For a frame, Update hands the effects their values, Render
 * adds the flames and DrawBorders bends the result before the borders go on. HazeRows gives both
 * the grid and the effect the row count, so the two agree on the size of a cell.
 */
#include "layers/ds_flame_light.h"

#include <algorithm>
#include <cmath>

#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "platform/gfx/effect.h"

namespace {

constexpr std::uint32_t kFlameVersion = 2;

// The haze grid: its cells across the picture, and down it as many as keep them square.
constexpr unsigned kHazeColumns = 48;

// The row count follows the picture's proportions: 800 × 600 gives 48 × 600 / 800 = 36 rows. The
// clamp leaves a very flat picture one row and stops a very tall one at 256; w must not be zero.
unsigned HazeRows(float w, float h) { return std::clamp(static_cast<unsigned>(std::lround(kHazeColumns * h / w)), 1u, 256u); }

// The haze grid over a w × h picture: quad by quad, uv from 0 to 1 across and down.
void PlaceHazeGrid(DS_SpriteArrayT<DX_V::PT>& grid, float w, float h) {
  const unsigned rows = HazeRows(w, h);
  grid.MakeQuadBuffers(CurrentDevice(), kHazeColumns * rows);
  void* data = nullptr;
  if (!grid.vertexBuffer || FAILED(grid.vertexBuffer->Lock(0, 0, &data, 0)) || data == nullptr) return;
  auto* v = static_cast<DX_V::PT*>(data);
  for (unsigned row = 0; row < rows; ++row) {
    const float top = static_cast<float>(row) / static_cast<float>(rows), bottom = static_cast<float>(row + 1) / static_cast<float>(rows);
    for (unsigned column = 0; column < kHazeColumns; ++column, v += 4) {
      // A cell's right edge is the same fraction as its neighbour's left edge, so the cells, which
      // share no vertices, meet without gaps.
      const float left = static_cast<float>(column) / kHazeColumns, right = static_cast<float>(column + 1) / kHazeColumns;
      v[0] = {left * w, bottom * h, 0.0f, left, bottom};
      v[1] = {left * w, top * h, 0.0f, left, top};
      v[2] = {right * w, bottom * h, 0.0f, right, bottom};
      v[3] = {right * w, top * h, 0.0f, right, top};
    }
  }
  grid.vertexBuffer->Unlock();
}

}  // namespace

DS_FlameLight::DS_FlameLight() {
  fire.pattern.Set(u"common_res.dll", 7);
  fire.noise.Set(u"common_res.dll", 8);
  flameQuad.vertices = {DX_V::PT{0, 0, 0, 0, 0}, DX_V::PT{800, 0, 0, 1, 0}, DX_V::PT{0, 600, 0, 0, 0.95f},
                        DX_V::PT{800, 600, 0, 1, 0.95f}};
}

DS_FlameLight::~DS_FlameLight() = default;

void DS_FlameLight::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
  flameEnabled.Read(ar);
  hazeEnabled.Read(ar);
  flameDrop.Read(ar);
  if (version < 2) fire.density.Read(ar);
  bumpLink.Read(ar);
  effectLink.Read(ar);
  hazeSpeed.Read(ar);
  hazeStrength.Read(ar);
  bumpScale.Read(ar);
  // Version 1 has two image links here instead of a fire record. They are read only to bring the
  // stream to the layer section; the fire keeps the pattern and noise it already had.
  if (version < 2) {
    DS_ImageFileLink discarded;
    discarded.Read(ar);
    discarded.Read(ar);
  } else {
    fire.Read(ar, ReadSectionVersion(ar));
  }
  ReadLayerSection(ar);
}

// The order must match Read's path for version 2; a change to the fields needs a higher
// kFlameVersion and a branch in Read.
void DS_FlameLight::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_FlameLight", kFlameVersion);
  flameEnabled.Write(ar);
  hazeEnabled.Write(ar);
  flameDrop.Write(ar);
  bumpLink.Write(ar);
  effectLink.Write(ar);
  hazeSpeed.Write(ar);
  hazeStrength.Write(ar);
  bumpScale.Write(ar);
  fire.Write(ar);
  DS_2D_Light::Write(ar);
}

void DS_FlameLight::InitResources() {
  DS_2D_Light::InitResources();
  DS_DocResManager* store = CurrentResourceManager();
  const FrameSet& bump = bumpLink.GetImage();
  bumpTexture = bump.frames.empty() ? nullptr : bump.frames.front();
  hazeEffect = store != nullptr ? store->GetEffect(effectLink) : nullptr;
  // NeedsBackground looks at this flag alone, so clearing it also stops the request for a frame
  // copy.
  if (!hazeEffect) hazeEnabled.Set(0);
  ReloadPicture();
  fire.effect = store != nullptr ? store->GetEffect(fire.effectFile) : nullptr;
  fire.BindTextures();
}

void DS_FlameLight::ReloadPicture() {
  DS_2D_Light::ReloadPicture();
  PlaceQuads();
}

void DS_FlameLight::PlaceQuads() {
  const auto w = static_cast<float>(PictureWidth()), h = static_cast<float>(PictureHeight());
  // Without a size the old quads stay, and neither aspect nor HazeRows divides by zero.
  if (w <= 0.0f || h <= 0.0f) return;
  aspect = h / w;
  // At height 600 a flameDrop of 20 gives bottom 1.1 × 600 = 660 and top 660 - 390 = 270: the quad
  // keeps its height and slides past the picture's lower edge.
  const float bottom = (1.0f + 0.005f * static_cast<float>(flameDrop.Get())) * h;
  const float top = bottom - 0.65f * h;
  flameQuad.vertices = {DX_V::PT{0, top, 0, 0, 0}, DX_V::PT{w, top, 0, 1, 0}, DX_V::PT{0, bottom, 0, 0, 0.95f},
                        DX_V::PT{w, bottom, 0, 1, 0.95f}};
  PlaceHazeGrid(hazeGrid, w, h);
  flameQuad.Store(CurrentDevice());
}

void DS_FlameLight::RestoreDeviceResources() {
  DS_2D_Light::RestoreDeviceResources();
  // The flame slide's own states over the layer's: the picture blends by its alpha, and sampler 0
  // clamps so the flames' top and bottom rows do not wrap.
  if (Device* device = CurrentDevice()) {
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DXMATRIX identity;
    device->SetTransform(D3DTS_WORLD, *D3DXMatrixIdentity(&identity));
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    for (DWORD sampler = 1; sampler < 4; ++sampler) {
      device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
      device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  }
  // Quads made before the first device (at load, without one) get their buffers now.
  if (!hazeGrid.vertexBuffer || !flameQuad.vertexBuffer) PlaceQuads();
}

void DS_FlameLight::Update(float time) {
  fire.Update(time);
  DS_2D_Light::Update(time);
  hazeSpeed.Update(time);
  if (!hazeEffect) return;
  hazeEffect->SetFloat("stenght", hazeStrength.Result() * 0.05f);
  hazeEffect->SetFloatArray("Offset", {hazeSpeed.Phase(), -hazeSpeed.Phase()});
  // Scaling v by the aspect keeps the bump map unstretched: scale 0.2 on 800 × 600 gives 0.2 by
  // 0.15, the same step per pixel both ways.
  hazeEffect->SetFloatArray("bump_scale", {bumpScale.Result(), bumpScale.Result() * aspect});
  hazeEffect->SetFloatArray("cell", {1.0f / kHazeColumns, 1.0f / static_cast<float>(HazeRows(1.0f, aspect))});
}

void DS_FlameLight::Render() {
  DS_2D_Light::Render();
  // Leaving here also skips DrawnOverPicture, as no flames were added.
  if (flameEnabled.Get() == 0 || !fire.effect || !flameQuad.vertexBuffer) return;
  fire.SetFireParameters(*this, flameQuad.world, *fire.effect);
  fire.effect->SetTechnique("AsEffect");
  DrawWithEffect(flameQuad, *fire.effect);
  DrawnOverPicture();  // the haze reads the flames too
}

void DS_FlameLight::DrawBorders() {
  if (hazeEnabled.Get() == 1) {
    const TexturePtr slide = hazeEffect && hazeGrid.vertexBuffer ? CaptureTarget(false) : nullptr;
    if (slide) {
      const D3DXVECTOR4 place = BackgroundPlace();
      hazeEffect->SetTexture("SceneTex", slide);
      hazeEffect->SetVector("BackgroundPlace", &place);
      hazeEffect->SetTexture("Bumpmap", bumpTexture);
      hazeEffect->SetTechnique("BumpmapDistortLow2");
      SetWorld(hazeGrid.world);
      DrawIndexedWithEffect(hazeGrid, *hazeEffect);
    }
  }
  // Drawn after the haze, so the borders are not in the copy and stay unbent.
  DS_2D_Light::DrawBorders();
}
