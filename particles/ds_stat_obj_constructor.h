// Still sprites at a fixed spot of the slide, turned by a fixed angle: a plain still picture, a flower
// that sways about the middle of its bottom edge, and a discharge whose texture strip flickers through
// random cells.
//
// Instead of the view rectangle these use a placement of their own: its centre is where the sprite
// stands, and its edges are rewritten to the turned sprite's bounding box whenever a sprite is placed.
// Every sprite of one system stands at the same place with the same turn; with a count above 1 the
// copies differ only by their random scale.
#pragma once

#include <memory>

#include "params/geometric_params.h"
#include "particles/ds_base_sprite_prop.h"

class DS_StatObjConstructor : public DS_ParticleSystemCtrl {
 public:
  // The placement's centre is the middle of the current picture frame (integer halves).
  DS_StatObjConstructor();

  // The fields after the object header, as version `a` stores them (current 2): the placement, the
  // angle, the two flips (before version 2 only), the sprite section.
  void Read(DS_IOF_Virtual& ar, std::uint32_t a);
  void Write(DS_IOF_Virtual& ar) const override;

  // A sprite array with the outline flag set.
  std::unique_ptr<DS_ABObj> CreateObject() override;
  // The placement's edges as a strip, as the view rectangle's quad.
  std::array<DX_V::PT, 4> GetQuad() const override;
  bool HitTest(float x, float y) override;

  void InitParticle(Particle& p) override;
  void UpdateParticle(Particle&) override {}
  std::unique_ptr<DS_BaseSpriteProp> Clone() const override;

  MediaRectangle placement;
  MediaParamT<unsigned int> angle{0};  // degrees, counter-clockwise on screen
  D3DXMATRIX rotation;                 // about z by −angle, set by InitParticle

 protected:
  DS_StatObjConstructor(const DS_StatObjConstructor& other);
  void ReadStatFields(DS_IOF_Virtual& ar, std::uint32_t a);
  // The static object's section: "DS_StatObjConstructor", its version a, its fields.
  void ReadStatSection(DS_IOF_Virtual& ar) { ReadStatFields(ar, ReadSectionVersion(ar)); }
  void WriteStatSection(DS_IOF_Virtual& ar) const;
};

class DS_FlowerConstructor final : public DS_StatObjConstructor {
 public:
  DS_FlowerConstructor() = default;

  // Sway angle, then the static object's section.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;

  // The sway: the sprite leans by up to the sway angle either way, its foot kept in place.
  void UpdateParticle(Particle& p) override;
  std::unique_ptr<DS_BaseSpriteProp> Clone() const override;

  float swayAngle = 1.5f;      // degrees
  float reservedPhase = 0.0f;  // copied, never stored or used

 private:
  DS_FlowerConstructor(const DS_FlowerConstructor& other) = default;
};

class DS_DischargeConstructor final : public DS_StatObjConstructor {
 public:
  DS_DischargeConstructor() = default;

  // The static object's section.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;

  // A random cell other than `cell`; with one cell (or none) there is no other, and it stays on 0.
  int NextCell(int cell) override;
  std::unique_ptr<DS_BaseSpriteProp> Clone() const override;

 private:
  DS_DischargeConstructor(const DS_DischargeConstructor& other) = default;
};
