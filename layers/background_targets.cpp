/*
 * Redirects drawing into a pair of textures so that one pass can read what the pass before it
 * drew. Begin saves the device's colour and depth surfaces and binds one texture; Switch hands
 * back the texture just drawn and binds the other; End restores the saved surfaces. Release
 * forgets those surfaces without binding them again, so End has to come before Release or Resize.
 */
#include "layers/background_targets.h"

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
  // A second Begin during a capture would save the capture texture as the target to restore.
  if (capturing_ || width_ == 0 || height_ == 0) return false;
  if (!Ready()) {
    textures_[0] = MakeTarget(device, width_, height_);
    textures_[1] = MakeTarget(device, width_, height_);
    // If either texture fails, both are dropped, and the next Begin tries again.
    if (!Ready()) {
      textures_ = {};
      return false;
    }
    current_ = 0;
  }
  savedTarget_ = device.GetRenderTarget(0);
  savedDepth_ = device.GetDepthStencilSurface();
  currentTexture_ = textures_[static_cast<std::size_t>(current_)];
  // Nothing is cleared here, unlike in Switch: the texture keeps what it held.
  device.SetRenderTarget(0, currentTexture_->GetSurfaceLevel(0));
  device.SetDepthStencilSurface(nullptr);
  capturing_ = true;
  return true;
}

TexturePtr BackgroundTargets::Switch(Device& device) {
  if (!capturing_) return currentTexture_;
  TexturePtr previous = currentTexture_;
  // Flips between 0 and 1.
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
