/*
 * Averages the reported frame times into one line of text and draws that line as a small box over
 * the finished picture. The host passes each frame to FrameDone and then hands the counter's text
 * to Draw. Draw keeps a texture of the last text and rasterises again only when the text differs
 * or the texture is gone. Everything is placed with the helpers of screen_quads, between a saving
 * and a restoring of the device states listed in Draw.
 */
#include "host/frame_rate_overlay.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "host/screen_quads.h"
#include "platform/text/text_image.h"

void FrameRateCounter::FrameDone(double now, double workSeconds) {
  ++frames_;
  work_ += workSeconds;
  const double span = now - windowStart_;
  // An empty text_ lets the very first frame through, so a reading appears at once instead of
  // after a second.
  if (!text_.empty() && span < 1.0) return;
  // frames_ is at least 1 here, but span can be 0 on the first frame, hence the test. 30 frames
  // with 0.375 s of work over 1.0 s give "30.0 fps  12.5 ms/frame".
  char text[64];
  std::snprintf(text, sizeof text, "%.1f fps  %.1f ms/frame", span > 0.0 ? frames_ / span : 0.0,
                1000.0 * work_ / frames_);
  text_ = text;
  windowStart_ = now;
  frames_ = 0;
  work_ = 0.0;
}

void FrameRateOverlay::Draw(Device& device, const std::string& text, UINT height) {
  if (text.empty()) return;
  if (!texture_ || textFor_ != text) {
    const TextImage image = RenderText(text, 12, 1000, 0xFFFFFFFFu);
    texture_ = TextureFromText(device, image);
    // The line is centred in the wrapping width: only the columns that hold text are drawn.
    UINT first = image.width, last = 0;
    for (UINT y = 0; y < image.height; ++y) {
      for (UINT x = 0; x < image.width; ++x) {
        // Byte 3 of each four-byte pixel is its alpha; a fully transparent pixel does not widen
        // the range.
        if (image.bgra[(std::size_t{y} * image.width + x) * 4 + 3] == 0) continue;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    // With no visible pixel, first stays at the image width and last at 0, so there is nothing to
    // draw.
    if (first > last) texture_.reset();
    const float full = static_cast<float>(std::max<UINT>(image.width, 1));
    u0_ = static_cast<float>(first) / full;
    u1_ = static_cast<float>(last + 1) / full;
    // Columns 450 to 549 give 550 - 450 = 100 pixels. The min keeps the unsigned subtraction from
    // wrapping when no column was found.
    width_ = last + 1 - std::min(first, last + 1);
    height_ = image.height;
    textFor_ = text;
  }
  if (!texture_) return;

  constexpr std::array<D3DRENDERSTATETYPE, 6> kStates = {D3DRS_LIGHTING,         D3DRS_CULLMODE, D3DRS_ZENABLE,
                                                         D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND};
  constexpr std::array<D3DTEXTURESTAGESTATETYPE, 4> kStageStates = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_ALPHAOP,
                                                                    D3DTSS_ALPHAARG1};
  std::array<DWORD, kStates.size()> states{};
  std::array<DWORD, kStageStates.size()> stageStates{};
  for (std::size_t i = 0; i < kStates.size(); ++i) device.GetRenderState(kStates[i], &states[i]);
  for (std::size_t i = 0; i < kStageStates.size(); ++i) device.GetTextureStageState(0, kStageStates[i], &stageStates[i]);
  TexturePtr texture0 = device.GetTexture(0);

  if (SUCCEEDED(device.BeginScene())) {
    device.SetRenderState(D3DRS_LIGHTING, FALSE);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetRenderState(D3DRS_ZENABLE, FALSE);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    constexpr float kMargin = 6.0f, kPad = 4.0f;
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    // For a height of 1080 and text 20 high, top is 1080 - 6 - 20 - 8 = 1046; the box ends at
    // 1074, 6 pixels above the edge.
    const float top = static_cast<float>(height) - kMargin - h - 2 * kPad;
    FillScreenRect(device, kMargin, top, kMargin + w + 2 * kPad, top + h + 2 * kPad, D3DCOLOR_ARGB(176, 0, 0, 0));
    DrawScreenTexture(device, texture_, kMargin + kPad, top + kPad, w, h, u0_, u1_);
    device.EndScene();
  }

  // Runs even when BeginScene failed. The texture goes back too, because DrawScreenTexture leaves
  // stage 0 empty.
  for (std::size_t i = 0; i < kStates.size(); ++i) device.SetRenderState(kStates[i], states[i]);
  for (std::size_t i = 0; i < kStageStates.size(); ++i) device.SetTextureStageState(0, kStageStates[i], stageStates[i]);
  device.SetTexture(0, texture0);
}
