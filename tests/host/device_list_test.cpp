/*
 * Builds adapters, displays and modes by hand and checks which device, mode and creation flags the
 * host's device list picks from them, with no real graphics hardware. Machine describes the
 * hardware and Build turns it into a DeviceList through an accept callback; OneDevice skips that
 * step and fills a list directly for the mode-choice cases. The create callbacks take the place of
 * device creation, so a test decides which requests succeed and can see the order in which they
 * are tried. Choosing a device changes the list it is given, so tests build a new list wherever
 * earlier results would interfere.
 */
#include <gtest/gtest.h>

#include "host/device_list.h"

namespace {

// D3DDISPLAYMODE keeps the refresh rate before the format; the parameters are swapped here so that
// callers can give a format and leave the rate at 60.
D3DDISPLAYMODE Mode(UINT w, UINT h, D3DFORMAT f = D3DFMT_X8R8G8B8, UINT hz = 60) { return {w, h, hz, f}; }

// Has both hardware transform and pure device capabilities, the strongest vertex processing
// choice. D24S8 stands before D16 so that a test can tell a preference for D16 from taking the
// first format listed.
DeviceTypeDesc Hal() {
  DeviceTypeDesc d;
  d.type = D3DDEVTYPE_HAL;
  d.caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
  d.fullscreenFormats = {D3DFMT_X8R8G8B8};
  d.windowedFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
  d.depthFormats = {D3DFMT_D24S8, D3DFMT_D16};
  return d;
}

DeviceTypeDesc Sw() {
  DeviceTypeDesc d = Hal();
  d.type = D3DDEVTYPE_SW;
  // Without capability bits, an accept callback can tell this device from Hal() by its caps alone.
  d.caps.DevCaps = 0;
  return d;
}

// One display per adapter, side by side, 1920 x 1080 desktops.
DisplaySystem Machine(int monitors, std::vector<DeviceTypeDesc> types = {Hal()}) {
  DisplaySystem system;
  for (int i = 0; i < monitors; ++i) {
    DisplayDesc display;
    display.adapterName = "Adapter " + std::to_string(i);
    display.monitorName = "Monitor " + std::to_string(i);
    // The right edge is exclusive: display 1 spans 1920 to 3840.
    display.screenRect = {1920 * i, 0, 1920 * (i + 1), 1080};
    system.displays.push_back(display);
    AdapterDesc adapter;
    adapter.description = "GPU " + std::to_string(i);
    adapter.deviceIdentifier[0] = static_cast<std::uint8_t>(i + 1);
    adapter.desktopMode = Mode(1920, 1080, D3DFMT_X8R8G8B8, 0);
    adapter.display = i;
    // Modes chosen to hit each filter: 1920 x 1080 appears at two rates, 320 x 200 and 800 x 399
    // are too small (the latter by one line), 1024 x 768 is in a format Hal() does not offer in
    // full screen, and 640 x 400 is exactly the smallest size kept. They are out of order so that
    // sorting shows.
    adapter.modes = {Mode(1920, 1080), Mode(1920, 1080, D3DFMT_X8R8G8B8, 75), Mode(640, 480), Mode(320, 200),
                     Mode(800, 399), Mode(1280, 720), Mode(1024, 768, D3DFMT_R5G6B5), Mode(640, 400)};
    adapter.deviceTypes = types;
    system.adapters.push_back(adapter);
  }
  return system;
}

HRESULT AcceptAll(const D3DCAPS9&, DWORD, D3DFORMAT) { return S_OK; }

DeviceList Build(const DisplaySystem& system, const DevicePreferences& prefs = {}, const AcceptDeviceFn& accept = AcceptAll) {
  DeviceList list;
  // The monitors go in before BuildDeviceList gets the list, so the links between monitors and
  // adapters can be checked in both directions.
  list.monitors = EnumerateMonitors(system);
  BuildDeviceList(system, prefs, accept, list);
  return list;
}

TEST(DeviceList, CollectsSortedModesAndLinksMonitors) {
  DisplaySystem system = Machine(2);
  DisplayDesc mirror;
  mirror.mirroring = true;
  system.displays.insert(system.displays.begin() + 1, mirror);  // a mirroring driver between the two
  // The inserted mirror moves the second real display from index 1 to 2, so its adapter must
  // follow. The mirror is left out of the monitors, so the same display is monitor 1 below:
  // display and monitor indices are not interchangeable.
  system.adapters[1].display = 2;
  DevicePreferences prefs;
  prefs.useDepthBuffer = true;
  const DeviceList list = Build(system, prefs);

  ASSERT_EQ(list.monitors.size(), 2u);
  EXPECT_EQ(list.monitors[1].monitorName, "Monitor 1");
  EXPECT_EQ(list.monitors[1].adapterIndex, 1);
  ASSERT_EQ(list.adapters.size(), 2u);
  EXPECT_EQ(list.adapters[1].monitorIndex, 1);

  const AdapterEntry& a = list.adapters[0];
  EXPECT_TRUE(a.hardwareAvailable && a.hardwareUsable);
  EXPECT_FALSE(a.softwareAvailable || a.softwareUsable);
  ASSERT_EQ(a.devices.size(), 1u);
  const DeviceEntry& hal = a.devices[0];
  EXPECT_EQ(hal.typeName, "HAL");
  EXPECT_TRUE(hal.canWindowed);
  // X8R8G8B8 only, at least 640 x 400, refresh rates merged, sorted by width then height.
  std::vector<std::pair<UINT, UINT>> sizes;
  for (const ModeEntry& m : hal.modes) sizes.push_back({m.width, m.height});
  EXPECT_EQ(sizes, (std::vector<std::pair<UINT, UINT>>{{640, 400}, {640, 480}, {1280, 720}, {1920, 1080}}));
  EXPECT_EQ(hal.modes[0].behaviourFlags, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
  // D16 is taken although the device lists D24S8 first.
  EXPECT_EQ(hal.modes[0].depthFormat, D3DFMT_D16);
  // Building the list only collects modes; none is chosen until a device is asked for.
  EXPECT_EQ(hal.chosenMode, kNoMode);
}

TEST(DeviceList, TheApplicationsTestDecidesWhatIsUsable) {
  // Accepts nothing but software vertex processing: hardware processing is tried first, then this.
  auto swOnly = [](const D3DCAPS9&, DWORD flags, D3DFORMAT) {
    // An exact comparison, so any request with hardware, mixed or pure device flags fails.
    return flags == D3DCREATE_SOFTWARE_VERTEXPROCESSING ? S_OK : E_FAIL;
  };
  DeviceList list = Build(Machine(1), {}, swOnly);
  EXPECT_EQ(list.adapters[0].devices[0].modes[0].behaviourFlags, DWORD{D3DCREATE_SOFTWARE_VERTEXPROCESSING});

  // A device that lacks what the application demands, and no software rasteriser: nothing to use.
  auto none = [](const D3DCAPS9&, DWORD, D3DFORMAT) { return E_FAIL; };
  list = Build(Machine(1), {}, none);
  // Available means that the adapter has such a device; usable means that the device also passed
  // the accept test.
  EXPECT_TRUE(list.adapters[0].hardwareAvailable);
  EXPECT_FALSE(list.adapters[0].hardwareUsable);
  EXPECT_FALSE(AnyUsableDevice(list));
  EXPECT_EQ(BestAdapter(list), -1);

  // With a software device the same machine is usable, through it alone.
  auto halOnlyRejected = [](const D3DCAPS9& caps, DWORD, D3DFORMAT) {
    return caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT ? E_FAIL : S_OK;
  };
  list = Build(Machine(1, {Hal(), Sw()}), {}, halOnlyRejected);
  EXPECT_TRUE(AnyUsableDevice(list));
  EXPECT_TRUE(list.adapters[0].softwareUsable);
  // The SW device is at index 0, so the rejected HAL device left no entry ahead of it.
  EXPECT_EQ(list.adapters[0].devices[0].typeName, "SW");

  // A depth buffer is wanted but the device has none of the formats.
  DisplaySystem noDepth = Machine(1);
  noDepth.adapters[0].deviceTypes[0].depthFormats.clear();
  DevicePreferences depth;
  depth.useDepthBuffer = true;
  EXPECT_FALSE(AnyUsableDevice(Build(noDepth, depth)));
}

TEST(DeviceList, BestAdapterPrefersTheFirstHardwareDevice) {
  // Adapter 0 has software only, and adapters 1 and 2 have hardware: the answer 1 shows that
  // hardware beats a lower index and that the first hardware adapter wins. Among software adapters
  // alone the last one wins.
  DisplaySystem system = Machine(3, {Sw()});
  system.adapters[1].deviceTypes = {Hal()};
  system.adapters[2].deviceTypes = {Hal()};
  EXPECT_EQ(BestAdapter(Build(system)), 1);
  EXPECT_EQ(BestAdapter(Build(Machine(3, {Sw()}))), 2);  // the last software one
}

// A device entry with the given modes, for the mode-choice cases.
DeviceList OneDevice(D3DDEVTYPE type, std::vector<ModeEntry> modes, UINT desktopW = 1920, UINT desktopH = 1080) {
  DeviceList list;
  list.monitors.resize(1);
  list.monitors[0].hasMonitor = true;
  list.monitors[0].adapterIndex = 0;
  AdapterEntry adapter;
  adapter.monitorIndex = 0;
  adapter.desktopMode = Mode(desktopW, desktopH, D3DFMT_X8R8G8B8, 0);
  DeviceEntry device;
  device.deviceType = type;
  // The modes keep the order given, since no sorting is done here; cases can therefore put equal
  // sizes in either order.
  device.modes = std::move(modes);
  adapter.devices.push_back(device);
  (type == D3DDEVTYPE_HAL ? adapter.hardwareUsable : adapter.softwareUsable) = true;
  list.adapters.push_back(adapter);
  return list;
}

// Flags and depth format are the same for every mode, so only size and colour format can affect
// the choice.
ModeEntry M(UINT w, UINT h, D3DFORMAT f = D3DFMT_X8R8G8B8) { return {w, h, f, D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DFMT_D16}; }

TEST(DeviceList, FullScreenModeChoice) {
  struct Case {
    const char* name;
    D3DDEVTYPE type;
    std::vector<ModeEntry> modes;
    UINT userW, userH;
    D3DFORMAT userFormat;
    UINT wantW, wantH;
    D3DFORMAT wantFormat;
  };
  // A user size of 0 x 0 means no stored mode. In the area case 1600 x 900 (1,440,000 pixels)
  // beats 1280 x 1024 (1,310,720) and 1680 x 600 (1,008,000), so neither the tallest nor the
  // widest wins. In the last SW case 1280 x 720 matches the 16:9 desktop and beats the lower 640 x
  // 480; the other SW cases offer no 16:9 mode, so height decides.
  const std::vector<Case> cases = {
      {"HAL: the desktop size, 32-bit first", D3DDEVTYPE_HAL,
       {M(1280, 720), M(1920, 1080, D3DFMT_R5G6B5), M(1920, 1080), M(2560, 1440)}, 0, 0, D3DFMT_UNKNOWN, 1920, 1080,
       D3DFMT_X8R8G8B8},
      {"HAL: the user's mode", D3DDEVTYPE_HAL, {M(1280, 720), M(1920, 1080)}, 1280, 720, D3DFMT_X8R8G8B8, 1280, 720,
       D3DFMT_X8R8G8B8},
      {"HAL: a user mode no longer offered falls back", D3DDEVTYPE_HAL, {M(1280, 720), M(1920, 1080)}, 1600, 900,
       D3DFMT_X8R8G8B8, 1920, 1080, D3DFMT_X8R8G8B8},
      {"HAL: no desktop-sized mode takes the largest by area", D3DDEVTYPE_HAL,
       {M(1280, 1024), M(1600, 900), M(1680, 600)}, 0, 0, D3DFMT_UNKNOWN, 1600, 900, D3DFMT_X8R8G8B8},
      {"SW: the lowest height but never 400", D3DDEVTYPE_SW, {M(640, 400), M(640, 480), M(800, 600)}, 0, 0,
       D3DFMT_UNKNOWN, 640, 480, D3DFMT_X8R8G8B8},
      {"SW: 16-bit wins a tie", D3DDEVTYPE_SW, {M(640, 480, D3DFMT_R5G6B5), M(640, 480), M(800, 600)}, 0, 0,
       D3DFMT_UNKNOWN, 640, 480, D3DFMT_R5G6B5},
      {"SW: a later 16-bit mode replaces a 32-bit one", D3DDEVTYPE_SW, {M(640, 480), M(640, 480, D3DFMT_R5G6B5)}, 0,
       0, D3DFMT_UNKNOWN, 640, 480, D3DFMT_R5G6B5},
      {"SW: the lowest mode of the desktop's shape before a lower one out of proportion", D3DDEVTYPE_SW,
       {M(640, 480), M(800, 600), M(1280, 720), M(1920, 1080)}, 0, 0, D3DFMT_UNKNOWN, 1280, 720, D3DFMT_X8R8G8B8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new list for each case, because a successful creation stores its mode as the user's mode.
    DeviceList list = OneDevice(c.type, c.modes);
    list.adapters[0].userWidth = c.userW;
    list.adapters[0].userHeight = c.userH;
    list.adapters[0].userFormat = c.userFormat;
    DeviceRequest request;
    // The callback accepts the first request, so the request holds the first choice. A null save
    // callback is allowed.
    ASSERT_EQ(CreateFullscreenDevice(list, {}, 0, [](const DeviceRequest&) { return S_OK; }, request, nullptr), S_OK);
    EXPECT_EQ(request.presentParameters.BackBufferWidth, c.wantW);
    EXPECT_EQ(request.presentParameters.BackBufferHeight, c.wantH);
    EXPECT_EQ(request.presentParameters.BackBufferFormat, c.wantFormat);
    EXPECT_FALSE(request.presentParameters.Windowed);
    EXPECT_EQ(request.presentParameters.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(request.presentParameters.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
  }
}

TEST(DeviceList, FailingModesStepDownAndTheWorkingModeIsStored) {
  DeviceList list = OneDevice(D3DDEVTYPE_HAL, {M(1024, 768), M(1280, 1024), M(1920, 1080, D3DFMT_R5G6B5), M(1920, 1080)});
  std::vector<std::string> tried;
  auto create = [&](const DeviceRequest& r) {
    const auto& pp = r.presentParameters;
    tried.push_back(std::to_string(pp.BackBufferWidth) + "x" + std::to_string(pp.BackBufferHeight) +
                    (Is32Bit(pp.BackBufferFormat) ? "x32" : "x16"));
    // Fails both 1920-wide modes and accepts the first one at 1280 or below.
    return pp.BackBufferWidth > 1280 ? E_FAIL : S_OK;
  };
  int saved = -1;
  DeviceRequest request;
  EXPECT_EQ(CreateFullscreenDevice(list, {}, 0, create, request, [&](int a) { saved = a; }), S_OK);
  // The desktop size at 32 bits comes first, then the same size at 16 bits, then the largest
  // smaller mode. 1024 x 768 is not tried, because 1280 x 1024 works.
  EXPECT_EQ(tried, (std::vector<std::string>{"1920x1080x32", "1920x1080x16", "1280x1024x32"}));
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(list.adapters[0].userWidth, 1280u);
  EXPECT_EQ(list.adapters[0].userHeight, 1024u);
  EXPECT_EQ(list.adapters[0].userFormat, D3DFMT_X8R8G8B8);

  // Nothing works: the last failure comes back and nothing is stored.
  list = OneDevice(D3DDEVTYPE_HAL, {M(1024, 768), M(1920, 1080)});
  saved = -1;
  // A code other than E_FAIL shows that the callback's own failure is passed back. The cast is
  // needed because the value does not fit a positive HRESULT.
  const HRESULT lost = static_cast<HRESULT>(0x88760868u);
  EXPECT_EQ(CreateFullscreenDevice(list, {}, 0, [&](const DeviceRequest&) { return lost; }, request, [&](int a) { saved = a; }),
            lost);
  EXPECT_EQ(saved, -1);
  EXPECT_EQ(list.adapters[0].userWidth, 0u);

  // Hardware disabled and no software device: nothing suits.
  list = OneDevice(D3DDEVTYPE_HAL, {M(1920, 1080)});
  list.adapters[0].hardwareDisabled = true;
  EXPECT_EQ(CreateFullscreenDevice(list, {}, 0, create, request, nullptr), ErrNoSuitableDevice);
  // With one adapter, index 5 is out of range, which gives a different error from an adapter
  // without a suitable device.
  EXPECT_EQ(CreateFullscreenDevice(list, {}, 5, create, request, nullptr), E_FAIL);
}

TEST(DeviceList, NextLowerMode) {
  DeviceEntry device;
  // Deliberately unsorted, so the next mode must be found by size and format, not by stepping
  // through indices. Each call starts from the chosenMode left by the call before: 2, 3, 1, 0, 4,
  // then nothing lower.
  device.modes = {M(800, 600, D3DFMT_R5G6B5), M(800, 600), M(1024, 768), M(1024, 768, D3DFMT_R5G6B5), M(640, 480)};
  device.chosenMode = 2;  // 1024 x 768 x 32
  ASSERT_TRUE(NextLowerMode(device));
  EXPECT_EQ(device.chosenMode, 3);  // the same size at 16 bits
  ASSERT_TRUE(NextLowerMode(device));
  EXPECT_EQ(device.chosenMode, 1);  // the largest smaller mode, 32-bit preferred
  ASSERT_TRUE(NextLowerMode(device));
  EXPECT_EQ(device.chosenMode, 0);
  ASSERT_TRUE(NextLowerMode(device));
  EXPECT_EQ(device.chosenMode, 4);
  EXPECT_FALSE(NextLowerMode(device));
}

TEST(DeviceList, WindowedDevice) {
  const DisplaySystem system = Machine(1, {Hal(), Sw()});
  DevicePreferences prefs;
  prefs.useDepthBuffer = true;
  DeviceList list = Build(system, prefs);
  DeviceRequest request;
  ASSERT_EQ(ChooseWindowedDevice(system, prefs, AcceptAll, list, 0, request), S_OK);
  EXPECT_EQ(request.deviceType, D3DDEVTYPE_HAL);
  EXPECT_EQ(request.presentParameters.BackBufferFormat, D3DFMT_X8R8G8B8);  // the desktop format first
  EXPECT_TRUE(request.presentParameters.Windowed);
  EXPECT_EQ(request.presentParameters.SwapEffect, D3DSWAPEFFECT_COPY);
  EXPECT_EQ(request.presentParameters.AutoDepthStencilFormat, D3DFMT_D16);

  list.adapters[0].hardwareDisabled = true;
  ASSERT_EQ(ChooseWindowedDevice(system, prefs, AcceptAll, list, 0, request), S_OK);
  EXPECT_EQ(request.deviceType, D3DDEVTYPE_SW);
  // An index into the adapter's devices: the disabled HAL device keeps its place at 0, so SW is 1.
  EXPECT_EQ(list.adapters[0].chosenDevice, 1u);

  DisplaySystem halOnly = Machine(1);
  // A rebuilt list, since the one above still has the software device to fall back on.
  list = Build(halOnly);
  list.adapters[0].hardwareDisabled = true;
  EXPECT_EQ(ChooseWindowedDevice(halOnly, {}, AcceptAll, list, 0, request), ErrNoSuitableDevice);
}

TEST(DeviceList, DeviceTexts) {
  struct Case {
    D3DDEVTYPE type;
    DWORD flags;
    const char* text;
  };
  // Only HAL texts carry the adapter's description. Flags that do not concern vertex processing,
  // such as MULTITHREADED, leave no trace in the text.
  const Case cases[] = {
      {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, "HAL (pure hw vp): Mesa"},
      {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, "HAL (hw vp): Mesa"},
      {D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, "HAL (mixed vp): Mesa"},
      {D3DDEVTYPE_SW, D3DCREATE_HARDWARE_VERTEXPROCESSING, "SW (simulated hw vp)"},
      {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING, "REF (sw vp)"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeDevice(c.type, c.flags, "Mesa"), c.text);
  // A 200-character description is cut so that the whole text, prefix included, is 90 characters
  // long.
  EXPECT_EQ(DescribeDevice(D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, std::string(200, 'x')).size(), 90u);
}

}  // namespace
