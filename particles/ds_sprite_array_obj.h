// The runtime object of a sprite-based particle system: its sprites with their animated texture and an
// optional overlay, moved once per frame and drawn by the layer's DrawSpriteArray.
#pragma once

#include <memory>

#include "particles/ds_base_sprite_prop.h"
#include "particles/particle_geom_array.h"
#include "scene/ds_abobj.h"

class DS_SpriteArrayObj : public DS_ABObj, public AnimatedTexture<ParticleGeomArray> {
 public:
  // Takes the clone, resolves its texture (and overlay) through the current resource manager and makes
  // its sprites.
  explicit DS_SpriteArrayObj(std::unique_ptr<DS_BaseSpriteProp> clone);
  ~DS_SpriteArrayObj() override;

  // Nothing while the count is 0 or the texture gave no frame.
  void Render(DS_2D_Light& layer) override;
  // Sprites moved, texture frame advanced, vertices written (for a frozen system only when the frame
  // changed or the buffers are new).
  void Update(float time) override;
  // The view rectangle's edges follow the current picture frame again.
  void Reposition() override;
  bool HitTest(float x, float y) override { return system->HitTest(x, y); }

  TexturePtr overlayTexture;
  int outlineFlag = 0;  // 1 for still sprites: how the authoring tool outlines the object
};
