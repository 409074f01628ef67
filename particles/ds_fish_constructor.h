// Sprites that roam their view rectangle like animals. A fish cruises left and right, turns back once
// wholly outside the rectangle at a side, bounces off the top and bottom, and about once a second (by
// slide time) may take a new course; its image always faces the way it swims (a negative half width
// mirrors it). A bird is a fish that keeps a brisk horizontal speed and a steady downward drift; a
// ghost is a fish that fades in and out and starts again elsewhere when it has faded out.
//
// Velocity is pixels per effect second; `timer` holds the slide time of the last course check.
#pragma once

#include <memory>

#include "particles/ds_base_sprite_prop.h"

class DS_FishConstructor : public DS_ParticleSystemCtrl {
 public:
  DS_FishConstructor() = default;

  // Cruise x, cruise y, then the sprite section. The version (current 1) is not used.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;

  void InitParticle(Particle& p) override;
  void UpdateParticle(Particle& p) override;
  std::unique_ptr<DS_BaseSpriteProp> Clone() const override;

  float cruiseX = 80.0f;  // largest horizontal speed, pixels per effect second
  float cruiseY = 50.0f;  // largest vertical speed

 protected:
  DS_FishConstructor(const DS_FishConstructor& other) = default;
  void ReadFishFields(DS_IOF_Virtual& ar);
  void WriteFishFields(DS_IOF_Virtual& ar) const;
};

class DS_BirdConstructor final : public DS_FishConstructor {
 public:
  DS_BirdConstructor() = default;

  // The fish's section: "DS_FishConstructor", its version, its fields.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;

  void UpdateParticle(Particle& p) override;
  std::unique_ptr<DS_BaseSpriteProp> Clone() const override;

 private:
  DS_BirdConstructor(const DS_BirdConstructor& other) = default;
};

class DS_GhostConstructor final : public DS_FishConstructor {
 public:
  DS_GhostConstructor();

  // The fish's section, as the bird's.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;

  void InitParticle(Particle& p) override;
  void UpdateParticle(Particle& p) override;
  std::unique_ptr<DS_BaseSpriteProp> Clone() const override;

 private:
  DS_GhostConstructor(const DS_GhostConstructor& other) = default;
};
