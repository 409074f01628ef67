// The sprites of one particle system and the buffers they are drawn from.
//
//   ParticleGeomArray geometry;            // in the runtime object
//   geometry.system = clone;               // not owned
//   geometry.BindCount();                  // SetCount(count) now and on every change of the count
//   per frame: geometry.UpdateSprites(t); then FillVertices() when the vertices must change
//
// Sprites are only ever added: when the count goes down the surplus sprites stay in the list and keep
// moving, and only the first `count` are written and drawn. The vertex buffer is locked once per fill.
#pragma once

#include <memory>
#include <vector>

#include "layers/ds_mesh.h"
#include "params/media_control.h"
#include "particles/particle.h"

class DS_BaseSpriteProp;

class ParticleGeomArray : public DS_SpriteArrayT<DX_V::PCT> {
 public:
  ParticleGeomArray() = default;

  // Connects the system's count to SetCount and calls it with the count at once.
  void BindCount();
  // New buffers for n sprites (n held to the system's MaxSprites), and new sprites up to n, each reset,
  // tinted and passed to the system's InitParticle. 0 changes nothing.
  void SetCount(unsigned n);
  // The system's clock to `time`, then UpdateParticle on every sprite in list order.
  void UpdateSprites(float time);
  // Writes the first `count` sprites into the vertex buffer, stepping the animation cell; nothing while
  // the buffers and the count disagree or the buffer cannot be locked.
  void FillVertices();

  DS_BaseSpriteProp* system = nullptr;  // NOTE: not owned; the runtime object's clone
  std::vector<Particle> sprites;        // creation order
  float cellTime = 0.0f;                // effect time of the last cell change
  int cell = 0;                         // the animation cell all sprites show
  float frameAspect = 1.0f;             // height / width of the texture's frames
  bool verticesStale = true;            // the vertices were not written since the buffers were made

 private:
  std::vector<std::unique_ptr<MediaControl>> countBinding_;  // NOTE: owned
};

// Adds the frames of an animated texture, shown for their delays on the system's effect clock.
template <class Base>
class AnimatedTexture : public Base {
 public:
  // Steps to the next frame once the current one has shown longer than its delay. True when it did.
  bool AdvanceFrame(float time) {
    if (delays.empty()) return false;
    if (frame >= delays.size()) frame = 0;
    if (delays[frame] < time - frameTime) {
      frameTime = time;
      frame = static_cast<std::uint32_t>((frame + 1) % delays.size());
      return true;
    }
    return false;
  }
  // The texture of the frame being shown, or null (no frames, or fewer frames than delays).
  TexturePtr CurrentFrame() const { return frame < frames.size() ? frames[frame] : nullptr; }

  std::vector<TexturePtr> frames;
  std::vector<float> delays;        // effect seconds per frame
  std::uint32_t frameWidth = 0;     // pixels
  std::uint32_t frameHeight = 0;
  std::uint32_t frame = 0;          // the frame shown
  float frameTime = 0.0f;           // effect time of the last frame change
};
