#include "layers/background_copy.h"

#include "document/current.h"
#include "layers/ds_2d_light.h"

namespace {

TexturePtr MakeTarget(Device& device, UINT width, UINT height) {
  return device.CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
}

}  // namespace

void BackgroundTargets::Resize(UINT width, UINT height) {
  Release();
  width_ = width;
  height_ = height;
}

void BackgroundTargets::Release() {
  textures_ = {};
  currentTexture_.reset();
  savedTarget_.reset();
  savedDepth_.reset();
  capturing_ = false;
}

bool BackgroundTargets::Begin(Device& device) {
  if (capturing_ || width_ == 0 || height_ == 0) return false;
  if (!Ready()) {
    textures_[0] = MakeTarget(device, width_, height_);
    textures_[1] = MakeTarget(device, width_, height_);
    if (!Ready()) {
      textures_ = {};
      return false;
    }
    current_ = 0;
  }
  savedTarget_ = device.GetRenderTarget(0);
  savedDepth_ = device.GetDepthStencilSurface();
  currentTexture_ = textures_[static_cast<std::size_t>(current_)];
  device.SetRenderTarget(0, currentTexture_->GetSurfaceLevel(0));
  device.SetDepthStencilSurface(nullptr);
  capturing_ = true;
  return true;
}

TexturePtr BackgroundTargets::Switch(Device& device) {
  if (!capturing_) return currentTexture_;
  TexturePtr previous = currentTexture_;
  current_ ^= 1;
  currentTexture_ = textures_[static_cast<std::size_t>(current_)];
  device.SetRenderTarget(0, currentTexture_->GetSurfaceLevel(0));
  // Colour only: no depth surface is bound during a capture, and a clear that names one is refused
  // whole by Direct3D.
  device.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  return previous;
}

void BackgroundTargets::End(Device& device) {
  if (!capturing_) return;
  device.SetRenderTarget(0, savedTarget_);
  device.SetDepthStencilSurface(savedDepth_);
  savedTarget_.reset();
  savedDepth_.reset();
  capturing_ = false;
}

void DrawBackgroundPlain(DS_2D_Light& layer) {
  Device* device = CurrentDevice();
  QuadMesh<DX_V::PT>& quad = layer.GetPictureQuad();
  if (device == nullptr || !quad.vertexBuffer) return;
  DWORD blend = 0;
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  layer.SetWorld(quad.world);
  device->SetTexture(0, layer.GetBackground());
  device->SetVertexShader(nullptr);
  device->SetFVF(DX_V::PT::kFVF);
  device->SetStreamSource(0, quad.vertexBuffer, 0, sizeof(DX_V::PT));
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
}

QuadMesh<DX_V::PT>& PicturePartQuad::For(DS_2D_Light& layer, float left, float top, float right, float bottom) {
  const auto w = static_cast<float>(layer.PictureWidth()), h = static_cast<float>(layer.PictureHeight());
  const std::array<float, 6> part{left, top, right, bottom, w, h};
  if (part != placed_ || !quad_.vertexBuffer) {
    quad_.vertices = {DX_V::PT{left * w, bottom * h, 0.0f, left, bottom}, DX_V::PT{left * w, top * h, 0.0f, left, top},
                      DX_V::PT{right * w, bottom * h, 0.0f, right, bottom}, DX_V::PT{right * w, top * h, 0.0f, right, top}};
    quad_.Store(CurrentDevice());
    placed_ = part;
  }
  quad_.world = layer.GetPictureQuad().world;
  return quad_;
}
