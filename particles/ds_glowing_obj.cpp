#include "particles/ds_glowing_obj.h"

#include "document/current.h"
#include "layers/ds_2d_light.h"

DS_GlowingObj::DS_GlowingObj(std::unique_ptr<DS_GlowEffectCtrl> clone) {
  glow = clone.get();
  system = clone.get();
  constructor = std::move(clone);
  target.Resize(kTargetSize, kTargetSize);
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
  if (device == nullptr || effect == nullptr || glow->SpriteCount() == 0) return;
  const std::uint32_t bgr = glow->glowColor.Get();
  D3DXVECTOR4 blend{static_cast<float>(bgr & 0xFF) / 255.0f, static_cast<float>((bgr >> 8) & 0xFF) / 255.0f,
                    static_cast<float>((bgr >> 16) & 0xFF) / 255.0f, glow->glowStrength.Result()};

  // 1. The glow's shape, into the target laid out as the whole picture.
  effect->SetTexture("Texture1", glow->overlayImage);
  effect->SetTechnique("Blend_Max");
  if (target.Begin(*device)) {
    D3DSURFACE_DESC desc{};
    desc.Width = desc.Height = kTargetSize;
    layer.PushTarget(desc, 3);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    layer.DrawColoredWithEffect(*this, *effect);
    target.End(*device);
    layer.PopTarget();
  } else {
    blend.w = 0.0f;  // no target: the background is drawn back without a glow
  }

  // 2. The picture beneath with the glow over it.
  effect->SetTechnique(glow->blendMode.Get() == 1 ? "Blend_Screen" : "Blend_Normal");
  effect->SetVector("BlendColor", &blend);
  effect->SetTexture("Texture1", layer.GetBackground());
  effect->SetTexture("Texture2", target.Current());
  layer.DrawWithEffect(layer.GetPictureQuad(), *effect);

  // 3. The sprites.
  effect->SetTechnique("Common");
  effect->SetTexture("Texture1", glow->spriteImage);
  layer.DrawColoredWithEffect(*this, *effect);
}
