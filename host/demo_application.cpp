/*
 * Draws one colour-shaded rectangle per render unit from a four-vertex buffer. SelectUnit sets
 * `unit_`, which picks the buffer that the restore, draw and release calls work on, so a unit must
 * be selected before any of them runs. The picture follows from `appTime_` and the back buffer
 * size alone.
 */
#include "host/demo_application.h"

#include <cmath>
#include <cstring>

#include "host/dialogs/configuration.h"
#include "resources/string_table.h"

namespace {

// The field order must match D3DFVF_XYZRHW | D3DFVF_DIFFUSE: position and rhw first, then the
// colour.
struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};

}  // namespace

DemoApplication::DemoApplication() {
  title_ = std::string(LoadString(1000));
  registryKey_ = kRegistryKey;
  prefs_.useDepthBuffer = true;
}

void DemoApplication::ShowConfiguration() {
  RunConfiguration(*settings_, devices_, allScreensSame_, prefs_, line_.parentWindow);
}

void DemoApplication::LoadSettings() { settings_->ReadDisplaySettings(devices_, allScreensSame_); }

HRESULT DemoApplication::RestoreDeviceResources() {
  if (quads_.size() <= unit_) quads_.resize(unit_ + 1);
  quads_[unit_] = currentDevice_->CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_WRITEONLY,
                                                     D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPOOL_MANAGED);
  return quads_[unit_] ? S_OK : E_FAIL;
}

HRESULT DemoApplication::ReleaseVolatileResources() {
  if (unit_ < quads_.size()) quads_[unit_].reset();
  return S_OK;
}

HRESULT DemoApplication::DrawFrame() {
  Device& device = *currentDevice_;
  const float t = appTime_;
  const auto w = static_cast<float>(backBufferDesc_.Width), h = static_cast<float>(backBufferDesc_.Height);
  // The sine keeps each channel between 16 and 176, so the cast never meets a negative number and
  // the value fits in a byte.
  const auto channel = [&](float phase) { return static_cast<DWORD>(96 + 80 * std::sin(t * 0.4f + phase)); };
  device.BeginScene();
  device.Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(10, 12, 24), 1.0f, 0);
  // A band of colour that drifts across the screen, its corners shading from one hue to the next.
  const float cx = w * (0.5f + 0.3f * std::sin(t * 0.3f)), cy = h * (0.5f + 0.25f * std::cos(t * 0.23f));
  // The centre moves between 0.2 and 0.8 of the width, so on a 1000-pixel screen the band can
  // reach from -50 to 1050.
  const float rx = w * 0.25f, ry = h * 0.2f;
  const Vertex quad[4] = {
      {cx - rx, cy - ry, 0, 1, D3DCOLOR_XRGB(channel(0), channel(2), channel(4))},
      {cx + rx, cy - ry, 0, 1, D3DCOLOR_XRGB(channel(1), channel(3), channel(5))},
      {cx - rx, cy + ry, 0, 1, D3DCOLOR_XRGB(channel(2), channel(4), channel(0))},
      {cx + rx, cy + ry, 0, 1, D3DCOLOR_XRGB(channel(3), channel(5), channel(1))},
  };
  void* data = nullptr;
  // Without a buffer or a lock the frame shows just the cleared background and still counts as
  // drawn.
  if (unit_ < quads_.size() && quads_[unit_] && SUCCEEDED(quads_[unit_]->Lock(0, 0, &data, 0))) {
    std::memcpy(data, quad, sizeof quad);
    quads_[unit_]->Unlock();
    device.SetRenderState(D3DRS_LIGHTING, FALSE);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetTexture(0, nullptr);
    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device.SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device.SetStreamSource(0, quads_[unit_], 0, sizeof(Vertex));
    device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  }
  device.EndScene();
  return S_OK;
}
