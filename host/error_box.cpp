/*
 * Paints the error box with a device that is made on the first paint and kept for later ones. A
 * paint first gets the device working and matched to the window's size, then draws the box, and
 * last the text from a cached texture. Resetting the device discards that texture, so the drawing
 * part makes a new one.
 */
#include "host/error_box.h"

#include "host/screen_quads.h"
#include "platform/text/text_image.h"

void ErrorBoxPainter::Paint(const ScreenRect& box, const std::string& text) {
  if (!context_->MakeCurrent()) return;
  if (!device_) {
    D3DPRESENT_PARAMETERS params;  // 0 × 0: the window's size
    device_ = Device::Create(*context_, params);
    // Nothing is remembered about a failed creation, so the next paint tries again.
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
    // Emptying the texture forces the text to be rendered again below, even though its string and
    // width are unchanged.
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
    FillScreenRect(device, l, t, r, b, D3DCOLOR_XRGB(0, 0, 0));
    // The inset of one pixel leaves the black fill showing as the frame: a box from 10 to 110 is
    // white from 11 to 109.
    FillScreenRect(device, l + 1, t + 1, r - 1, b - 1, D3DCOLOR_XRGB(255, 255, 255));

    // Height is not part of the test, because it affects where the text goes and not how it is
    // rendered.
    if (!text_ || textFor_ != text || textWidth_ != box.Width()) {
      text_.reset();
      TextImage image = RenderText(text, 11, box.Width() - 8, 0xFF000000u);
      if (image.width > 0) {
        text_ = TextureFromText(device, image);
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
      DrawScreenTexture(device, text_, x, y, tw, th);
    }
  }
  device.EndScene();
  device.Present();
}
