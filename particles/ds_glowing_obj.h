// The runtime object of a glow system. Each frame it draws the sprites three times: into a 512 × 512
// glow target of its own (technique "Blend_Max", the overlay image as the glow's shape), then the glow
// over the part of the picture it reaches, laid over the frame by blending ("Blend_Screen" for blend
// mode 1, otherwise "Blend_Normal"), then the sprites themselves ("Common", the sprite image). Both
// blends are fixed-function ones, so the glow needs no copy of what lies beneath.
//
// The glow target is in the default pool: the object releases it before a device reset
// (ReleaseDeviceObjects) and makes it again the next time it draws.
#pragma once

#include <memory>

#include "layers/background_copy.h"
#include "particles/ds_glow_effect_ctrl.h"
#include "particles/particle_geom_array.h"
#include "scene/ds_abobj.h"

class DS_GlowingObj : public DS_ABObj, public ParticleGeomArray {
 public:
  static constexpr UINT kTargetSize = 512;

  // Takes the clone, makes its sprites and binds its effect and images.
  explicit DS_GlowingObj(std::unique_ptr<DS_GlowEffectCtrl> clone);
  ~DS_GlowingObj() override;

  // Nothing without an effect or sprites.
  void Render(DS_2D_Light& layer) override;
  // The system's frame preparation, the sprites moved, the vertices written.
  void Update(float time) override;
  void Reposition() override {}
  int NeedsBackground() override { return 0; }
  bool HitTest(float, float) override { return false; }
  void ReleaseDeviceObjects() override { target.reset(); }

  DS_GlowEffectCtrl* glow = nullptr;  // NOTE: not owned; the clone, held by `constructor`
  TexturePtr target;                  // the glow target, made on first use

 private:
  // The part of the picture the glow can reach this frame (fractions of the picture), or all of it.
  struct GlowReach {
    bool whole = true;
    float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
  };
  GlowReach Reach(DS_2D_Light& layer) const;

  PicturePartQuad reachQuad_;  // the picture quad's part the glow reaches
};
