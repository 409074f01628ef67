// Sprites drifting in one direction with a sideways sway (leaves, snow, bubbles), and rain: a fast,
// steep flow whose drops are turned along their fall and fade in and out.
//
// A flow's sprite moves each step by (cross × k × sway + flow) × scale + bounce correction, where k in
// [−1, 1] is the sprite's sideways factor (velocity.z), picked again at random now and then (at most
// `sway rate` times per effect second, with even odds). A rectangle spanning the whole picture height
// (or width) lets a sprite that left it wholly come back at the other side at a new random place; a
// smaller rectangle bounces it off the edge it touches (motionA holds the correction that reverses it).
#pragma once

#include <memory>

#include "params/scaled_param.h"
#include "particles/ds_base_sprite_prop.h"

class DS_FlowConstructor : public DS_ParticleSystemCtrl {
 public:
  DS_FlowConstructor();
  ~DS_FlowConstructor() override;

  // The fields after the object header, as version `a` stores them (current 3).
  void Read(DS_IOF_Virtual& ar, std::uint32_t a);
  void Write(DS_IOF_Virtual& ar) const override;

  void InitParticle(Particle& p) override;
  void UpdateParticle(Particle& p) override;
  std::unique_ptr<DS_BaseSpriteProp> Clone() const override;

  MediaParamT<unsigned int> direction{0};       // degrees, counter-clockwise on screen: 0 right, 90 up
  MediaFloat<unsigned int> sway{0, 3.0f, 0.0f};     // Result(): sideways amplitude, pixels per effect second
  MediaFloat<unsigned int> swayRate{0, 0.25f, 0.0f};  // Result(): sideways changes per effect second
  float flowSpeed = 0.0f;                        // pixels per effect second along the direction
  MediaParamT<int> orientation{0};               // 0 upright; 1 along the flow; 2 mirrored to face x; 3 to face y

  // Derived from direction and flow speed by the direction binding.
  D3DXVECTOR4 flowVector;   // flow speed × unit direction (picture coordinates), w = 1
  D3DXVECTOR4 crossVector;  // the unit vector across the direction, w = 1
  D3DXMATRIX directionMatrix;  // rotation about z by 360° − direction

 protected:
  DS_FlowConstructor(const DS_FlowConstructor& other);
  // The flow's fields from direction to orientation, then the sprite section.
  void ReadFlowFields(DS_IOF_Virtual& ar, std::uint32_t a);
  void WriteFlowFields(DS_IOF_Virtual& ar) const;
  // The axes a new sprite gets: along the flow for orientation 1, upright for 0; 2 and 3 are set by
  // the update.
  void OrientSprite(Particle& p) const;
  // Recomputes the flow vector, cross vector and direction matrix for direction `a`.
  void DirectionChanged(unsigned a);

 private:
  void BindDirection();

  std::unique_ptr<MediaControl> directionBinding_;  // NOTE: owned
};

class DS_RainConstructor final : public DS_FlowConstructor {
 public:
  DS_RainConstructor();

  // The fields after the object header: the flow's section ("DS_FlowConstructor" and its version,
  // the flow's fields, the sprite section). The rain's own version is not used.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;

  void InitParticle(Particle& p) override;
  void UpdateParticle(Particle& p) override;
  std::unique_ptr<DS_BaseSpriteProp> Clone() const override;

  D3DXMATRIX tiltMatrix;  // rotation about z by 270°, which undoes the default direction's for the image

 private:
  DS_RainConstructor(const DS_RainConstructor& other) = default;
};
