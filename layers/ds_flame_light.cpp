#include "layers/ds_flame_light.h"

#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "platform/gfx/effect.h"

namespace {

constexpr std::uint32_t kFlameVersion = 2;

}  // namespace

DS_FlameLight::DS_FlameLight() {
  fire.pattern.Set(u"common_res.dll", 7);
  fire.noise.Set(u"common_res.dll", 8);
  hazeQuad.vertices = {DX_V::PT{0, 600, 0, 0, 1}, DX_V::PT{0, 0, 0, 0, 0}, DX_V::PT{800, 600, 0, 1, 1},
                       DX_V::PT{800, 0, 0, 1, 0}};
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
  if (version < 2) {
    DS_ImageFileLink discarded;
    discarded.Read(ar);
    discarded.Read(ar);
  } else {
    fire.Read(ar, ReadSectionVersion(ar));
  }
  ReadLayerSection(ar);
}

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
  if (w <= 0.0f || h <= 0.0f) return;
  hazeQuad.vertices = {DX_V::PT{0, h, 0, 0, 1}, DX_V::PT{0, 0, 0, 0, 0}, DX_V::PT{w, h, 0, 1, 1},
                       DX_V::PT{w, 0, 0, 1, 0}};
  aspect = h / w;
  const float bottom = (1.0f + 0.005f * static_cast<float>(flameDrop.Get())) * h;
  const float top = bottom - 0.65f * h;
  flameQuad.vertices = {DX_V::PT{0, top, 0, 0, 0}, DX_V::PT{w, top, 0, 1, 0}, DX_V::PT{0, bottom, 0, 0, 0.95f},
                        DX_V::PT{w, bottom, 0, 1, 0.95f}};
  Device* device = CurrentDevice();
  hazeQuad.Store(device);
  flameQuad.Store(device);
}

void DS_FlameLight::RestoreDeviceResources() {
  DS_2D_Light::RestoreDeviceResources();
  // Quads made before the first device (at load, without one) get their buffers now.
  if (!hazeQuad.vertexBuffer || !flameQuad.vertexBuffer) PlaceQuads();
}

void DS_FlameLight::Update(float time) {
  fire.Update(time);
  DS_2D_Light::Update(time);
  hazeSpeed.Update(time);
  if (!hazeEffect) return;
  hazeEffect->SetFloat("stenght", hazeStrength.Result() * 0.05f);
  hazeEffect->SetFloatArray("Offset", {hazeSpeed.Phase(), -hazeSpeed.Phase()});
  hazeEffect->SetFloatArray("bump_scale", {bumpScale.Result(), bumpScale.Result() * aspect});
}

void DS_FlameLight::Render() {
  DS_2D_Light::Render();
  if (flameEnabled.Get() == 0 || !fire.effect || !flameQuad.vertexBuffer) return;
  fire.SetFireParameters(*this, flameQuad.world, *fire.effect);
  fire.effect->SetTechnique("AsEffect");
  DrawWithEffect(flameQuad, *fire.effect);
}

void DS_FlameLight::DrawBorders() {
  if (hazeEnabled.Get() == 1) {
    BackgroundTargets* targets = EndBackgroundCopy(false);
    if (hazeEffect && targets != nullptr && hazeQuad.vertexBuffer) {
      hazeEffect->SetTexture("SceneTex", targets->Current());
      hazeEffect->SetTexture("Bumpmap", bumpTexture);
      hazeEffect->SetTechnique("BumpmapDistortLow2");
      DrawWithEffect(hazeQuad, *hazeEffect);
    }
  }
  DS_2D_Light::DrawBorders();
}
