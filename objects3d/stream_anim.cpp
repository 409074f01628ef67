/*
 * Moves objects across the picture in steps of a shared animation time. The owner publishes the
 * time first; each animator then takes its step from the difference to its own last time. Drift
 * moves or wraps the position, and DS_LeafFallAnim reuses that step for its angles and builds the
 * world matrix. Animators hold a pointer to the FlowParameters, which must therefore outlive them,
 * and changed settings apply from the next step.
 */
#include "objects3d/stream_anim.h"

#include <algorithm>
#include <cmath>

#include "objects3d/transforms.h"
#include "particles/particle.h"
#include "particles/ds_view_obj_ctrl.h"
#include "platform/random/random.h"

namespace {
float gAnimationTime = 0.0f;
}  // namespace

void SetAnimationTime(float time) { gAnimationTime = time; }
float AnimationTime() { return gAnimationTime; }

FlowParameters::FlowParameters(const FlowParameters& other)
    : size(other.size.Get()),
      speed(other.speed.Get()),
      sway(other.sway.Get()),
      swayRate(other.swayRate.Get()),
      spin(other.spin.Get()),
      direction(other.direction),
      drift(other.drift),
      swayVector(other.swayVector) {}

// The y components are negated because picture y grows downward: 90 degrees gives the drift (0,
// −1), up the picture, and the sway (−1, 0).
void FlowParameters::SetDirection(unsigned a) {
  direction = a;
  const D3DXVECTOR4 unit{1.0f, 0.0f, 0.0f, 0.0f};
  const float degrees = static_cast<float>(a % 360u);
  D3DXMATRIX turn;
  D3DXMatrixRotationZ(&turn, degrees * 3.1415927f / 180.0f);
  D3DXVec4Transform(&drift, &unit, &turn);
  D3DXMatrixRotationZ(&turn, (degrees + 90.0f) * 3.1415927f / 180.0f);
  D3DXVec4Transform(&swayVector, &unit, &turn);
  drift.y = -drift.y;
  swayVector.y = -swayVector.y;
}

DS_SreamAnim::DS_SreamAnim(const FlowParameters& parameters) : parameters_(&parameters) {
  x = RandomIn(0.0f, PictureFrameWidth());
  y = RandomIn(0.0f, PictureFrameHeight());
  swayFactor = RandomIn(-1.0f, 1.0f);
  speedFactor = 0.07f + RandomIn(0.0f, 0.06f);
}

void DS_SreamAnim::Animate(DS_Frame&) { Drift(); }

void DS_SreamAnim::Drift() {
  const float now = AnimationTime();
  // The absolute difference gives a forward step even when the clock went back, and the cap keeps
  // a long pause from becoming one big jump.
  step = std::min(std::fabs(now - lastTime), 0.2f);
  lastTime = now;
  const FlowParameters& p = *parameters_;
  const float w = PictureFrameWidth(), h = PictureFrameHeight();
  const float margin = static_cast<float>(p.size.Get()) * 0.5f;
  const float sway = static_cast<float>(p.sway.Get()) * 0.02f * swayFactor;
  // Speed 50, factor 0.1 and a step of 0.02 give 50 × 0.1 × 0.02 × 50 = 5 pixels.
  const float s = static_cast<float>(p.speed.Get()) * speedFactor * step * 50.0f;
  const float dx = s * (sway * p.swayVector.x + p.drift.x);
  const float dy = s * (sway * p.swayVector.y + p.drift.y);
  // An object wraps only once it is half its size past an edge and still moving outward, so it is
  // not seen to jump. A wrapping step does not also move it.
  if (dy > 0.0f && y > h + margin) {
    x = RandomIn(0.0f, w);
    y = -margin;
  } else if (dy < 0.0f && y < -margin) {
    x = RandomIn(0.0f, w);
    y = h + margin;
  } else if (dx > 0.0f && x > w + margin) {
    x = -margin;
    y = RandomIn(0.0f, h);
  } else if (dx < 0.0f && x < -margin) {
    x = w + margin;
    y = RandomIn(0.0f, h);
  } else {
    x += dx;
    y += dy;
  }
  // A sway rate of 0 never changes the sway.
  const unsigned rateOfSway = p.swayRate.Get();
  // At speed 50 and sway rate 50 the limit is 100 / 50 = 2, passed after 0.4 of animation time.
  // The timer restarts even if the random bit then keeps the old sway.
  if (rateOfSway != 0 &&
      static_cast<float>(p.speed.Get()) * (now - lastSwayChange) * 0.1f > 100.0f / static_cast<float>(rateOfSway)) {
    lastSwayChange = now;
    if ((SceneRand() & 1) != 0) swayFactor = RandomIn(-1.0f, 1.0f);
  }
}

DS_LeafFallAnim::DS_LeafFallAnim(const FlowParameters& parameters) : DS_SreamAnim(parameters) {
  for (int i = 0; i < 3; ++i) {
    const float sign = RandomSign();
    rate[i] = sign * (7.0f + RandomIn(0.0f, 3.0f));
    angle[i] = rate[i];
  }
  for (int i = 3; i < 5; ++i) {
    if (EvenOdds()) {
      // A zero rate also makes the starting angle 0, so this swing never moves.
      rate[i] = 0.0f;
    } else {
      const float sign = RandomSign();
      rate[i] = sign * (3.0f + RandomIn(0.0f, 4.0f));
    }
    angle[i] = rate[i];
  }
}

void DS_LeafFallAnim::Animate(DS_Frame& frame) {
  Drift();
  const FlowParameters& p = *parameters_;
  // A mesh without extent collapses to a point rather than dividing by zero.
  const float k = frame.radius > 0.0f ? static_cast<float>(p.size.Get()) * 0.5f / frame.radius : 0.0f;
  for (int i = 0; i < 5; ++i) {
    const float drive = static_cast<float>(i < 3 ? p.spin.Get() : p.sway.Get());
    angle[i] += drive * rate[i] * step * 0.4f;
  }
  // Factors apply from left to right. The shift by 50 in z comes after the scaling and before the
  // swing, so the object swings on an arm of fixed length about its drifting position, whatever
  // its size.
  const D3DXMATRIX m = Scaling(k) * RotationX(angle[0]) * RotationZ(angle[2]) * RotationY(angle[1]) *
                       Translation(0.0f, 0.0f, 50.0f) * RotationY(angle[3]) * RotationX(angle[4]) *
                       Translation(x, y, 0.0f);
  frame.world = frame.local * m;
}
