#include "particles/ds_glowing_obj.h"

#include <algorithm>
#include <cstring>

#include "document/current.h"
#include "layers/ds_2d_light.h"
#include "resources/library/glow_effect.h"

DS_GlowingObj::DS_GlowingObj(std::unique_ptr<DS_GlowEffectCtrl> clone) {
  glow = clone.get();
  system = clone.get();
  constructor = std::move(clone);
  BindCount();
  glow->BindEffect();
}

DS_GlowingObj::~DS_GlowingObj() = default;

void DS_GlowingObj::Update(float time) {
  glow->PrepareFrame();
  UpdateSprites(time);
  FillVertices();
}

void DS_GlowingObj::Render(DS_2D_Light& layer) {
  Device* device = CurrentDevice();
  Effect* effect = glow->effect.get();
  // With nothing to glow the frame stays as the slide drew it.
  if (device == nullptr || effect == nullptr || glow->SpriteCount() == 0) return;
  const std::uint32_t bgr = glow->glowColor.Get();
  D3DXVECTOR4 blend{static_cast<float>(bgr & 0xFF) / 255.0f, static_cast<float>((bgr >> 8) & 0xFF) / 255.0f,
                    static_cast<float>((bgr >> 16) & 0xFF) / 255.0f, glow->glowStrength.Result()};

  // 1. The glow's shape, into the target laid out as the whole picture.
  effect->SetTexture("Texture1", glow->overlayImage);
  effect->SetTechnique("Blend_Max");
  if (!target || target->IsLost()) {
    target = device->CreateTexture(kTargetSize, kTargetSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  }
  if (!target || FAILED(device->PushRenderTarget(target->GetSurfaceLevel(0)))) {
    target.reset();
  } else {
    D3DSURFACE_DESC desc{};
    desc.Width = desc.Height = kTargetSize;
    layer.PushTarget(desc, 3);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    layer.DrawColoredWithEffect(*this, *effect);
    device->PopRenderTarget();
    layer.PopTarget();
  }

  // 2. The glow laid over the frame where it reaches (without a target there is no glow to lay).
  const GlowReach reach = Reach(layer);
  if (target && reach.right > reach.left && reach.bottom > reach.top) {
    effect->SetTechnique(glow->blendMode.Get() == 1 ? "Blend_Screen" : "Blend_Normal");
    effect->SetVector("BlendColor", &blend);
    effect->SetTexture("Texture2", target);
    if (reach.whole) {
      layer.DrawWithEffect(layer.GetPictureQuad(), *effect);
    } else {
      layer.DrawWithEffect(reachQuad_.For(layer, reach.left, reach.top, reach.right, reach.bottom), *effect);
    }
  }

  // 3. The sprites.
  effect->SetTechnique("Common");
  effect->SetTexture("Texture1", glow->spriteImage);
  layer.DrawColoredWithEffect(*this, *effect);
}

DS_GlowingObj::GlowReach DS_GlowingObj::Reach(DS_2D_Light& layer) const {
  const auto w = static_cast<float>(layer.PictureWidth()), h = static_cast<float>(layer.PictureHeight());
  const std::size_t n = std::min<std::size_t>(glow->SpriteCount(), sprites.size());
  // Sprites placed in a frame of their own are not in picture pixels: the glow may be anywhere.
  if (w <= 0.0f || h <= 0.0f || std::memcmp(&world, &layer.GetPictureQuad().world, sizeof world) != 0) return {};
  float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
  for (std::size_t i = 0; i < n; ++i) {
    const Particle& p = sprites[i];
    const D3DXVECTOR3 c = Corner(p);
    const D3DXVECTOR3 across = p.rightAxis * (2.0f * p.halfWidth), up = p.upAxis * (2.0f * p.halfHeight);
    for (const D3DXVECTOR3& corner : {c, c + across, c + up, c + across + up}) {
      left = std::min(left, corner.x);
      right = std::max(right, corner.x);
      top = std::min(top, corner.y);
      bottom = std::max(bottom, corner.y);
    }
  }
  // The halo spreads this far beyond the sprites in the glow target, which covers the whole picture;
  // one texel more for its filtering.
  const float spread = (kGlowSpreadTexels + 1.0f) / static_cast<float>(kTargetSize);
  GlowReach reach;
  reach.whole = false;
  reach.left = std::max(0.0f, left / w - spread);
  reach.right = std::min(1.0f, right / w + spread);
  reach.top = std::max(0.0f, top / h - spread);
  reach.bottom = std::min(1.0f, bottom / h + spread);
  return reach;
}
