// One sprite of a particle system, and the operations every particle system uses on its sprites.
//
// Positions and extents are picture pixels (x right, y down). A sprite is drawn as a quad centred on
// `position`, `halfWidth` along `rightAxis` and `halfHeight` along `upAxis` (both unit vectors; the
// default axes draw it upright), textured with the u and v ranges and tinted with `colour`.
//
// Randomness: RandomUnit() is the scene generator's next value / 32767, so 0 … 1 inclusive; every random
// choice of a particle system is made through it or through the generator's parity, in a fixed order,
// so that a seeded generator gives the same motion every time.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/d3d9_types.h"
#include "platform/math/d3dx_math.h"

class DS_BaseSpriteProp;
class DS_ViewObjCtrl;

struct Particle {
  D3DXVECTOR3 motionA;             // system state; zero after ResetSprite
  D3DXVECTOR3 velocity;            // pixels per effect second in most systems; zero after ResetSprite
  D3DXVECTOR3 position;            // centre, picture pixels
  float scale = 1.0f;              // random size factor
  std::array<float, 16> words{};   // system state
  float vTop = 0.0f, vBottom = 1.0f;
  float uLeft = 0.0f, uRight = 1.0f;
  float halfWidth = 0.0f;          // along rightAxis, pixels
  float halfHeight = 0.0f;         // along upAxis, pixels
  float aspect = 1.0f;             // height / width of the sprite's image
  D3DXVECTOR3 rightAxis{1.0f, 0.0f, 0.0f};
  D3DXVECTOR3 upAxis{0.0f, 1.0f, 0.0f};
  float alpha = 1.0f;              // 0 … 1, multiplied into the opacity
  float timer = 0.0f;              // effect time of the sprite's last timed event
  D3DCOLOR colour = 0;             // of all four vertices
  float alphaSpeed = 0.0f;         // alpha per effect second; the sign gives the direction
};

// 0 … 1 inclusive, from the scene generator.
float RandomUnit();
// a + RandomUnit() × (b − a).
float RandomIn(float a, float b);
// +1 when the generator's next value is even, −1 when odd.
float RandomSign();
// Even odds: true when the generator's next value is odd.
bool EvenOdds();

// A new sprite's start: zero motion, position (100, 100), full texture, the image's aspect
// (`frameAspect`, × the cell count for an animated strip), upright axes, a random scale in
// [scale min, scale max], and its extents.
void ResetSprite(Particle& p, const DS_BaseSpriteProp& system, float frameAspect);
// Half extents from scale, size and aspect: the longer side is scale × size pixels.
void SizeSprite(Particle& p, const DS_BaseSpriteProp& system);
// Colour = the system's tint with alpha truncate(opacity × alpha).
void TintSprite(Particle& p, const DS_BaseSpriteProp& system);
// position − halfWidth × rightAxis − halfHeight × upAxis.
D3DXVECTOR3 Corner(const Particle& p);

// Tests against the view rectangle in pixels.
bool PastLeft(const Particle& p, const DS_ViewObjCtrl& view);    // wholly left of it
bool PastRight(const Particle& p, const DS_ViewObjCtrl& view);   // wholly right of it
bool PastTop(const Particle& p, const DS_ViewObjCtrl& view);     // wholly above it
bool PastBottom(const Particle& p, const DS_ViewObjCtrl& view);  // wholly below it
bool CrossesTop(const Particle& p, const DS_ViewObjCtrl& view);
bool CrossesBottom(const Particle& p, const DS_ViewObjCtrl& view);
bool CrossesRight(const Particle& p, const DS_ViewObjCtrl& view);
