/*
 * Moves sprites that cruise about the rectangle and face the way they swim or fly. The facing is
 * the sign of the half width, so code that turns the horizontal speed must turn that sign with it.
 * Birds and ghosts run the fish update first and then adjust its result, birds by correcting slow
 * speeds and ghosts by fading. Their stored form nests in the same way, with a fish section inside
 * their own.
 */
#include "particles/ds_fish_constructor.h"

#include <cmath>

#include "particles/alpha_bounce.h"

namespace {

constexpr std::uint32_t kVersion = 1;

}  // namespace

// [SECTION] Fish

void DS_FishConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t) { ReadFishFields(ar); }

void DS_FishConstructor::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_FishConstructor", kVersion);
  WriteFishFields(ar);
}

// Fields without a header, so that fish, birds and ghosts can each read their own headers first
// and share the rest.
void DS_FishConstructor::ReadFishFields(DS_IOF_Virtual& ar) {
  ar.ReadFloat(cruiseX);
  ar.ReadFloat(cruiseY);
  ReadSpriteSection(ar);
}

void DS_FishConstructor::WriteFishFields(DS_IOF_Virtual& ar) const {
  ar.WriteFloat(cruiseX);
  ar.WriteFloat(cruiseY);
  WriteSpriteSection(ar);
}

std::unique_ptr<DS_BaseSpriteProp> DS_FishConstructor::Clone() const {
  return std::unique_ptr<DS_BaseSpriteProp>(new DS_FishConstructor(*this));
}

void DS_FishConstructor::InitParticle(Particle& p) {
  p.motionA = {};
  const float vx = RandomIn(-cruiseX, cruiseX);
  const float vy = RandomIn(-cruiseY, cruiseY);
  p.velocity = {vx, vy, 0.0f};
  const float x = RandomIn(PixelLeft(), PixelRight());
  const float y = RandomIn(PixelTop(), PixelBottom());
  p.position = {x, y, 0.0f};
  SizeSprite(p, *this);
  TintSprite(p, *this);
  // A negative half width mirrors the picture, so the image is expected to face right. It must
  // follow SizeSprite, which sets the width.
  if (p.velocity.x < 0.0f) p.halfWidth = -p.halfWidth;
}

void DS_FishConstructor::UpdateParticle(Particle& p) {
  p.position.x += step * p.velocity.x;
  p.position.y += step * p.velocity.y;
  // Sideways the sprite turns only once it is out of sight; at the top and bottom as soon as it touches.
  if (PastLeft(p, *this)) {
    // Speed and facing are both forced to point inwards instead of being flipped, so a fish that
    // is still out of sight at the next step does not turn back again.
    p.velocity.x = std::fabs(p.velocity.x);
    p.halfWidth = std::fabs(p.halfWidth);
  } else if (PastRight(p, *this)) {
    p.velocity.x = -std::fabs(p.velocity.x);
    p.halfWidth = -std::fabs(p.halfWidth);
  }
  if (CrossesTop(p, *this)) {
    p.velocity.y = std::fabs(p.velocity.y);
  } else if (CrossesBottom(p, *this)) {
    p.velocity.y = -std::fabs(p.velocity.y);
  }
  // About once per second of `lastTime`, with even odds. The new horizontal speed keeps the old
  // sign, so the half width stays right: at -30, a draw of 12 becomes -12.
  if (lastTime - p.timer > 1.0f) {
    p.timer = lastTime;
    if (EvenOdds()) {
      // A new speed, same facing.
      const float vx = std::copysign(std::fabs(RandomIn(-cruiseX, cruiseX)), p.velocity.x);
      const float vy = RandomIn(-cruiseY, cruiseY);
      p.velocity = {vx, vy, 0.0f};
    }
  }
}

// [SECTION] Bird

void DS_BirdConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  // Write puts a bird header and then a complete fish section, so the inner fish header has to be
  // taken off before the fields. Ghosts do the same.
  ReadSectionVersion(ar);
  ReadFishFields(ar);
}

void DS_BirdConstructor::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_BirdConstructor", kVersion);
  DS_FishConstructor::Write(ar);
}

std::unique_ptr<DS_BaseSpriteProp> DS_BirdConstructor::Clone() const {
  return std::unique_ptr<DS_BaseSpriteProp>(new DS_BirdConstructor(*this));
}

void DS_BirdConstructor::UpdateParticle(Particle& p) {
  DS_FishConstructor::UpdateParticle(p);
  // A slow climber or sinker is turned into a steady downward glider.
  const float a = 0.7f * cruiseY;
  // Maps speeds between -a and a onto 0.4 to 1.0 of cruise y, downwards. With cruise y 100, a is
  // 70: a climb of -35 becomes 55, and the next update lifts that to about 94, where it stays.
  if (std::fabs(p.velocity.y) < a) p.velocity.y = a + p.velocity.y * 0.3f / 0.7f;
  if (std::fabs(p.velocity.x) < 0.7f * cruiseX) {
    // The sign is kept because the sprite already faces that way.
    p.velocity.x = std::copysign(RandomIn(0.7f * cruiseX, cruiseX), p.velocity.x);
  }
}

// [SECTION] Ghost

DS_GhostConstructor::DS_GhostConstructor() {
  cruiseX = 50.0f;
  cruiseY = 50.0f;
  fadeSpeed = 0.66f;
  transparency.Set(50);
  scaleMin = 1.0f;
  scaleMax = 1.0f;
}

void DS_GhostConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  ReadSectionVersion(ar);
  ReadFishFields(ar);
}

void DS_GhostConstructor::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_GhostConstructor", kVersion);
  DS_FishConstructor::Write(ar);
}

std::unique_ptr<DS_BaseSpriteProp> DS_GhostConstructor::Clone() const {
  return std::unique_ptr<DS_BaseSpriteProp>(new DS_GhostConstructor(*this));
}

void DS_GhostConstructor::InitParticle(Particle& p) {
  DS_FishConstructor::InitParticle(p);
  // Spreads the ghosts over their fade at the first start. On a restart, AlphaBounce overwrites it
  // with alpha min.
  p.alpha = RandomUnit();
}

void DS_GhostConstructor::UpdateParticle(Particle& p) {
  DS_FishConstructor::UpdateParticle(p);
  // A ghost that has faded out turns up at a new place with a new speed, hidden by its low alpha.
  AlphaBounce(p, *this, [this](Particle& q) { InitParticle(q); });
  TintSprite(p, *this);
}
