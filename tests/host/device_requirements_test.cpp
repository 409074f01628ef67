// The application's device test: bump mapping (BUMPENVMAP and V8U8 textures) or the device is not used.
#include <gtest/gtest.h>

#include "host/device_list.h"
#include "host/device_requirements.h"

namespace {

// One adapter driving one 1920 × 1080 display, with a HAL device of these capabilities and formats.
DisplaySystem Machine(DWORD textureOps, std::vector<D3DFORMAT> textureFormats) {
  DisplaySystem system;
  DisplayDesc display;
  display.screenRect = {0, 0, 1920, 1080};
  system.displays.push_back(display);
  AdapterDesc adapter;
  adapter.display = 0;
  adapter.desktopMode = {1920, 1080, 0, D3DFMT_X8R8G8B8};
  adapter.modes = {{1920, 1080, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_X8R8G8B8}};
  DeviceTypeDesc hal;
  // Hardware transform is present in every case, so a rejection can only come from the texture
  // operations or texture formats passed in.
  hal.caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  hal.caps.TextureOpCaps = textureOps;
  hal.fullscreenFormats = hal.windowedFormats = {D3DFMT_X8R8G8B8};
  hal.depthFormats = {D3DFMT_D16};
  // Texture formats belong to the device description, not to its D3DCAPS9, which is why the accept
  // test needs the whole system as well as the caps.
  hal.textureFormats = std::move(textureFormats);
  adapter.deviceTypes.push_back(hal);
  system.adapters.push_back(adapter);
  return system;
}

struct Case {
  const char* what;
  DWORD textureOps;
  std::vector<D3DFORMAT> formats;
  bool usable;
};

TEST(DeviceRequirements, OnlyDevicesWithBumpMappingAreChosen) {
  // Each requirement is removed alone and then both together, so passing one cannot hide the lack
  // of the other. The V16U16 row shows that another bump format does not replace V8U8.
  const Case cases[] = {
      {"bump mapping and V8U8", D3DTEXOPCAPS_BUMPENVMAP, {D3DFMT_A8R8G8B8, D3DFMT_V8U8}, true},
      {"no BUMPENVMAP", 0, {D3DFMT_A8R8G8B8, D3DFMT_V8U8}, false},
      {"no V8U8 textures", D3DTEXOPCAPS_BUMPENVMAP, {D3DFMT_A8R8G8B8, D3DFMT_V16U16}, false},
      {"neither", 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DisplaySystem system = Machine(c.textureOps, c.formats);
    EXPECT_EQ(AcceptBumpMappingDevice(system, system.adapters[0].deviceTypes[0].caps), c.usable ? S_OK : E_FAIL);
    // Through the host's device list: no usable device means the "no compatible devices" error.
    DeviceList list;
    list.monitors = EnumerateMonitors(system);
    // The lambda captures the system because the callback receives only caps, flags and a format;
    // flags and format do not affect this test.
    BuildDeviceList(system, {}, [&](const D3DCAPS9& caps, DWORD, D3DFORMAT) { return AcceptBumpMappingDevice(system, caps); },
                    list);
    EXPECT_EQ(AnyUsableDevice(list), c.usable);
  }
}

TEST(DeviceRequirements, CapabilitiesOfAnAdapterOrDeviceTypeNotListedFail) {
  const DisplaySystem system = Machine(D3DTEXOPCAPS_BUMPENVMAP, {D3DFMT_V8U8});
  // A copy of caps that would pass, so each failure below comes from the one identifying field
  // that was changed.
  D3DCAPS9 caps = system.adapters[0].deviceTypes[0].caps;
  caps.AdapterOrdinal = 1;
  EXPECT_EQ(AcceptBumpMappingDevice(system, caps), E_FAIL);
  // Back to the listed adapter, so that only the device type is wrong in the next check.
  caps.AdapterOrdinal = 0;
  caps.DeviceType = D3DDEVTYPE_REF;
  EXPECT_EQ(AcceptBumpMappingDevice(system, caps), E_FAIL);
}

}  // namespace
