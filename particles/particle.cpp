/*
 * Makes, sizes, tints and tests single sprites, and draws the random numbers they start from.
 * ResetSprite picks a scale and then calls SizeSprite, which turns scale, size and aspect into
 * half extents; Corner and the edge tests work from those extents. The random helpers share one
 * scene generator, so the order and number of calls decide what each sprite gets.
 */
#include "particles/particle.h"

#include <cmath>

#include "particles/ds_base_sprite_prop.h"
#include "platform/random/random.h"

float RandomUnit() { return static_cast<float>(SceneRand()) / 32767.0f; }

// Uses one draw even when a equals b, so equal limits do not shift the sequence for later calls.
float RandomIn(float a, float b) { return a + RandomUnit() * (b - a); }

float RandomSign() { return (SceneRand() % 2 == 0) ? 1.0f : -1.0f; }

bool EvenOdds() { return SceneRand() % 2 != 0; }

void ResetSprite(Particle& p, const DS_BaseSpriteProp& system, float frameAspect) {
  p.motionA = {};
  p.velocity = {};
  p.position = {100.0f, 100.0f, 0.0f};
  p.vTop = 0.0f;
  p.vBottom = 1.0f;
  p.uLeft = 0.0f;
  p.uRight = 1.0f;
  p.aspect = frameAspect;
  // The texture holds the cells side by side, so one cell is narrower than the whole: a 512 × 64
  // strip of 8 cells has aspect 0.125 × 8 = 1.
  if (system.animated) p.aspect *= static_cast<float>(system.CellCount());
  p.rightAxis = {1.0f, 0.0f, 0.0f};
  p.upAxis = {0.0f, 1.0f, 0.0f};
  p.scale = RandomIn(system.scaleMin, system.scaleMax);
  SizeSprite(p, system);
}

void SizeSprite(Particle& p, const DS_BaseSpriteProp& system) {
  // Size 100 at scale 1 gives h = 50: aspect 0.5 makes the halves 50 × 25, aspect 2 makes them 25
  // × 50. An aspect of 0 takes the first branch and never divides.
  const float h = p.scale * static_cast<float>(system.SpriteSize()) * 0.5f;
  if (p.aspect < 1.0f) {
    p.halfWidth = h;
    p.halfHeight = h * p.aspect;
  } else {
    p.halfHeight = h;
    p.halfWidth = h / p.aspect;
  }
}

void TintSprite(Particle& p, const DS_BaseSpriteProp& system) {
  const std::uint32_t bgr = system.color.Get();
  // Alpha outside 0 … 1 (or NaN) must not reach the conversion to a byte.
  const float a = static_cast<float>(system.transparency.Result()) * p.alpha;
  const std::uint32_t alpha = (a >= 0.0f) ? static_cast<std::uint32_t>(std::fmin(a, 255.0f)) : 0u;
  // The tint has red in its low byte, while the vertex colour wants it above green and blue, so
  // the two ends swap.
  const std::uint32_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
  p.colour = (alpha << 24) | (r << 16) | (g << 8) | b;
}

D3DXVECTOR3 Corner(const Particle& p) {
  return {p.position.x - p.halfWidth * p.rightAxis.x - p.halfHeight * p.upAxis.x,
          p.position.y - p.halfWidth * p.rightAxis.y - p.halfHeight * p.upAxis.y,
          p.position.z - p.halfWidth * p.rightAxis.z - p.halfHeight * p.upAxis.z};
}

// The tests use the extents as if the sprite stood upright, whatever its axes; a sprite that just
// touches the edge is not past it.
bool PastLeft(const Particle& p, const DS_ViewObjCtrl& v) { return v.PixelLeft() > p.position.x + std::fabs(p.halfWidth); }
bool PastRight(const Particle& p, const DS_ViewObjCtrl& v) { return v.PixelRight() < p.position.x - std::fabs(p.halfWidth); }
bool PastTop(const Particle& p, const DS_ViewObjCtrl& v) { return v.PixelTop() > p.position.y + std::fabs(p.halfHeight); }
bool PastBottom(const Particle& p, const DS_ViewObjCtrl& v) { return v.PixelBottom() < p.position.y - std::fabs(p.halfHeight); }
bool CrossesTop(const Particle& p, const DS_ViewObjCtrl& v) { return v.PixelTop() > p.position.y - p.halfHeight; }
bool CrossesBottom(const Particle& p, const DS_ViewObjCtrl& v) { return v.PixelBottom() < p.position.y + p.halfHeight; }
bool CrossesRight(const Particle& p, const DS_ViewObjCtrl& v) { return v.PixelRight() < p.position.x + p.halfWidth; }
