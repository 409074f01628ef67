/*
 * Supplies a texture with a copy of part of the current render target, and a quad covering part of
 * a layer's picture. Both keep their device resources between calls and rebuild them only when the
 * sizes or the part they were made for no longer fit.
 */
#include "layers/background_copy.h"

#include "document/current.h"
#include "layers/ds_2d_light.h"

TexturePtr BackgroundCopy::Take(Device& device, const RECT& part) {
  const SurfacePtr target = device.GetRenderTarget(0);
  D3DSURFACE_DESC desc;
  if (!target || FAILED(target->GetDesc(&desc)) || desc.Width == 0 || desc.Height == 0) return nullptr;
  D3DSURFACE_DESC held;
  if (texture_ && (texture_->IsLost() || FAILED(texture_->GetLevelDesc(0, &held)) || held.Width != desc.Width ||
                   held.Height != desc.Height)) {
    texture_.reset();
  }
  // X8R8G8B8 as the back buffer: the copy reads as opaque whatever alpha the frame's draws left behind.
  if (!texture_) {
    texture_ = device.CreateTexture(desc.Width, desc.Height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                    D3DPOOL_DEFAULT);
  }
  if (!texture_) return nullptr;
  // An empty part skips the copy, and the texture is returned with the contents it had.
  if (part.right > part.left && part.bottom > part.top) {
    const SurfacePtr copy = texture_->GetSurfaceLevel(0);
    // The same rectangle serves as source and destination, so nothing is scaled and each pixel
    // keeps its position.
    if (FAILED(device.StretchRect(target, &part, copy, &part, D3DTEXF_NONE))) return nullptr;
  }
  return texture_;
}

QuadMesh<DX_V::PT>& PicturePartQuad::For(DS_2D_Light& layer, float left, float top, float right, float bottom) {
  const auto w = static_cast<float>(layer.PictureWidth()), h = static_cast<float>(layer.PictureHeight());
  const std::array<float, 6> part{left, top, right, bottom, w, h};
  // placed_ starts as all zeros, which a real request could equal; the buffer test makes the first
  // call build the quad regardless.
  if (part != placed_ || !quad_.vertexBuffer) {
    quad_.vertices = {DX_V::PT{left * w, bottom * h, 0.0f, left, bottom}, DX_V::PT{left * w, top * h, 0.0f, left, top},
                      DX_V::PT{right * w, bottom * h, 0.0f, right, bottom}, DX_V::PT{right * w, top * h, 0.0f, right, top}};
    quad_.Store(CurrentDevice());
    placed_ = part;
  }
  // Taken on every call, since the picture can move while its part and size stay the same.
  quad_.world = layer.GetPictureQuad().world;
  return quad_;
}
