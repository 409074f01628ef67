#include "host/error_box.h"

#include <cstring>

#include "platform/text/text_image.h"

namespace {

struct ColoredVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
struct TexturedVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

template <class Vertex>
void DrawQuad(Device& device, DWORD fvf, const Vertex (&quad)[4]) {
  VertexBufferPtr vb = device.CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED);
  void* data = nullptr;
  if (!vb || FAILED(vb->Lock(0, 0, &data, 0))) return;
  std::memcpy(data, quad, sizeof quad);
  vb->Unlock();
  device.SetFVF(fvf);
  device.SetStreamSource(0, vb, 0, sizeof(Vertex));
  device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void FillRect(Device& device, float l, float t, float r, float b, D3DCOLOR color) {
  const ColoredVertex quad[4] = {{l, t, 0, 1, color}, {r, t, 0, 1, color}, {l, b, 0, 1, color}, {r, b, 0, 1, color}};
  device.SetTexture(0, nullptr);
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  DrawQuad(device, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, quad);
}

}  // namespace

void ErrorBoxPainter::Paint(const ScreenRect& box, const std::string& text) {
  if (!context_->MakeCurrent()) return;
  if (!device_) {
    D3DPRESENT_PARAMETERS params;  // 0 × 0: the window's size
    device_ = Device::Create(*context_, params);
    if (!device_) return;
  }
  Device& device = *device_;
  if (device.TestCooperativeLevel() != D3D_OK) {
    D3DPRESENT_PARAMETERS params;
    if (FAILED(device.Reset(&params))) return;
    text_.reset();
  }
  // Follow the window's size.
  UINT w = 0, h = 0;
  context_->DrawableSize(&w, &h);
  D3DSURFACE_DESC desc;
  if (SurfacePtr back = device.GetBackBuffer(); back && SUCCEEDED(back->GetDesc(&desc)) &&
                                                (desc.Width != w || desc.Height != h)) {
    D3DPRESENT_PARAMETERS params;
    device.Reset(&params);
    text_.reset();
  }

  device.BeginScene();
  device.Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
  if (box.Width() > 0 && box.Height() > 0) {
    device.SetRenderState(D3DRS_LIGHTING, FALSE);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    const auto l = static_cast<float>(box.left), t = static_cast<float>(box.top);
    const auto r = static_cast<float>(box.right), b = static_cast<float>(box.bottom);
    FillRect(device, l, t, r, b, D3DCOLOR_XRGB(0, 0, 0));
    FillRect(device, l + 1, t + 1, r - 1, b - 1, D3DCOLOR_XRGB(255, 255, 255));

    if (!text_ || textFor_ != text || textWidth_ != box.Width()) {
      text_.reset();
      TextImage image = RenderText(text, 11, box.Width() - 8, 0xFF000000u);
      if (image.width > 0) {
        text_ = device.CreateTexture(image.width, image.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        D3DLOCKED_RECT locked;
        if (text_ && SUCCEEDED(text_->LockRect(0, &locked, nullptr, 0))) {
          for (UINT y = 0; y < image.height; ++y) {
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * static_cast<std::size_t>(locked.Pitch),
                        &image.bgra[std::size_t{y} * image.width * 4], std::size_t{image.width} * 4);
          }
          text_->UnlockRect(0);
        }
        textW_ = image.width;
        textH_ = image.height;
      }
      textFor_ = text;
      textWidth_ = box.Width();
    }
    if (text_) {
      // Centred; a text taller than the box starts at its top and is cut by the window, not the box.
      const float tw = static_cast<float>(textW_), th = static_cast<float>(textH_);
      const float x = l + (static_cast<float>(box.Width()) - tw) * 0.5f;
      const float y = static_cast<float>((box.top + box.bottom - static_cast<int>(textH_)) / 2);
      const D3DCOLOR white = D3DCOLOR_XRGB(255, 255, 255);
      const TexturedVertex quad[4] = {{x, y, 0, 1, white, 0, 0},
                                      {x + tw, y, 0, 1, white, 1, 0},
                                      {x, y + th, 0, 1, white, 0, 1},
                                      {x + tw, y + th, 0, 1, white, 1, 1}};
      device.SetTexture(0, text_);
      device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      DrawQuad(device, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, quad);
      device.SetTexture(0, nullptr);
    }
  }
  device.EndScene();
  device.Present();
}
