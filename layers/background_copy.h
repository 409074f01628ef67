// The background-copy targets of a layer: two render-target textures at back-buffer size that the
// layer draws into, in turn, so that objects which distort what lies beneath them receive it as a
// texture.
//
// A capture runs from the layer's BeginBackgroundCopy to its EndBackgroundCopy. While it runs, the
// current texture is the render target; switching hands the current texture (everything drawn so far)
// to the next object and continues on the other one, cleared to opaque black.
//
// The textures are made when the first capture begins, at the size the layer last asked for, so a layer
// whose objects never need a copy holds no targets.
//
// Does not: place the picture (the layer does), or survive a device reset (default pool: the layer
// releases the pair before a reset and asks for it again after).
#pragma once

#include <array>

#include "layers/ds_mesh.h"
#include "platform/gfx/device.h"

class DS_2D_Light;

class BackgroundTargets {
 public:
  // Drops the textures; the next Begin makes them at width × height.
  void Resize(UINT width, UINT height);
  // Drops both textures (and a capture's saved target, if one is running).
  void Release();
  bool Ready() const { return textures_[0] != nullptr && textures_[1] != nullptr; }

  // Makes the textures when there are none, remembers the device's render target and depth surface and
  // makes the current texture the target, with no depth surface. The target keeps what it held: the
  // layer draws over all of it. False, changing nothing, when the textures cannot be made.
  bool Begin(Device& device);
  // Flips to the other texture, makes it the target and clears its colour to opaque black. Returns the
  // texture that was current, which holds everything drawn so far.
  TexturePtr Switch(Device& device);
  // Puts back the remembered render target and depth surface and drops the references. The current
  // texture holds everything drawn during the capture.
  void End(Device& device);

  bool Capturing() const { return capturing_; }
  int CurrentIndex() const { return current_; }
  const TexturePtr& Current() const { return currentTexture_; }

 private:
  std::array<TexturePtr, 2> textures_;  // A and B; null while released
  int current_ = 0;                     // index of the texture being drawn into
  TexturePtr currentTexture_;           // textures_[current_]
  SurfacePtr savedTarget_;              // the render target before Begin
  SurfacePtr savedDepth_;               // the depth surface before Begin
  bool capturing_ = false;              // between Begin and End
  UINT width_ = 0, height_ = 0;         // size of the textures to make, pixels
};

// What an object that was handed a background copy draws with it. The copy is redrawn through the
// layer's picture quad; where the object's effect would change nothing, a plain copy is far cheaper than
// the effect, so such objects draw their effect over the part of the picture it touches and the plain
// copy over the rest.

// The layer's background through its picture quad, unblended and without an effect.
void DrawBackgroundPlain(DS_2D_Light& layer);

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
