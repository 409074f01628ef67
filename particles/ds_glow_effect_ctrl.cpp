/*
 * Stores and copies the settings of shader-drawn sprite systems and turns a glow system into its
 * runtime object. CreateObject hands a clone to DS_GlowingObj, whose constructor calls BindEffect
 * to look up the effect and then both images. Each section writes its own header and fields before
 * the section of its base class, and reading has to follow the same order.
 */
#include "particles/ds_glow_effect_ctrl.h"

#include "particles/ds_glowing_obj.h"

namespace {

constexpr std::uint32_t kVersion = 1;

// Gives null both for an empty link and for an image without frames, so callers need no check
// before binding.
TexturePtr FirstFrame(const DS_ImageFileLink& link) {
  if (link.Empty()) return nullptr;
  const FrameSet& set = link.GetImage();
  return set.frames.empty() ? nullptr : set.frames.front();
}

}  // namespace

// [SECTION] Effect particles

DS_FXParticleSystemCtrl::DS_FXParticleSystemCtrl(const DS_FXParticleSystemCtrl& other)
    : DS_ParticleSystemCtrl(other), effectFile(other.effectFile.Name(), other.effectFile.Number()), effect(other.effect) {}

void DS_FXParticleSystemCtrl::BindEffect() { effect = effectFile.Empty() ? nullptr : effectFile.GetEffect(); }

void DS_FXParticleSystemCtrl::ReadFXSection(DS_IOF_Virtual& ar) {
  ReadSectionVersion(ar);
  effectFile.Read(ar);
  ReadSpriteSection(ar);
}

void DS_FXParticleSystemCtrl::WriteFXSection(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_FXParticleSystemCtrl", kVersion);
  effectFile.Write(ar);
  WriteSpriteSection(ar);
}

// [SECTION] Glow

DS_GlowEffectCtrl::DS_GlowEffectCtrl(const DS_GlowEffectCtrl& other)
    : DS_FXParticleSystemCtrl(other),
      glowColor(other.glowColor.Get()),
      glowStrength(other.glowStrength),
      overlayImage(other.overlayImage),
      spriteImage(other.spriteImage) {}

std::unique_ptr<DS_ABObj> DS_GlowEffectCtrl::CreateObject() {
  // Done before cloning, so the clone is taken from the converted settings.
  ConvertLegacyTexture();
  // A clone is of the most derived class, so a glow system's clone is a glow system.
  std::unique_ptr<DS_GlowEffectCtrl> clone(static_cast<DS_GlowEffectCtrl*>(Clone().release()));
  return std::make_unique<DS_GlowingObj>(std::move(clone));
}

// Overrides the base binding so that one virtual call refreshes the effect and both images.
void DS_GlowEffectCtrl::BindEffect() {
  DS_FXParticleSystemCtrl::BindEffect();
  BindImages();
}

void DS_GlowEffectCtrl::BindImages() {
  overlayImage = FirstFrame(overlay);
  spriteImage = FirstFrame(texture);
}

void DS_GlowEffectCtrl::ReadGlowSection(DS_IOF_Virtual& ar) {
  ReadSectionVersion(ar);
  glowColor.Read(ar);
  glowStrength.Read(ar);
  ReadFXSection(ar);
}

void DS_GlowEffectCtrl::WriteGlowSection(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_GlowEffectCtrl", kVersion);
  glowColor.Write(ar);
  glowStrength.Write(ar);
  WriteFXSection(ar);
}
