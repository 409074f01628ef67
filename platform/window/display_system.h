// What the platform reports about displays, adapters and the device types they offer, as plain data.
// Device selection works on this description only, so tests can describe any machine: several
// monitors, an adapter without a usable device, a mode that fails to start.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/d3d9_types.h"

struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

using AdapterId = std::array<std::uint8_t, 16>;

struct DisplayDesc {
  std::string adapterName;  // description of the display adapter
  std::string monitorName;  // description of its first monitor
  bool attached = true;     // part of the desktop
  bool mirroring = false;   // a mirroring driver: never a monitor of ours
  ScreenRect screenRect;    // in virtual-screen coordinates
};

// One device type (HAL, SW, REF) of an adapter and the answers of its format checks.
struct DeviceTypeDesc {
  D3DDEVTYPE type = D3DDEVTYPE_HAL;
  D3DCAPS9 caps;
  std::vector<D3DFORMAT> fullscreenFormats;  // display = back-buffer formats a full-screen device takes
  std::vector<D3DFORMAT> windowedFormats;    // back-buffer formats over the desktop format, windowed
  std::vector<D3DFORMAT> depthFormats;       // depth formats that go with the adapter format
  std::vector<D3DFORMAT> textureFormats;     // texture formats it can sample
};

struct AdapterDesc {
  std::string description;
  AdapterId deviceIdentifier{};
  D3DDISPLAYMODE desktopMode;
  int display = -1;  // index into DisplaySystem::displays, -1: drives no display
  std::vector<D3DDISPLAYMODE> modes;  // every mode it offers, refresh rates included
  std::vector<DeviceTypeDesc> deviceTypes;
};

struct DisplaySystem {
  std::vector<DisplayDesc> displays;
  std::vector<AdapterDesc> adapters;
};

inline const DeviceTypeDesc* FindDeviceType(const AdapterDesc& adapter, D3DDEVTYPE type) {
  for (const DeviceTypeDesc& d : adapter.deviceTypes) {
    if (d.type == type) return &d;
  }
  return nullptr;
}
