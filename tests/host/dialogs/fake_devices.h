// Device lists for the dialog tests, written out by hand: monitors with their adapters, each with the
// flags the dialogs read and a chosen device with a few modes.
#pragma once

#include <string>

#include "host/device_list.h"

struct AdapterFlags {
  bool hwAvailable = true, hwUsable = true, hwDisabled = false;
  bool swAvailable = true, swUsable = true;
  bool leaveBlack = false;
};

inline AdapterEntry FakeAdapter(int monitor, std::uint8_t id, const AdapterFlags& f = {}) {
  AdapterEntry a;
  a.monitorIndex = monitor;
  a.description = "Adapter " + std::to_string(id);
  a.deviceIdentifier.fill(id);
  a.hardwareAvailable = f.hwAvailable;
  a.hardwareUsable = f.hwUsable;
  a.hardwareDisabled = f.hwDisabled;
  a.softwareAvailable = f.swAvailable;
  a.softwareUsable = f.swUsable;
  a.leaveBlack = f.leaveBlack;
  // Device 0 is there to catch a mode list taken from the wrong device; device 1 is the chosen one.
  DeviceEntry hal;
  hal.modes = {{320, 200, D3DFMT_R5G6B5, 0, D3DFMT_D16}};
  DeviceEntry sw;
  sw.deviceType = D3DDEVTYPE_SW;
  sw.modes = {{640, 480, D3DFMT_X8R8G8B8, 0, D3DFMT_D16},
              {640, 480, D3DFMT_R5G6B5, 0, D3DFMT_D16},
              {800, 600, D3DFMT_A8R8G8B8, 0, D3DFMT_D16},
              {1024, 768, D3DFMT_R8G8B8, 0, D3DFMT_D16},
              {1024, 768, D3DFMT_X1R5G5B5, 0, D3DFMT_D16}};
  a.devices = {hal, sw};
  a.chosenDevice = 1;
  return a;
}

inline MonitorEntry FakeMonitor(int adapter, const std::string& adapterName) {
  MonitorEntry m;
  m.adapterName = adapterName;
  m.monitorName = "Monitor of " + adapterName;
  m.hasMonitor = true;
  m.adapterIndex = adapter;
  return m;
}

// Monitors 0 and 1 on adapters 0 and 1, and monitor 2 without an adapter.
inline DeviceList ThreeMonitorsTwoAdapters(const AdapterFlags& first = {}, const AdapterFlags& second = {}) {
  DeviceList list;
  list.monitors = {FakeMonitor(0, "First Card"), FakeMonitor(1, "Second Card"), FakeMonitor(-1, "Cardless")};
  list.adapters = {FakeAdapter(0, 0xA1, first), FakeAdapter(1, 0xB2, second)};
  return list;
}
