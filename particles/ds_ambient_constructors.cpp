/*
 * Places and moves the sprites of five decorating systems on one pattern: InitParticle gives a
 * sprite its start values, and UpdateParticle advances it by `step`, or works out its pose from
 * `elapsed`. What must last from one update to the next for a single sprite lives in its Particle,
 * sometimes in a field put to another use. Sparkles and god rays hand InitParticle to AlphaBounce,
 * so a sprite that fades below alpha min begins again, while lightning calls it for a new strike.
 * Read and Write must keep the same field order.
 */
#include "particles/ds_ambient_constructors.h"

#include <cmath>

#include "particles/alpha_bounce.h"

namespace {

constexpr std::uint32_t kVersion = 1;
constexpr float kDegrees = D3DX_PI / 180.0f;
// A ray leaning further than this many pixels sideways per pixel of height (about 89.4°) is held there:
// an angle of 0, 180 or 360 would lean it without bound.
constexpr float kMaxLean = 100.0f;

// The vector comes in by value, so the call can write over its own input without touching the
// caller's axis. TransformNormal leaves out the matrix's translation, as a direction needs.
D3DXVECTOR3 Transformed(D3DXVECTOR3 v, const D3DXMATRIX& m) {
  D3DXVec3TransformNormal(&v, &v, &m);
  return v;
}

// Row by row: m[1][0] lands in word 4. LoadMatrix must use the same order, or the rotation comes
// back transposed and turns the other way.
void StoreMatrix(Particle& p, const D3DXMATRIX& m) {
  for (std::size_t i = 0; i < 16; ++i) p.words[i] = m.m[i / 4][i % 4];
}

D3DXMATRIX LoadMatrix(const Particle& p) {
  D3DXMATRIX m;
  for (std::size_t i = 0; i < 16; ++i) m.m[i / 4][i % 4] = p.words[i];
  return m;
}

}  // namespace

// [SECTION] Sparkle

DS_SparkleConstructor::DS_SparkleConstructor() { viewFlag = true; }

void DS_SparkleConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t) { ReadSpriteSection(ar); }

void DS_SparkleConstructor::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_SparkleConstructor", kVersion);
  WriteSpriteSection(ar);
}

std::unique_ptr<DS_BaseSpriteProp> DS_SparkleConstructor::Clone() const {
  // The copy constructor is private, so std::make_unique could not reach it; hence the plain `new`
  // here and in the other Clone methods.
  return std::unique_ptr<DS_BaseSpriteProp>(new DS_SparkleConstructor(*this));
}

// Also the restart from UpdateParticle. The random alpha then counts for nothing, because
// AlphaBounce puts alpha on alpha min straight afterwards; it only spreads the sparkles over their
// cycle at the first start.
void DS_SparkleConstructor::InitParticle(Particle& p) {
  p.motionA = {};
  const float vx = RandomIn(-25.0f, 25.0f);
  const float vy = RandomIn(-25.0f, 25.0f);
  p.velocity = {vx, vy, 0.0f};
  const float x = RandomIn(PixelLeft(), PixelRight());
  const float y = RandomIn(PixelTop(), PixelBottom());
  p.position = {x, y, 0.0f};
  p.alpha = RandomUnit();
}

void DS_SparkleConstructor::UpdateParticle(Particle& p) {
  p.position.x += step * p.velocity.x;
  p.position.y += step * p.velocity.y;
  AlphaBounce(p, *this, [this](Particle& q) { InitParticle(q); });
  TintSprite(p, *this);
  // From half size at alpha 0 to full size at alpha 1, the height lagging behind the width.
  const float d = p.scale * static_cast<float>(SpriteSize()) * 0.5f;
  // The width must come first, since the height is worked out from it. With size 32 and scale 1, d
  // is 16: alpha 0 gives 8 by 8, alpha 0.5 gives 12 by 11, and alpha 1 gives 16 by 16 (half
  // sizes).
  p.halfWidth = d * 0.5f * (1.0f + p.alpha);
  p.halfHeight = p.alpha * p.halfWidth * 0.5f + d * 0.5f;
}

// [SECTION] Fog

DS_FogConstructor::DS_FogConstructor() {
  // With a floor above 0 a patch never fades out completely, so it can turn back in place without
  // a restart being needed to hide a jump.
  alphaMin = 0.2f;
  alphaMax = 1.0f;
  transparency.Set(50);
}

void DS_FogConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  ar.ReadFloat(driftX);
  ar.ReadFloat(driftY);
  ReadSpriteSection(ar);
}

void DS_FogConstructor::Write(DS_IOF_Virtual& ar) const {
  // The header is written here but not read in Read, which starts at the first field: the caller
  // has already taken the header off the archive.
  WriteObjectHeader(ar, u"DS_FogConstructor", kVersion);
  ar.WriteFloat(driftX);
  ar.WriteFloat(driftY);
  WriteSpriteSection(ar);
}

std::unique_ptr<DS_BaseSpriteProp> DS_FogConstructor::Clone() const {
  return std::unique_ptr<DS_BaseSpriteProp>(new DS_FogConstructor(*this));
}

void DS_FogConstructor::InitParticle(Particle& p) {
  const float x = RandomIn(PixelLeft(), PixelRight());
  const float y = RandomIn(PixelTop(), PixelBottom());
  p.position = {x, y, 0.0f};
  p.velocity.x = RandomIn(-driftX, driftX);
  p.velocity.y = RandomIn(-driftY, driftY);
  p.alpha = RandomUnit();
  D3DXMATRIX turn;
  // The turn is drawn once and kept, so a patch spins one way for life. The limit of 0.004 radians
  // is about 0.23° per update, or some 14° per second at 60 updates.
  D3DXMatrixRotationZ(&turn, RandomIn(-0.004f, 0.004f));
  StoreMatrix(p, turn);
}

void DS_FogConstructor::UpdateParticle(Particle& p) {
  p.position.x += step * p.velocity.x;
  p.position.y += step * p.velocity.y;
  AlphaBounce(p, *this);
  // The centre stays inside the rectangle: a patch past an edge heads back in at its own speed.
  if (PixelBottom() < p.position.y) p.velocity.y = -std::fabs(p.velocity.y);
  // The sign is set rather than flipped: a patch that is still outside at the next update keeps
  // heading in, where a plain negation would send it out again.
  if (PixelTop() > p.position.y) p.velocity.y = std::fabs(p.velocity.y);
  if (PixelLeft() > p.position.x) p.velocity.x = std::fabs(p.velocity.x);
  if (PixelRight() < p.position.x) p.velocity.x = -std::fabs(p.velocity.x);
  // A fixed turn per update, as the patches have always turned: the spin follows the frame rate.
  const D3DXMATRIX turn = LoadMatrix(p);
  p.rightAxis = Transformed(p.rightAxis, turn);
  p.upAxis = Transformed(p.upAxis, turn);
  TintSprite(p, *this);
}

// [SECTION] Lightning

DS_LightingConstructor::DS_LightingConstructor() {
  blendMode.Set(1);
  viewFlag = true;
}

void DS_LightingConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t) { ReadSpriteSection(ar); }

void DS_LightingConstructor::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_LightingConstructor", kVersion);
  WriteSpriteSection(ar);
}

std::unique_ptr<DS_BaseSpriteProp> DS_LightingConstructor::Clone() const {
  return std::unique_ptr<DS_BaseSpriteProp>(new DS_LightingConstructor(*this));
}

// SizeSprite has to run first, because the place is drawn from a range narrowed by the half sizes.
// The sprite is left dark; UpdateParticle lights it when it strikes.
void DS_LightingConstructor::InitParticle(Particle& p) {
  SizeSprite(p, *this);
  // The whole flash lies inside the rectangle.
  const float x = RandomIn(PixelLeft() + p.halfWidth, PixelRight() - p.halfWidth);
  const float y = RandomIn(PixelTop() + p.halfHeight, PixelBottom() - p.halfHeight);
  p.position = {x, y, 0.0f};
  // From 0 to 45° less 22.5°, so the tilt lies within 22.5° either way. The random sign on the
  // right axis mirrors about half of the flashes.
  const float angle = RandomIn(0.0f, D3DX_PI / 4.0f) - D3DX_PI / 8.0f;
  const float sign = RandomSign();
  D3DXMATRIX tilt;
  D3DXMatrixRotationZ(&tilt, angle);
  p.rightAxis = Transformed({sign, 0.0f, 0.0f}, tilt);
  p.upAxis = Transformed({0.0f, 1.0f, 0.0f}, tilt);
  p.alpha = 0.0f;
}

// A strike starts at alpha 1 and loses 6 per second, so it is near 0.1 when the 0.15 second check
// comes: even odds bring it back to 1, otherwise it dies a moment later. The tests against exactly
// 0 work because a negative alpha is put on 0 below.
void DS_LightingConstructor::UpdateParticle(Particle& p) {
  if (p.alpha != 0.0f) {
    p.alpha -= step * 6.0f;
    if (elapsed - p.timer > 0.15f) {
      p.timer = elapsed;
      if (EvenOdds()) p.alpha = 1.0f;  // the flash flickers back
    }
  }
  if (p.alpha == 0.0f && elapsed - p.timer > 1.0f) {
    // The timer moves on even when the odds fail, so the next chance comes a full second later.
    p.timer = elapsed;
    if (EvenOdds()) {
      InitParticle(p);  // a new strike elsewhere
      // Must follow InitParticle, which sets alpha to 0.
      p.alpha = 1.0f;
    }
  }
  if (p.alpha < 0.0f) {
    p.alpha = 0.0f;
    // The second of darkness counts from here, not from the last flicker.
    p.timer = elapsed;
  }
  TintSprite(p, *this);
}

// [SECTION] God rays

DS_GodRayConstructor::DS_GodRayConstructor(const DS_GodRayConstructor& other)
    : DS_ParticleSystemCtrl(other), rayAngle(other.rayAngle.Get()) {}

void DS_GodRayConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  rayAngle.Read(ar);
  ReadSpriteSection(ar);
}

void DS_GodRayConstructor::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_GodRayConstructor", kVersion);
  rayAngle.Write(ar);
  WriteSpriteSection(ar);
}

std::unique_ptr<DS_BaseSpriteProp> DS_GodRayConstructor::Clone() const {
  return std::unique_ptr<DS_BaseSpriteProp>(new DS_GodRayConstructor(*this));
}

// The lean is the cotangent of phi. An angle of 90 gives phi 90 and a lean of about 0, 80 gives
// phi 100 and about -0.18, and 45 gives phi 135 and -1. At 360, phi is 0 and the division is
// infinite, which returns 0 (upright) instead of the limit.
float DS_GodRayConstructor::Lean() const {
  const unsigned a = rayAngle.Get();
  const float phi = (a <= 179 ? 180.0f : 360.0f) - static_cast<float>(a);
  const float lean = 1.0f / std::tan(phi * kDegrees);
  if (!std::isfinite(lean)) return 0.0f;
  return std::fmax(-kMaxLean, std::fmin(kMaxLean, lean));
}

// Size and lean are set here and not in UpdateParticle, so a changed ray angle reaches a ray when
// it next starts.
void DS_GodRayConstructor::InitParticle(Particle& p) {
  p.motionA = {};
  p.velocity = {RandomIn(-10.0f, 10.0f), 0.0f, 0.0f};
  // Half the rectangle's height, measured from the picture's top edge.
  const float x = RandomIn(PixelLeft(), PixelRight());
  p.position = {x, (PixelBottom() - PixelTop()) * 0.5f, 0.0f};
  p.halfWidth = static_cast<float>(SpriteSize()) * 0.5f;
  p.halfHeight = PictureFrameHeight() * 0.5f;
  p.upAxis = {Lean(), 1.0f, 0.0f};  // not normalised: a parallelogram whose sides lean
  p.rightAxis = {1.0f, 0.0f, 0.0f};
  p.alpha = RandomUnit();
}

void DS_GodRayConstructor::UpdateParticle(Particle& p) {
  if (elapsed - p.timer > 0.25f) {
    // Set whatever the odds say, so a ray gets one even chance of a new speed per quarter second.
    p.timer = elapsed;
    if (EvenOdds()) p.velocity = {RandomIn(-10.0f, 10.0f), 0.0f, 0.0f};
  }
  p.position.x += step * p.velocity.x;
  p.position.y += step * p.velocity.y;
  AlphaBounce(p, *this, [this](Particle& q) { InitParticle(q); });
  TintSprite(p, *this);
}

// [SECTION] Grass

void DS_GrassConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  ar.ReadFloat(swayAngle);
  ReadSpriteSection(ar);
}

void DS_GrassConstructor::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_GrassConstructor", kVersion);
  ar.WriteFloat(swayAngle);
  WriteSpriteSection(ar);
}

std::unique_ptr<DS_BaseSpriteProp> DS_GrassConstructor::Clone() const {
  return std::unique_ptr<DS_BaseSpriteProp>(new DS_GrassConstructor(*this));
}

// The half height is read but not set here, so the sprite must have its size already. Velocity
// holds the foot and the phase, not a speed, and must not be added to the position.
void DS_GrassConstructor::InitParticle(Particle& p) {
  p.position.x = RandomIn(PixelLeft(), PixelRight());
  p.position.y = PixelBottom() - p.halfHeight;  // standing on the bottom edge
  p.velocity.z = p.position.x;                  // the foot
  p.velocity.y = RandomIn(0.0f, D3DX_PI / 2.0f);  // the phase
  p.rightAxis = {RandomSign(), 0.0f, 0.0f};     // half of the blades mirrored
}

void DS_GrassConstructor::UpdateParticle(Particle& p) {
  // One whole wave spans the picture's width, and a blade swings through its cycle in 2π (about
  // 6.3) effect seconds.
  const float s = std::sin(elapsed + p.velocity.y + 2.0f * D3DX_PI * p.position.x / PictureFrameWidth());
  const float c = std::tan(s * swayAngle * kDegrees);
  p.upAxis = {c, 1.0f, 0.0f};  // not normalised: the blade leans
  // The centre shifts against the lean. With a sway angle of 3, c peaks at about 0.052: a blade of
  // half height 100 has its centre 5.2 pixels to the left of the foot and its tip 10.5.
  p.position.x = p.velocity.z - c * p.halfHeight;  // the bottom edge stays on the foot
}
