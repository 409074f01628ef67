// Monitors, adapters, device types and display modes, and the choice of a device and mode per monitor.
//
// The lists are built once at start from the platform's description of the machine (DisplaySystem):
// per adapter the display modes of at least 640 × 400 in X8R8G8B8, sorted, and per device type (HAL,
// then SW) the modes whose format the application accepts, each with its vertex-processing behaviour
// and depth format. A full-screen unit then takes the user's mode if the adapter still offers it, else
// an automatic one, and steps down to lower modes while device creation fails.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/display_system.h"
#include "host/error_codes.h"

inline constexpr std::size_t kMaxMonitors = 9;
inline constexpr std::size_t kMaxAdapters = 9;
inline constexpr std::size_t kMaxCollectedModes = 100;
inline constexpr std::size_t kMaxDeviceModes = 150;
inline constexpr std::size_t kMaxFormats = 20;
inline constexpr std::uint16_t kNoMode = 0xFFFF;

struct MonitorEntry {
  std::string adapterName;
  std::string monitorName;
  bool hasMonitor = false;  // attached to the desktop
  ScreenRect screenRect;
  int adapterIndex = -1;
};

struct ModeEntry {
  UINT width = 0;
  UINT height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  DWORD behaviourFlags = 0;
  D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
};

struct DeviceEntry {
  D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
  D3DCAPS9 caps;
  std::string typeName;
  bool canWindowed = false;
  std::vector<ModeEntry> modes;
  std::uint16_t chosenMode = kNoMode;
};

struct AdapterEntry {
  int monitorIndex = -1;
  std::string description;
  AdapterId deviceIdentifier{};
  D3DDISPLAYMODE desktopMode;
  std::vector<DeviceEntry> devices;
  bool hardwareAvailable = false, hardwareUsable = false;
  bool softwareAvailable = false, softwareUsable = false;
  UINT userWidth = 0, userHeight = 0;
  D3DFORMAT userFormat = D3DFMT_UNKNOWN;
  bool leaveBlack = false;
  bool hardwareDisabled = false;
  std::size_t chosenDevice = 0;
};

struct DevicePreferences {
  bool allowReferenceDevice = false;
  bool useDepthBuffer = false;
  bool multithreadedDevice = false;
  bool oneScreenOnly = false;
  int minDepthBits = 16;
  int minStencilBits = 0;
};

// The application's test of a device: capabilities, behaviour flags, back-buffer format.
using AcceptDeviceFn = std::function<HRESULT(const D3DCAPS9&, DWORD, D3DFORMAT)>;

struct DeviceList {
  std::vector<MonitorEntry> monitors;
  std::vector<AdapterEntry> adapters;
};

// Monitors in display order, without mirroring drivers, at most nine.
std::vector<MonitorEntry> EnumerateMonitors(const DisplaySystem& system);

// Fills the adapter table and links adapters and monitors.
void BuildDeviceList(const DisplaySystem& system, const DevicePreferences& prefs, const AcceptDeviceFn& accept,
                     DeviceList& list);

bool AnyUsableDevice(const DeviceList& list);

D3DFORMAT FindDepthFormat(const DeviceTypeDesc& device, const DevicePreferences& prefs);

// The adapter of the first monitor with a usable hardware device, else of the last with a usable
// software device, else -1.
int BestAdapter(const DeviceList& list);

// What a unit's device is created with.
struct DeviceRequest {
  int adapter = -1;
  D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
  DWORD behaviourFlags = 0;
  D3DPRESENT_PARAMETERS presentParameters;
};

// Creates the device; a negative result is a failure. Given by the host, injected by tests.
using CreateDeviceFn = std::function<HRESULT(const DeviceRequest&)>;

// The request of a windowed device on `adapter` (Preview, Test), or the failure code.
HRESULT ChooseWindowedDevice(const DisplaySystem& system, const DevicePreferences& prefs,
                             const AcceptDeviceFn& accept, DeviceList& list, int adapter, DeviceRequest& request);

// Chooses a full-screen device and mode on `adapter` and creates it, stepping down through lower modes
// while creation fails. After a success that needed a step down, the working mode becomes the user's
// mode and `saveUserMode` (if given) stores it.
HRESULT CreateFullscreenDevice(DeviceList& list, const DevicePreferences& prefs, int adapter,
                               const CreateDeviceFn& create, DeviceRequest& request,
                               const std::function<void(int adapter)>& saveUserMode);

// Moves a device's chosen mode to the next lower one: the same size at 16 bits first, else the
// largest smaller mode. False when there is none.
bool NextLowerMode(DeviceEntry& device);

// "HAL (pure hw vp): <adapter>" and the like, at most 90 characters.
std::string DescribeDevice(D3DDEVTYPE type, DWORD behaviourFlags, const std::string& adapterDescription);

bool Is32Bit(D3DFORMAT format);
