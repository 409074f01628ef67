/*
 * Turns a description of the displays and graphics adapters into a list of usable devices and
 * modes, then picks from it the parameters for creating a device. The result of EnumerateMonitors
 * must stand in `list.monitors` before BuildDeviceList links adapters to monitors; BestAdapter,
 * ChooseWindowedDevice and CreateFullscreenDevice then work on the finished list. An adapter has
 * the same index in `system.adapters` and `list.adapters`, and ChooseWindowedDevice relies on
 * this. The application's accept callback can refuse a format, and a full-screen mode that fails
 * at creation gives way to a lower one.
 */
#include "host/device_list.h"

#include <algorithm>

namespace {

bool Contains(const std::vector<D3DFORMAT>& formats, D3DFORMAT f) {
  return std::find(formats.begin(), formats.end(), f) != formats.end();
}

bool Is16Bit(D3DFORMAT f) {
  return f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5 || f == D3DFMT_A4R4G4B4 ||
         f == D3DFMT_X4R4G4B4;
}

// Widening the width before the multiplication makes the product 64-bit, so large sizes do not
// wrap.
std::uint64_t Pixels(const ModeEntry& m) { return std::uint64_t{m.width} * m.height; }

const char* TypeName(D3DDEVTYPE type) {
  switch (type) {
    case D3DDEVTYPE_HAL: return "HAL";
    case D3DDEVTYPE_SW: return "SW";
    case D3DDEVTYPE_REF: return "REF";
  }
  return "?";
}

// The vertex processing the application accepts for `format`, 0 when it accepts none. The strongest
// kind the capabilities allow is tried first; software processing is the last resort.
DWORD ChooseBehaviour(const D3DCAPS9& caps, D3DFORMAT format, const AcceptDeviceFn& accept) {
  auto ok = [&](DWORD flags) { return !FAILED(accept(caps, flags, format)); };
  if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
    // The pure device is offered only together with hardware vertex processing; a refusal falls
    // through to plain hardware, mixed and software processing in turn.
    if ((caps.DevCaps & D3DDEVCAPS_PUREDEVICE) && ok(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE)) {
      return D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    }
    if (ok(D3DCREATE_HARDWARE_VERTEXPROCESSING)) return D3DCREATE_HARDWARE_VERTEXPROCESSING;
    if (ok(D3DCREATE_MIXED_VERTEXPROCESSING)) return D3DCREATE_MIXED_VERTEXPROCESSING;
  }
  if (ok(D3DCREATE_SOFTWARE_VERTEXPROCESSING)) return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  // Zero can stand for refusal because each of the vertex processing flags is non-zero.
  return 0;
}

// Behaviour flags plus depth format for one format, or false when the format is not accepted.
bool AcceptFormat(const DeviceTypeDesc& device, D3DFORMAT format, const DevicePreferences& prefs,
                  const AcceptDeviceFn& accept, DWORD& behaviour, D3DFORMAT& depth) {
  behaviour = ChooseBehaviour(device.caps, format, accept);
  if (behaviour == 0) return false;
  // Added after the application was asked, so the accept callback does not see this flag.
  if (prefs.multithreadedDevice) behaviour |= D3DCREATE_MULTITHREADED;
  depth = D3DFMT_UNKNOWN;
  if (prefs.useDepthBuffer) {
    depth = FindDepthFormat(device, prefs);
    // A format without a fitting depth buffer is rejected as a whole, even though the application
    // accepted it.
    if (depth == D3DFMT_UNKNOWN) return false;
  }
  return true;
}

// The device entry a unit uses: a HAL device unless the user disabled hardware rendering, else the
// last software device, else a reference device where allowed. Windowed units need canWindowed.
DeviceEntry* ChooseDevice(AdapterEntry& adapter, const DevicePreferences& prefs, bool windowed) {
  DeviceEntry* chosen = nullptr;
  for (std::size_t i = 0; i < adapter.devices.size(); ++i) {
    DeviceEntry& d = adapter.devices[i];
    if (windowed && !d.canWindowed) continue;
    // A reference device does not displace a software device already chosen. With HAL, SW and REF
    // present and hardware disabled, HAL is passed over, SW is taken and REF is refused; with just
    // HAL and REF, REF is taken if the preferences allow it.
    const bool take = (d.deviceType == D3DDEVTYPE_HAL && !adapter.hardwareDisabled) || d.deviceType == D3DDEVTYPE_SW ||
                      (d.deviceType == D3DDEVTYPE_REF && prefs.allowReferenceDevice &&
                       (chosen == nullptr || chosen->deviceType != D3DDEVTYPE_SW));
    if (!take) continue;
    chosen = &d;
    // The choice is also recorded in the adapter; when nothing qualifies, the earlier value stays.
    adapter.chosenDevice = i;
    if (d.deviceType == D3DDEVTYPE_HAL) break;
  }
  return chosen;
}

// This order becomes the order of `adapter.devices`, so ChooseDevice meets HAL first and can stop
// there, and meets SW before REF.
std::vector<D3DDEVTYPE> DeviceTypeOrder(const DevicePreferences& prefs) {
  std::vector<D3DDEVTYPE> order = {D3DDEVTYPE_HAL, D3DDEVTYPE_SW};
  if (prefs.allowReferenceDevice) order.push_back(D3DDEVTYPE_REF);
  return order;
}

}  // namespace

// False does not mean 16-bit: D3DFMT_R8G8B8, for one, is neither here nor in Is16Bit.
bool Is32Bit(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8; }

std::vector<MonitorEntry> EnumerateMonitors(const DisplaySystem& system) {
  std::vector<MonitorEntry> monitors;
  for (const DisplayDesc& display : system.displays) {
    // Mirroring displays are skipped before the limit is checked, so they use up no monitor entry.
    // BuildDeviceList repeats this skipping to find the same indices.
    if (display.mirroring) continue;
    if (monitors.size() == kMaxMonitors) break;
    MonitorEntry m;
    m.adapterName = display.adapterName;
    m.monitorName = display.monitorName;
    m.hasMonitor = display.attached;
    // A detached display still gets an entry, which keeps later indices in step, but its rectangle
    // stays at the default.
    if (display.attached) m.screenRect = display.screenRect;
    monitors.push_back(m);
  }
  return monitors;
}

// Returns the first format in table order that meets both minimums and that the device offers, or
// D3DFMT_UNKNOWN. For at least 16 depth and 4 stencil bits, D16 and D24X8 fail for lack of stencil
// and D15S1 for depth, so D24S8 is tried before D24X4S4.
D3DFORMAT FindDepthFormat(const DeviceTypeDesc& device, const DevicePreferences& prefs) {
  struct Candidate {
    D3DFORMAT format;
    int depthBits, stencilBits;
  };
  static constexpr Candidate kCandidates[] = {
      {D3DFMT_D16, 16, 0},   {D3DFMT_D15S1, 15, 1},   {D3DFMT_D24X8, 24, 0},
      {D3DFMT_D24S8, 24, 8}, {D3DFMT_D24X4S4, 24, 4}, {D3DFMT_D32, 32, 0},
  };
  for (const Candidate& c : kCandidates) {
    const bool wanted = prefs.minDepthBits <= c.depthBits &&
                        (c.stencilBits == 0 ? prefs.minStencilBits == 0 : prefs.minStencilBits <= c.stencilBits);
    if (wanted && Contains(device.depthFormats, c.format)) return c.format;
  }
  return D3DFMT_UNKNOWN;
}

// Rebuilds the adapters from scratch but takes the monitors as they are, writing only their
// `adapterIndex`. Each adapter passes through three stages: linking it to a monitor, collecting
// its display modes, and testing each device type against them.
void BuildDeviceList(const DisplaySystem& system, const DevicePreferences& prefs, const AcceptDeviceFn& accept,
                     DeviceList& list) {
  list.adapters.clear();
  // Which monitor entry each display became (mirroring drivers have none).
  std::vector<int> monitorOfDisplay(system.displays.size(), -1);
  for (std::size_t d = 0, m = 0; d < system.displays.size() && m < list.monitors.size(); ++d) {
    // Displays A, mirror, B give 0, -1, 1: the monitor counter advances on real displays only.
    if (!system.displays[d].mirroring) monitorOfDisplay[d] = static_cast<int>(m++);
  }

  for (std::size_t a = 0; a < system.adapters.size() && a < kMaxAdapters; ++a) {
    const AdapterDesc& desc = system.adapters[a];
    AdapterEntry adapter;
    adapter.description = desc.description;
    adapter.deviceIdentifier = desc.deviceIdentifier;
    adapter.desktopMode = desc.desktopMode;
    if (desc.display >= 0 && static_cast<std::size_t>(desc.display) < monitorOfDisplay.size()) {
      const int m = monitorOfDisplay[static_cast<std::size_t>(desc.display)];
      if (m >= 0 && list.monitors[static_cast<std::size_t>(m)].hasMonitor) {
        adapter.monitorIndex = m;
        // If several adapters name the same display, the last one keeps the link.
        list.monitors[static_cast<std::size_t>(m)].adapterIndex = static_cast<int>(a);
      }
    }

    // Display modes in X8R8G8B8 of at least 640 x 400, without duplicates (refresh rates ignored).
    std::vector<D3DDISPLAYMODE> modes;
    // The desktop format is tested even if no mode below uses it, because `canWindowed` depends on
    // it.
    std::vector<D3DFORMAT> formats = {desc.desktopMode.Format};
    for (const D3DDISPLAYMODE& mode : desc.modes) {
      if (mode.Format != D3DFMT_X8R8G8B8 || mode.Width < 640 || mode.Height < 400) continue;
      const bool seen = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) {
        return m.Width == mode.Width && m.Height == mode.Height && m.Format == mode.Format;
      });
      if (seen || modes.size() == kMaxCollectedModes) continue;
      modes.push_back({mode.Width, mode.Height, 0, mode.Format});
      if (!Contains(formats, mode.Format) && formats.size() < kMaxFormats) formats.push_back(mode.Format);
    }
    std::sort(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& x, const D3DDISPLAYMODE& y) {
      if (x.Width != y.Width) return x.Width < y.Width;
      if (x.Height != y.Height) return x.Height < y.Height;
      return x.Format > y.Format;
    });

    for (D3DDEVTYPE type : DeviceTypeOrder(prefs)) {
      const DeviceTypeDesc* deviceDesc = FindDeviceType(desc, type);
      if (deviceDesc == nullptr) continue;
      DeviceEntry device;
      device.deviceType = type;
      device.caps = deviceDesc->caps;
      device.typeName = TypeName(type);

      struct Accepted {
        D3DFORMAT format;
        DWORD behaviour;
        D3DFORMAT depth;
      };
      std::vector<Accepted> accepted;
      for (D3DFORMAT format : formats) {
        if (!Contains(deviceDesc->fullscreenFormats, format)) continue;
        // "Available" means that the device type supports a format at all; "usable", set further
        // down, also needs the application's consent and at least one mode.
        if (type == D3DDEVTYPE_HAL) adapter.hardwareAvailable = true;
        if (type == D3DDEVTYPE_SW) adapter.softwareAvailable = true;
        DWORD behaviour = 0;
        D3DFORMAT depth = D3DFMT_UNKNOWN;
        if (AcceptFormat(*deviceDesc, format, prefs, accept, behaviour, depth)) {
          accepted.push_back({format, behaviour, depth});
        }
      }
      // Modes stay in the sorted order, by width and then height, and each carries the behaviour
      // flags and depth format accepted for its format.
      for (const D3DDISPLAYMODE& mode : modes) {
        for (const Accepted& f : accepted) {
          if (f.format == mode.Format && device.modes.size() < kMaxDeviceModes) {
            device.modes.push_back({mode.Width, mode.Height, mode.Format, f.behaviour, f.depth});
          }
        }
      }
      // On an R5G6B5 desktop, a device accepted only for X8R8G8B8 gets full-screen modes but
      // cannot be used in a window.
      device.canWindowed = std::any_of(accepted.begin(), accepted.end(),
                                       [&](const Accepted& f) { return f.format == desc.desktopMode.Format; });
      // Dropping devices without modes guarantees that each entry in `adapter.devices` has at
      // least one, which the full-screen choice needs.
      if (device.modes.empty()) continue;
      if (type == D3DDEVTYPE_SW) adapter.softwareUsable = true;
      if (type == D3DDEVTYPE_HAL) adapter.hardwareUsable = true;
      adapter.devices.push_back(std::move(device));
    }
    // Adapters without a device are kept too, so that the indices continue to match
    // `system.adapters`.
    list.adapters.push_back(std::move(adapter));
  }
}

// An adapter whose only device is a reference device does not count as usable.
bool AnyUsableDevice(const DeviceList& list) {
  return std::any_of(list.adapters.begin(), list.adapters.end(),
                     [](const AdapterEntry& a) { return a.hardwareUsable || a.softwareUsable; });
}

// The first monitor with usable hardware wins at once. Failing that, the last one with usable
// software is taken, so of two software-only monitors the second is used; -1 means neither kind
// was found.
int BestAdapter(const DeviceList& list) {
  int software = -1;
  for (const MonitorEntry& monitor : list.monitors) {
    if (monitor.adapterIndex < 0) continue;
    const AdapterEntry& adapter = list.adapters[static_cast<std::size_t>(monitor.adapterIndex)];
    if (adapter.hardwareUsable) return monitor.adapterIndex;
    if (adapter.softwareUsable) software = monitor.adapterIndex;
  }
  return software;
}

// Picks a device that can run in a window, then the first back buffer format that both the device
// and the application accept. `request` is written only on success. ErrNoSuitableDevice means a
// bad index or no device, E_FAIL that a device was found but no format suited it.
HRESULT ChooseWindowedDevice(const DisplaySystem& system, const DevicePreferences& prefs,
                             const AcceptDeviceFn& accept, DeviceList& list, int adapterIndex,
                             DeviceRequest& request) {
  if (adapterIndex < 0 || static_cast<std::size_t>(adapterIndex) >= list.adapters.size()) return ErrNoSuitableDevice;
  AdapterEntry& adapter = list.adapters[static_cast<std::size_t>(adapterIndex)];
  const DeviceEntry* chosen = ChooseDevice(adapter, prefs, true);
  if (chosen == nullptr) return ErrNoSuitableDevice;

  const DeviceTypeDesc* desc = FindDeviceType(system.adapters[static_cast<std::size_t>(adapterIndex)], chosen->deviceType);
  // The desktop's own format is tried first; the fixed ones after it are fallbacks and may repeat
  // it.
  const D3DFORMAT candidates[] = {adapter.desktopMode.Format, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A1R5G5B5,
                                  D3DFMT_R5G6B5};
  for (D3DFORMAT format : candidates) {
    if (desc == nullptr || !Contains(desc->windowedFormats, format)) continue;
    DWORD behaviour = 0;
    D3DFORMAT depth = D3DFMT_UNKNOWN;
    if (!AcceptFormat(*desc, format, prefs, accept, behaviour, depth)) continue;
    request.adapter = adapterIndex;
    request.deviceType = chosen->deviceType;
    request.behaviourFlags = behaviour;
    D3DPRESENT_PARAMETERS& pp = request.presentParameters;
    // Width and height stay 0, which in Direct3D 9 means the client area of the window. The copy
    // swap effect used here permits just one back buffer.
    pp = {};
    pp.BackBufferFormat = format;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = true;
    pp.EnableAutoDepthStencil = prefs.useDepthBuffer;
    pp.AutoDepthStencilFormat = depth;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    return S_OK;
  }
  return E_FAIL;
}

namespace {

// Tries the user's mode first, then a rule that depends on the device type, and at last the
// largest mode. With at least one mode in the list, it therefore finds one.
std::uint16_t ChooseMode(const AdapterEntry& adapter, const DeviceEntry& device) {
  const std::vector<ModeEntry>& modes = device.modes;
  const auto index = [](std::size_t i) { return static_cast<std::uint16_t>(i); };
  // A width of 0 means that no mode was set. A stored mode must match in size and format,
  // otherwise the automatic choice takes over.
  if (adapter.userWidth != 0) {
    for (std::size_t i = 0; i < modes.size(); ++i) {
      if (modes[i].width == adapter.userWidth && modes[i].height == adapter.userHeight &&
          modes[i].format == adapter.userFormat) {
        return index(i);
      }
    }
  }
  std::uint16_t pick = kNoMode;
  if (device.deviceType == D3DDEVTYPE_SW) {
    // The smallest height above 400; among equal heights a 16-bit mode keeps its place. The frame is
    // stretched over the whole screen, so modes of the desktop's shape come first: a 4:3 mode on a wide
    // screen would draw every picture out of proportion.
    const std::uint64_t deskW = adapter.desktopMode.Width, deskH = adapter.desktopMode.Height;
    const auto sameShape = [&](const ModeEntry& m) {
      const std::uint64_t a = m.width * deskH, b = m.height * deskW;  // equal within 1 %
      // Cross products avoid division. On a 1920 x 1080 desktop, 1366 x 768 gives 1475280 against
      // 1474560 and passes, while 1024 x 768 gives 1105920 against 1474560 and fails. An unknown
      // desktop size lets each mode pass.
      return deskW == 0 || deskH == 0 || (a > b ? a - b : b - a) * 100 <= std::max(a, b);
    };
    // The second pass drops the shape test and runs only if the first found nothing: with just 800
    // x 600 and 1024 x 768 on a wide desktop, it picks 800 x 600.
    for (const bool shaped : {true, false}) {
      for (std::size_t i = 0; i < modes.size(); ++i) {
        if (modes[i].height == 400 || (shaped && !sameShape(modes[i]))) continue;
        // Unless the current pick is 16-bit, a later mode of equal height replaces it; as modes
        // are sorted by width, that favours the wider one.
        if (pick == kNoMode || modes[i].height < modes[pick].height ||
            (modes[i].height == modes[pick].height && !Is16Bit(modes[pick].format))) {
          pick = index(i);
        }
      }
      if (pick != kNoMode) break;
    }
  } else {
    for (std::size_t i = 0; i < modes.size(); ++i) {
      if (modes[i].width != adapter.desktopMode.Width || modes[i].height != adapter.desktopMode.Height) continue;
      // The first mode of the desktop's size is held in reserve while the search goes on for a
      // 32-bit one.
      if (pick == kNoMode) pick = index(i);
      if (Is32Bit(modes[i].format)) {
        pick = index(i);
        break;
      }
    }
  }
  if (pick == kNoMode) {
    // The largest mode: most pixels, then most bits per pixel.
    for (std::size_t i = 0; i < modes.size(); ++i) {
      if (pick == kNoMode || Pixels(modes[i]) > Pixels(modes[pick]) ||
          (Pixels(modes[i]) == Pixels(modes[pick]) && Is32Bit(modes[i].format) && !Is32Bit(modes[pick].format))) {
        pick = index(i);
      }
    }
  }
  return pick;
}

}  // namespace

// Tries to create the device in the chosen mode and steps down one mode after each failure. When
// no lower mode is left, the last error is returned and `request` still describes the last
// attempt.
HRESULT CreateFullscreenDevice(DeviceList& list, const DevicePreferences& prefs, int adapterIndex,
                               const CreateDeviceFn& create, DeviceRequest& request,
                               const std::function<void(int)>& saveUserMode) {
  if (adapterIndex < 0 || static_cast<std::size_t>(adapterIndex) >= list.adapters.size()) return E_FAIL;
  AdapterEntry& adapter = list.adapters[static_cast<std::size_t>(adapterIndex)];
  if (adapter.devices.empty()) return E_FAIL;

  DeviceEntry* chosen = ChooseDevice(adapter, prefs, false);
  if (chosen == nullptr) return ErrNoSuitableDevice;

  chosen->chosenMode = ChooseMode(adapter, *chosen);
  bool fellBack = false;
  for (;;) {
    // The index is in range because BuildDeviceList keeps no device without modes and ChooseMode
    // picks from any list that has some.
    const ModeEntry& mode = chosen->modes[chosen->chosenMode];
    request.adapter = adapterIndex;
    request.deviceType = chosen->deviceType;
    request.behaviourFlags = mode.behaviourFlags;
    D3DPRESENT_PARAMETERS& pp = request.presentParameters;
    pp = {};
    pp.BackBufferWidth = mode.width;
    pp.BackBufferHeight = mode.height;
    pp.BackBufferFormat = mode.format;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = false;
    pp.EnableAutoDepthStencil = prefs.useDepthBuffer;
    pp.AutoDepthStencilFormat = mode.depthFormat;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;

    const HRESULT hr = create(request);
    if (!FAILED(hr)) {
      // A mode reached by stepping down replaces the user's mode, so the next ChooseMode starts
      // with the one that worked. A first-time success leaves the setting alone.
      if (fellBack) {
        adapter.userWidth = mode.width;
        adapter.userHeight = mode.height;
        adapter.userFormat = mode.format;
        if (saveUserMode) saveUserMode(adapterIndex);
      }
      return hr;
    }
    fellBack = true;
    // The loop ends because each step either keeps the size and leaves 32-bit colour, or strictly
    // reduces the number of pixels.
    if (!NextLowerMode(*chosen)) return hr;
  }
}

// Moves `chosenMode` to the next mode to try, or returns false and leaves it unchanged. Colour
// depth is given up before size: 1024 x 768 in 32 bits goes first to a mode of that size in
// another depth, if there is one.
bool NextLowerMode(DeviceEntry& device) {
  if (device.chosenMode >= device.modes.size()) return false;
  const ModeEntry current = device.modes[device.chosenMode];
  const bool current32 = Is32Bit(current.format);
  if (current32) {
    for (std::size_t i = 0; i < device.modes.size(); ++i) {
      const ModeEntry& m = device.modes[i];
      if (i != device.chosenMode && m.width == current.width && m.height == current.height && !Is32Bit(m.format)) {
        device.chosenMode = static_cast<std::uint16_t>(i);
        return true;
      }
    }
  }
  std::size_t best = device.modes.size();
  for (std::size_t i = 0; i < device.modes.size(); ++i) {
    const ModeEntry& m = device.modes[i];
    // Demanding strictly fewer pixels rules out a return to a mode that has already failed.
    if (i == device.chosenMode || Pixels(m) >= Pixels(current)) continue;
    if (best == device.modes.size()) {
      best = i;
      continue;
    }
    const ModeEntry& b = device.modes[best];
    if (Is32Bit(b.format) && Pixels(m) < Pixels(b)) continue;
    // More pixels win, so from 1024 x 768 the choice is 800 x 600 rather than 640 x 480. A 32-bit
    // mode later in the list also replaces a pick of lower depth, even if it is smaller.
    if (Pixels(m) > Pixels(b) || (!Is32Bit(b.format) && Is32Bit(m.format))) best = i;
  }
  if (best == device.modes.size()) return false;
  device.chosenMode = static_cast<std::uint16_t>(best);
  return true;
}

// Builds texts such as "HAL (pure hw vp): " plus the adapter's description, or "REF (simulated hw
// vp)" without one.
std::string DescribeDevice(D3DDEVTYPE type, DWORD flags, const std::string& adapterDescription) {
  std::string text = TypeName(type);
  const bool hal = type == D3DDEVTYPE_HAL;
  const std::string simulated = hal ? "" : "simulated ";
  // The pure case must come first, since its flags also satisfy the plain hardware test below.
  if ((flags & D3DCREATE_HARDWARE_VERTEXPROCESSING) && (flags & D3DCREATE_PUREDEVICE)) {
    text += " (" + simulated + "pure hw vp)";
  } else if (flags & D3DCREATE_HARDWARE_VERTEXPROCESSING) {
    text += " (" + simulated + "hw vp)";
  } else if (flags & D3DCREATE_MIXED_VERTEXPROCESSING) {
    text += " (" + simulated + "mixed vp)";
  } else if (flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
    text += " (sw vp)";
  }
  if (hal) text += ": " + adapterDescription.substr(0, 299);
  // At most 90 characters, cut at a character boundary of the UTF-8 text.
  if (text.size() > 90) {
    // If a two-byte character fills bytes 89 and 90, byte 90 is a continuation byte, so the cut
    // moves back to 89 and the whole character goes.
    std::size_t cut = 90;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  return text;
}
