// The background copy of a layer: what objects and effect layers that distort what lies beneath them
// read. The slide is drawn straight onto the render target; such a reader copies the part of the frame
// drawn so far that it reads (a framebuffer-to-framebuffer copy, no draw) into a texture of the
// target's size, each pixel where it lies on the target, and samples it in target space.
//
// Does not: decide what part to copy (the layer turns picture rectangles into target rectangles), or
// survive a device reset (default pool: the layer drops it before a reset; it is made again at the next
// copy).
#pragma once

#include <array>

#include "layers/ds_mesh.h"
#include "platform/gfx/device.h"

class DS_2D_Light;

class BackgroundCopy {
 public:
  // Copies `part` (target pixels, already inside the target) of the device's current render target
  // into the copy, made or made again at the target's size. Returns the copy, or null when the target
  // or the copy cannot be had (a lost device, a target of size 0).
  TexturePtr Take(Device& device, const RECT& part);
  // Drops the texture.
  void Release() { texture_.reset(); }
  const TexturePtr& Texture() const { return texture_; }

 private:
  TexturePtr texture_;
};

// A quad over a part of the layer's picture: u from left to right and v from top to bottom, in fractions
// of the picture, placed with the picture quad's world. The vertices are written again only when the
// part or the picture's size changes.
class PicturePartQuad {
 public:
  QuadMesh<DX_V::PT>& For(DS_2D_Light& layer, float left, float top, float right, float bottom);

 private:
  QuadMesh<DX_V::PT> quad_;
  std::array<float, 6> placed_{};  // left, top, right, bottom, picture width, height
};
