/*
 * Grows a system's sprite list to its count and turns the sprites into textured quads. A change of
 * count reaches SetCount through the binding, which remakes the buffers and starts the missing
 * sprites; UpdateSprites moves them, and FillVertices writes them out. The system pointer must be
 * set before any of these run.
 */
#include "particles/particle_geom_array.h"

#include <algorithm>
#include <utility>

#include "document/current.h"
#include "params/bound_control.h"
#include "particles/ds_base_sprite_prop.h"

void ParticleGeomArray::BindCount() {
  countBinding_.clear();
  countBinding_.push_back(BindMethod<unsigned int>(system->count, *this, &ParticleGeomArray::SetCount));
  SetCount(system->count.Get());
}

void ParticleGeomArray::SetCount(unsigned n) {
  n = std::min(n, system->MaxSprites());
  if (n == 0) return;
  MakeQuadBuffers(CurrentDevice(), n);
  verticesStale = true;
  sprites.reserve(n);
  while (sprites.size() < n) {
    Particle& p = sprites.emplace_back();
    ResetSprite(p, *system, frameAspect);
    p.alpha = 1.0f;
    p.timer = 0.0f;
    p.alphaSpeed = system->fadeSpeed * RandomSign();
    TintSprite(p, *system);
    // Comes last, so the system can override the reset values and the tint; its random draws
    // follow those for scale and fade direction.
    system->InitParticle(p);
  }
}

void ParticleGeomArray::UpdateSprites(float time) {
  system->Advance(time);
  for (Particle& p : sprites) system->UpdateParticle(p);
}

void ParticleGeomArray::FillVertices() {
  const unsigned n = system->SpriteCount();
  // Four vertices belong to each sprite, so a count that changed without new buffers is caught
  // here before anything is written past their end.
  if (n == 0 || static_cast<unsigned>(vertexCount) / 4 != n || !vertexBuffer || sprites.size() < n) return;
  void* data = nullptr;
  if (FAILED(vertexBuffer->Lock(0, 0, &data, 0)) || data == nullptr) return;
  auto* v = static_cast<DX_V::PCT*>(data);
  const bool flipV = system->flipVertical.Get() != 0;
  const bool flipH = system->flipHorizontal.Get() != 0;
  const float elapsed = system->elapsed;
  for (unsigned i = 0; i < n; ++i) {
    const Particle& p = sprites[i];
    const D3DXVECTOR3 c = Corner(p);
    const float w = 2.0f * p.halfWidth, h = 2.0f * p.halfHeight;
    const D3DXVECTOR3 r = p.rightAxis, u = p.upAxis;
    float top = p.vTop, bottom = p.vBottom;
    if (flipV) std::swap(top, bottom);
    float s = p.uLeft, t = p.uRight;
    if (flipH) std::swap(s, t);
    if (system->animated) {
      const float cellWidth = 1.0f / static_cast<float>(system->CellCount());
      // The first sprite to find the cell expired steps it and sets cellTime to now, so with a
      // positive rate the others in this fill share the new cell. At rate 10 a cell lasts just
      // over 0.1 effect seconds.
      if (system->cellRate != 0.0f && 1.0f / system->cellRate < elapsed - cellTime) {
        cell = system->NextCell(cell);
        cellTime = elapsed;
      } else if (cellTime > elapsed) {
        // A change time ahead of the clock means the clock has gone back; without this the cell
        // would wait until it caught up.
        cellTime = 0.0f;
      }
      s = static_cast<float>(cell) * cellWidth;
      t = static_cast<float>(cell + 1) * cellWidth;
      // The cell's range has just replaced the one flipped above, so the flip is applied again.
      if (flipH) std::swap(s, t);
    }
    DX_V::PCT* q = v + 4 * i;
    // The corner c is the top left on screen, since y grows downward and upAxis points down by
    // default; adding h along it reaches the bottom.
    q[0] = {c.x + h * u.x, c.y + h * u.y, c.z + h * u.z, p.colour, s, bottom};
    q[1] = {c.x, c.y, c.z, p.colour, s, top};
    q[2] = {c.x + w * r.x + h * u.x, c.y + w * r.y + h * u.y, c.z + w * r.z + h * u.z, p.colour, t, bottom};
    q[3] = {c.x + w * r.x, c.y + w * r.y, c.z + w * r.z, p.colour, t, top};
  }
  vertexBuffer->Unlock();
  verticesStale = false;
}
