/*
 * Judges a device by its capability bits first, then by the texture formats listed for its own
 * adapter and type.
 */
#include "host/device_requirements.h"

#include <algorithm>

HRESULT AcceptBumpMappingDevice(const DisplaySystem& system, const D3DCAPS9& caps) {
  if ((caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP) == 0) return E_FAIL;
  // The ordinal indexes the adapter table on the next line.
  if (caps.AdapterOrdinal >= system.adapters.size()) return E_FAIL;
  const DeviceTypeDesc* device = FindDeviceType(system.adapters[caps.AdapterOrdinal], caps.DeviceType);
  if (device == nullptr) return E_FAIL;
  const auto& formats = device->textureFormats;
  return std::find(formats.begin(), formats.end(), D3DFMT_V8U8) != formats.end() ? S_OK : E_FAIL;
}
