// What the application asks of a device: bump-mapped texture reads (D3DTOP_BUMPENVMAP with V8U8 offset
// maps), which the water, flame and other distortion effects draw with. A device without them is never
// chosen; when no device has them the saver says "Could not find any compatible Direct3D devices.".
#pragma once

#include "host/error_codes.h"
#include "platform/gfx/d3d9_types.h"
#include "platform/window/display_system.h"

// S_OK when the device the capabilities describe offers BUMPENVMAP and samples V8U8 textures (asked of
// the adapter and device type the capabilities name, as CheckDeviceFormat would be); E_FAIL otherwise.
// Behaviour flags and the adapter format do not matter.
HRESULT AcceptBumpMappingDevice(const DisplaySystem& system, const D3DCAPS9& caps);
