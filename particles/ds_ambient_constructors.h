// Particle systems that decorate a region of the picture without a common direction of travel:
// twinkling sparkles, drifting fog patches, lightning flashes, slanted rays of light and swaying blades
// of grass. Each stores its own fields (if any) before the sprite section; the version (current 1) is
// not used.
#pragma once

#include <memory>

#include "particles/ds_base_sprite_prop.h"

// Sparkles drift slowly and twinkle: each grows from half size to full size while it brightens, and
// starts again elsewhere once it has faded out.
class DS_SparkleConstructor final : public DS_ParticleSystemCtrl {
 public:
  DS_SparkleConstructor();
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;
  void InitParticle(Particle& p) override;
  void UpdateParticle(Particle& p) override;
  std::unique_ptr<DS_BaseSpriteProp> Clone() const override;

 private:
  DS_SparkleConstructor(const DS_SparkleConstructor& other) = default;
};

// Fog patches drift inside the rectangle, fade in and out and slowly turn. Each keeps its own small
// turn as a rotation matrix in the sprite's sixteen system words, applied once per update.
class DS_FogConstructor final : public DS_ParticleSystemCtrl {
 public:
  DS_FogConstructor();
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;
  void InitParticle(Particle& p) override;
  void UpdateParticle(Particle& p) override;
  std::unique_ptr<DS_BaseSpriteProp> Clone() const override;

  float driftX = 40.0f;  // largest horizontal speed, pixels per effect second
  float driftY = 40.0f;  // largest vertical speed

 private:
  DS_FogConstructor(const DS_FogConstructor& other) = default;
};

// Lightning: a flash at a random place and tilt, at full alpha, fading out in 1/6 effect second unless
// it flickers back; a dark sprite strikes again with even odds once a second.
class DS_LightingConstructor final : public DS_ParticleSystemCtrl {
 public:
  DS_LightingConstructor();
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;
  void InitParticle(Particle& p) override;
  void UpdateParticle(Particle& p) override;
  std::unique_ptr<DS_BaseSpriteProp> Clone() const override;

 private:
  DS_LightingConstructor(const DS_LightingConstructor& other) = default;
};

// Rays of light as tall as the picture, leaning by the ray angle (90 is upright), wandering sideways
// and fading in and out.
class DS_GodRayConstructor final : public DS_ParticleSystemCtrl {
 public:
  DS_GodRayConstructor() = default;
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;
  void InitParticle(Particle& p) override;
  void UpdateParticle(Particle& p) override;
  std::unique_ptr<DS_BaseSpriteProp> Clone() const override;

  // How far the top of a ray leans sideways per pixel of height (x of the up axis).
  float Lean() const;

  MediaParamT<unsigned int> rayAngle{80};  // degrees

 private:
  DS_GodRayConstructor(const DS_GodRayConstructor& other);
};

// Blades of grass standing on the rectangle's bottom edge, swaying about their feet in a wave that
// travels across the picture. The phase is kept in velocity y and the foot's x in velocity z.
class DS_GrassConstructor final : public DS_ParticleSystemCtrl {
 public:
  DS_GrassConstructor() = default;
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;
  void InitParticle(Particle& p) override;
  void UpdateParticle(Particle& p) override;
  std::unique_ptr<DS_BaseSpriteProp> Clone() const override;

  float swayAngle = 3.0f;  // degrees

 private:
  DS_GrassConstructor(const DS_GrassConstructor& other) = default;
};
