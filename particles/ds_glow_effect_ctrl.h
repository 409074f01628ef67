// Particle systems whose sprites draw through a shader effect, and the glow built on them: sprites that
// light up the picture around them in a glow colour and strength. A glow system's runtime object is a
// DS_GlowingObj (ds_glowing_obj.h).
//
// Stored sections, each after its owner's own fields:
//   "DS_GlowEffectCtrl" (version 1): glow colour, glow strength, then
//   "DS_FXParticleSystemCtrl" (version 1): the effect file link, then the sprite section.
#pragma once

#include <memory>

#include "params/scaled_param.h"
#include "particles/ds_base_sprite_prop.h"

class DS_FXParticleSystemCtrl : public DS_ParticleSystemCtrl {
 public:
  DS_FXParticleSystemCtrl() = default;

  // effect = the current resource manager's effect for the effect file (null when none).
  virtual void BindEffect();
  // Once per frame, before the sprites move.
  virtual void PrepareFrame() {}

  DS_HLSLEffectFile effectFile;
  EffectPtr effect;  // bound when the runtime object is made; never stored

 protected:
  DS_FXParticleSystemCtrl(const DS_FXParticleSystemCtrl& other);
  void ReadFXSection(DS_IOF_Virtual& ar);
  void WriteFXSection(DS_IOF_Virtual& ar) const;
};

class DS_GlowEffectCtrl : public DS_FXParticleSystemCtrl {
 public:
  DS_GlowEffectCtrl() = default;

  // A DS_GlowingObj on a clone.
  std::unique_ptr<DS_ABObj> CreateObject() override;
  // The effect, then the overlay and sprite images.
  void BindEffect() override;
  // A glow sprite is drawn 34 times a frame (32 halo copies, the composite over it, itself): 512 of them
  // cost a frame about what the most plain sprites do, and are more segments than a bolt can show.
  unsigned MaxSprites() const override { return kMaxGlowSprites; }
  static constexpr unsigned kMaxGlowSprites = 512;

  MediaColor glowColor{0};                                  // 0x00BBGGRR
  UINTSclaleTo<float> glowStrength{100, 0.01f, 0.0f};       // Result(): the strength the shader gets
  TexturePtr overlayImage;  // first frame of the overlay link: the shape of the glow
  TexturePtr spriteImage;   // first frame of the texture link: the sprites themselves

 protected:
  DS_GlowEffectCtrl(const DS_GlowEffectCtrl& other);
  // Overlay and sprite images from the first frames of the two links.
  void BindImages();
  void ReadGlowSection(DS_IOF_Virtual& ar);
  void WriteGlowSection(DS_IOF_Virtual& ar) const;
};
