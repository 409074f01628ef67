/*
 * Builds a runtime sprite object from a cloned system, then on each update moves the sprites and
 * rewrites vertices only when needed.
 */
#include "particles/ds_sprite_array_obj.h"

#include "layers/ds_2d_light.h"

DS_SpriteArrayObj::DS_SpriteArrayObj(std::unique_ptr<DS_BaseSpriteProp> clone) {
  // The raw pointer is taken before the move, which leaves `clone` null; `constructor` keeps the
  // system alive for it.
  system = clone.get();
  constructor = std::move(clone);
  const FrameSet& set = system->textureSource == 1 ? system->texture.GetLibraryImage() : system->texture.GetImage();
  frames = set.frames;
  delays = set.delays;
  frameWidth = set.width;
  frameHeight = set.height;
  frameAspect = set.aspect;
  BindCount();
  if (!system->overlay.Empty()) {
    const FrameSet& overlaySet = system->overlay.GetImage();
    if (!overlaySet.frames.empty()) overlayTexture = overlaySet.frames.front();
  }
}

DS_SpriteArrayObj::~DS_SpriteArrayObj() = default;

void DS_SpriteArrayObj::Render(DS_2D_Light& layer) {
  if (system->SpriteCount() == 0) return;
  SpriteArrayDraw draw;
  draw.geometry = this;
  draw.texture = CurrentFrame();
  draw.overlay = overlayTexture;
  draw.blendMode = system->blendMode.Get();
  layer.DrawSpriteArray(draw);
}

void DS_SpriteArrayObj::Update(float time) {
  UpdateSprites(time);
  // Kept out of the condition below: there, the short circuit would skip the frame advance for
  // every system that is not frozen.
  const bool changed = AdvanceFrame(system->elapsed);
  if (system->frozen.Get() == 0 || changed || verticesStale) FillVertices();
}

void DS_SpriteArrayObj::Reposition() { system->SyncRectangle(); }
