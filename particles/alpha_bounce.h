// The fade several particle systems share: alpha moves by its speed each step and turns back at the
// system's bounds, so a sprite swings between alpha min and alpha max. A sprite that falls below alpha
// min may start again (the system's restart runs first, then alpha is set to the bound).
#pragma once

#include "particles/ds_base_sprite_prop.h"
#include "particles/particle.h"

// alpha += step × alpha speed, then the turn at the bounds; `restart(p)` runs when alpha fell below alpha
// min, before alpha is put on the bound and its speed reversed.
template <class Restart>
void AlphaBounce(Particle& p, const DS_BaseSpriteProp& system, Restart restart) {
  p.alpha += system.step * p.alphaSpeed;
  if (system.alphaMin > p.alpha) {
    restart(p);
    p.alpha = system.alphaMin;
    p.alphaSpeed = -p.alphaSpeed;
  } else if (p.alpha > system.alphaMax) {
    p.alpha = system.alphaMax;
    p.alphaSpeed = -p.alphaSpeed;
  }
}

// The bounce without a restart.
inline void AlphaBounce(Particle& p, const DS_BaseSpriteProp& system) {
  AlphaBounce(p, system, [](Particle&) {});
}
