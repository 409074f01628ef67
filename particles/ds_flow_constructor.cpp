/*
 * Moves sprites along a shared flow direction with a sideways sway, and builds rain as a faster
 * flow whose drops also fade. The direction and speed are turned into a matrix, a flow vector and
 * a cross vector that the particle steps then read, so DirectionChanged has to run after either
 * changes and before sprites move. InitParticle scatters a sprite over the rectangle and clears
 * its bounce correction; UpdateParticle moves it, then wraps or bounces it separately on each
 * axis.
 */
#include "particles/ds_flow_constructor.h"

#include <cmath>

#include "params/bound_control.h"
#include "particles/alpha_bounce.h"

namespace {

constexpr std::uint32_t kFlowVersion = 3;
constexpr std::uint32_t kRainVersion = 1;

D3DXVECTOR3 Transformed(D3DXVECTOR3 v, const D3DXMATRIX& m) {
  D3DXVec3TransformNormal(&v, &v, &m);
  return v;
}

}  // namespace

// [SECTION] Flow

DS_FlowConstructor::DS_FlowConstructor() { BindDirection(); }

// A copy needs a binding on its own direction, not the source's. BindDirection also computes the
// cross vector and direction matrix, which the initialiser list leaves out, from the copied
// direction and speed.
DS_FlowConstructor::DS_FlowConstructor(const DS_FlowConstructor& other)
    : DS_ParticleSystemCtrl(other),
      direction(other.direction.Get()),
      sway(other.sway),
      swayRate(other.swayRate),
      flowSpeed(other.flowSpeed),
      orientation(other.orientation.Get()),
      flowVector(other.flowVector) {
  BindDirection();
}

DS_FlowConstructor::~DS_FlowConstructor() = default;

void DS_FlowConstructor::BindDirection() {
  directionBinding_ = BindMethod<unsigned int>(direction, *this, &DS_FlowConstructor::DirectionChanged);
  DirectionChanged(direction.Get());
}

void DS_FlowConstructor::DirectionChanged(unsigned a) {
  // Picture y points down, so the turn is 360° minus the direction. For direction 90 and speed 100
  // the matrix turns by 270°: flow becomes (0, −100), which is up, and cross becomes (1, 0). A
  // direction of 450 acts as 90.
  const float degrees = 360.0f - static_cast<float>(a % 360u);
  D3DXMatrixRotationZ(&directionMatrix, degrees * D3DX_PI / 180.0f);
  const D3DXVECTOR3 flow = Transformed({flowSpeed, 0.0f, 0.0f}, directionMatrix);
  const D3DXVECTOR3 cross = Transformed({0.0f, 1.0f, 0.0f}, directionMatrix);
  flowVector = {flow.x, flow.y, flow.z, 1.0f};
  crossVector = {cross.x, cross.y, cross.z, 1.0f};
}

void DS_FlowConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t a) { ReadFlowFields(ar, a); }

void DS_FlowConstructor::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_FlowConstructor", kFlowVersion);
  WriteFlowFields(ar);
}

void DS_FlowConstructor::ReadFlowFields(DS_IOF_Virtual& ar, std::uint32_t a) {
  direction.Read(ar);
  sway.Read(ar);
  swayRate.Read(ar);
  ar.ReadFloat(flowSpeed);
  // Version 2 held a yes/no flag, mapped here to orientation 1 or 0. Older data has no such field,
  // so orientation keeps its present value, which after construction is 0 for a flow and 1 for
  // rain.
  if (a == 2) {
    int turned = 0;
    ar.ReadInt(turned);
    orientation.Set(turned != 0 ? 1 : 0);
  } else if (a > 2) {
    orientation.Read(ar);
  }
  ReadSpriteSection(ar);
}

void DS_FlowConstructor::WriteFlowFields(DS_IOF_Virtual& ar) const {
  direction.Write(ar);
  sway.Write(ar);
  swayRate.Write(ar);
  ar.WriteFloat(flowSpeed);
  orientation.Write(ar);
  WriteSpriteSection(ar);
}

std::unique_ptr<DS_BaseSpriteProp> DS_FlowConstructor::Clone() const {
  return std::unique_ptr<DS_BaseSpriteProp>(new DS_FlowConstructor(*this));
}

void DS_FlowConstructor::OrientSprite(Particle& p) const {
  if (orientation.Get() == 1) {
    p.rightAxis = Transformed({1.0f, 0.0f, 0.0f}, directionMatrix);
    p.upAxis = Transformed({0.0f, 1.0f, 0.0f}, directionMatrix);
  } else if (orientation.Get() == 0) {
    p.rightAxis = {1.0f, 0.0f, 0.0f};
    p.upAxis = {0.0f, 1.0f, 0.0f};
  }
}

void DS_FlowConstructor::InitParticle(Particle& p) {
  p.velocity.z = RandomIn(-1.0f, 1.0f);  // the sideways factor k
  p.motionA = {};
  p.velocity.x = p.velocity.y = 0.0f;
  const float x = RandomIn(PixelLeft(), PixelRight());
  const float y = RandomIn(PixelTop(), PixelBottom());
  p.position = {x, y, 0.0f};
  SizeSprite(p, *this);
  TintSprite(p, *this);
  OrientSprite(p);
}

void DS_FlowConstructor::UpdateParticle(Particle& p) {
  const float k = p.velocity.z;
  const float s = p.scale;
  const float swayed = k * sway.Result();
  const float vx = (crossVector.x * swayed + flowVector.x) * s + p.motionA.x;
  const float vy = (crossVector.y * swayed + flowVector.y) * s + p.motionA.y;
  p.position.x += step * vx;
  p.position.y += step * vy;
  const float l = PixelLeft(), r = PixelRight(), t = PixelTop(), b = PixelBottom();

  if (top <= 0.0f && bottom >= 1.0f) {
    if (PastBottom(p, *this)) {
      // Shifting by the rectangle's height plus the sprite's keeps the overshoot: with edges 0 and
      // 600, a sprite of half height 10 at y 612 moves to −8.
      p.position.y += (t - b) - 2.0f * p.halfHeight;
      p.position.x = RandomIn(l, r);
    } else if (PastTop(p, *this)) {
      p.position.y += (b - t) + 2.0f * p.halfHeight;
      p.position.x = RandomIn(l, r);
    }
  } else {
    // Subtracting J reverses the whole vertical velocity from the next step on; the correction is
    // dropped once it no longer matches (the velocity changed for another reason).
    const float j = 2.0f * vy;
    // With a downward speed of 100, the bottom edge gives j = 200 and motionA −200, so the next vy
    // is −100. Then j is −200 and matches, and the correction stays until the top edge returns it
    // to 0. If a new sway makes the uncorrected speed 120, vy is −80, j is −160 and the correction
    // is dropped.
    if (p.motionA.y != j && p.motionA.y != 0.0f) p.motionA.y = 0.0f;
    if (b < p.position.y + p.halfHeight) {
      p.motionA.y -= j;
      p.position.y = b - p.halfHeight - 1.0f;
    } else if (t > p.position.y - p.halfHeight) {
      p.motionA.y -= j;
      p.position.y = t + p.halfHeight + 1.0f;
    }
  }

  if (left <= 0.0f && right >= 1.0f) {
    bool wrapped = true;
    if (PastLeft(p, *this)) {
      p.position.x += (r - l) + 2.0f * p.halfWidth;
    } else if (PastRight(p, *this)) {
      p.position.x -= (r - l) + 2.0f * p.halfWidth;
    } else {
      wrapped = false;
    }
    if (wrapped) p.position.y = RandomIn(t, b);
  } else {
    const float j = 2.0f * vx;
    if (p.motionA.x != j && p.motionA.x != 0.0f) p.motionA.x = 0.0f;
    if (l > p.position.x - p.halfWidth) {
      p.motionA.x -= j;
      p.position.x = l + p.halfWidth + 1.0f;
    } else if (r < p.position.x + p.halfWidth) {
      p.motionA.x -= j;
      p.position.x = r - p.halfWidth - 1.0f;
    }
  }

  if (orientation.Get() == 2) {
    p.rightAxis = {std::copysign(1.0f, vx), 0.0f, 0.0f};
    p.upAxis = {0.0f, 1.0f, 0.0f};
  } else if (orientation.Get() == 3) {
    p.rightAxis = {1.0f, 0.0f, 0.0f};
    p.upAxis = {0.0f, std::copysign(1.0f, vy), 0.0f};
  }

  const float rate = swayRate.Result();
  // A zero rate leaves k alone, and testing it first avoids a division by zero. A rate of 0.5
  // allows a new draw after more than 2 seconds; the timer restarts even when the odds keep the
  // old k.
  if (rate != 0.0f && 1.0f / rate < elapsed - p.timer) {
    p.timer = elapsed;
    if (EvenOdds()) p.velocity.z = RandomIn(-1.0f, 1.0f);
  }
}

// [SECTION] Rain

DS_RainConstructor::DS_RainConstructor() {
  direction.Set(270);
  sway.Set(0);
  flowSpeed = 2000.0f;
  DirectionChanged(direction.Get());  // the flow vector follows the new speed
  scaleMin = 0.5f;
  scaleMax = 1.0f;
  orientation.Set(1);
  D3DXMatrixRotationZ(&tiltMatrix, 4.712389f);
}

void DS_RainConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t) { ReadFlowFields(ar, ReadSectionVersion(ar)); }

void DS_RainConstructor::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_RainConstructor", kRainVersion);
  DS_FlowConstructor::Write(ar);
}

std::unique_ptr<DS_BaseSpriteProp> DS_RainConstructor::Clone() const {
  return std::unique_ptr<DS_BaseSpriteProp>(new DS_RainConstructor(*this));
}

void DS_RainConstructor::InitParticle(Particle& p) {
  DS_FlowConstructor::InitParticle(p);
  p.alpha = RandomUnit();
  SizeSprite(p, *this);
  TintSprite(p, *this);
  OrientSprite(p);
  // OrientSprite has just reset the axes, so restarting a drop does not add up tilts. With
  // direction 270 the flow's turn of 90° and this one of 270° make a full turn, leaving the image
  // upright.
  if (orientation.Get() == 1) {
    p.rightAxis = Transformed(p.rightAxis, tiltMatrix);
    p.upAxis = Transformed(p.upAxis, tiltMatrix);
  }
}

void DS_RainConstructor::UpdateParticle(Particle& p) {
  DS_FlowConstructor::UpdateParticle(p);
  AlphaBounce(p, *this, [this](Particle& q) { InitParticle(q); });
  TintSprite(p, *this);
}
