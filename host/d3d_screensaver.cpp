/*
 * Runs the saver from start to end: finds the display, opens the windows, makes a device for each
 * monitor it draws on, and then loops over events and frames, or writes frames to PNG files
 * without any window. Initialize has to come before Execute, which picks the path by mode. Most
 * failures do not end the run; they set an error mode that is never left, in which the loop
 * releases the devices and moves a box with the message over the windows. windows_ goes by monitor
 * in a full-screen run, while units_ holds the devices that were made, each with its monitor's
 * index. SwitchToUnit must select a unit before its resources or drawing are touched.
 */
#include "host/d3d_screensaver.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "host/error_box.h"
#include "platform/clock/clock.h"
#include "platform/gfx/egl_context.h"
#include "platform/window/message_box.h"
#include "platform/window/saver_window.h"
#include "platform/window/sdl_displays.h"

// One slot of windows_; the window is null for a slot without a monitor, so test it before use.
// The painter is built on the window's context and is declared after it, which makes it go first
// on destruction.
struct CD3DScreensaver::MonitorWindow {
  std::unique_ptr<SaverWindow> window;
  std::unique_ptr<ErrorBoxPainter> painter;
  ErrorBox box;
};

namespace {

// The pause in each round of RunLoop, which holds a live run to about 33 frames a second at most
// (1000 / 30).
constexpr int kLoopSleepMs = 30;

// An empty first rectangle is dropped, not merged, so a union can be built up from an empty area.
// {0, 0, 1920, 1080} and {1920, 0, 3200, 1024} give {0, 0, 3200, 1080}.
ScreenRect Union(const ScreenRect& a, const ScreenRect& b) {
  if (a.Width() <= 0 || a.Height() <= 0) return b;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The one display a --render run draws to: a virtual monitor of the requested size.
DisplaySystem HeadlessSystem(int width, int height) {
  // Filling in a complete display and adapter lets Initialize and CreateUnits choose a device by
  // the same steps as on a real screen, with no case of their own for a missing one.
  DisplaySystem system;
  DisplayDesc display;
  display.adapterName = display.monitorName = "headless";
  display.screenRect = {0, 0, width, height};
  system.displays.push_back(display);
  AdapterDesc adapter;
  adapter.description = "OpenGL, headless";
  adapter.display = 0;
  adapter.desktopMode = {static_cast<UINT>(width), static_cast<UINT>(height), 0, D3DFMT_X8R8G8B8};
  // Listed modes must be at least 640 x 400; frames of any size are drawn by a windowed device.
  adapter.modes = {adapter.desktopMode, {640, 480, 0, D3DFMT_X8R8G8B8}};
  DeviceTypeDesc device;
  device.caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
  device.caps.TextureOpCaps = D3DTEXOPCAPS_BUMPENVMAP;
  device.fullscreenFormats = device.windowedFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
  device.depthFormats = {D3DFMT_D16};
  // The same OpenGL device as on a display, so it samples the same texture formats.
  device.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8,   D3DFMT_L8,   D3DFMT_V8U8,
                           D3DFMT_V16U16,   D3DFMT_DXT1,     D3DFMT_DXT3, D3DFMT_DXT5, D3DFMT_R8G8B8};
  adapter.deviceTypes.push_back(device);
  system.adapters.push_back(adapter);
  return system;
}

}  // namespace

// Constructor and destructor are defined here because MonitorWindow is complete only in this
// source, and the vector of them needs the whole type.
CD3DScreensaver::CD3DScreensaver() = default;

// Units go first: their devices draw through the contexts that the windows own.
CD3DScreensaver::~CD3DScreensaver() {
  units_.clear();
  windows_.clear();
}

// Only records the state. Callers carry on or return S_OK, and the loop sees the flag on its next
// round, where UpdateErrorBox releases the units.
void CD3DScreensaver::EnterErrorMode(HRESULT code) {
  if (errorMode_) return;  // entered once, never left; the first code is the one shown
  errorMode_ = true;
  errorCode_ = code;
}

// The leading `::` picks the free function; without it this method would call itself without end.
std::string CD3DScreensaver::ErrorText(HRESULT code, bool* specific) { return ::ErrorText(code, specific); }

HRESULT CD3DScreensaver::ShowErrorMessage(HRESULT code) {
  ShowMessageBox(title_, ErrorText(code, nullptr), MessageIcon::Error);
  return code;
}

// Returns S_OK on every path; a failure is kept as error mode or nothingToShowOn_ for Execute to
// act on. The order matters: the display is queried before the monitors are listed, and the
// windows are made from that list.
HRESULT CD3DScreensaver::Initialize(const CommandLine& line) {
  // The saver runs at the lowest priority, in every mode.
  setpriority(PRIO_PROCESS, 0, 19);
  line_ = line;
  mode_ = line.mode;
  std::error_code ec;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  settingsStore_ = std::make_unique<SettingsStore>(SettingsStore::DefaultPath(SettingsFolderFor(executable)));
  settings_ = std::make_unique<SaverSettings>(*settingsStore_);

  if (line_.render) {
    system_ = HeadlessSystem(line_.render->width, line_.render->height);
    // Set by hand because no video session is opened here; the checks further down would otherwise
    // take the run for one without a display.
    videoOk_ = true;
  } else {
    // Our own Wayland windows serve the test window and full screen; the dialogs need SDL's video.
    video_ = std::make_unique<VideoSession>((mode_ == SaverMode::Test || mode_ == SaverMode::Full) && !line_.hostWindow);
    videoOk_ = video_->Ok();
    if (videoOk_) system_ = QueryDisplaySystem();
    // The password and inert modes show nothing, so for them a missing display passes without a
    // message.
    if (!videoOk_ && ShowsSomething()) {
      std::fprintf(stderr, "tessaloom: %s; --render DIR draws frames without one\n", video_->Error().c_str());
      nothingToShowOn_ = true;
    }
  }
  devices_.monitors = EnumerateMonitors(system_);

  if (!line_.render && videoOk_ &&
      (mode_ == SaverMode::Preview || mode_ == SaverMode::Full || mode_ == SaverMode::Test)) {
    const HRESULT hr = CreateSaverWindows();
    // In a full-screen run the second monitor's window may fail after the first one's was made.
    // mainWindow_ is then set already, and the error box can appear on the first monitor.
    if (FAILED(hr)) EnterErrorMode(hr);
    // Without a window the error box has nowhere to show: the reason is already on standard error.
    if (mainWindow_ == SIZE_MAX) nothingToShowOn_ = true;
    if (mode_ == SaverMode::Preview && !errorMode_) WaitForPreviewIdle();
  }

  if (!videoOk_) {
    EnterErrorMode(ErrNoDirect3D);
    return S_OK;
  }
  // Also runs after the windows have failed; a second error does no harm, as the first code is
  // kept.
  if (HRESULT hr = PrepareDevices(); FAILED(hr)) {
    EnterErrorMode(hr);
    return S_OK;
  }
  BuildDeviceList(system_, prefs_,
                  [this](const D3DCAPS9& caps, DWORD flags, D3DFORMAT format) { return AcceptDevice(caps, flags, format); },
                  devices_);
  if (!AnyUsableDevice(devices_)) {
    EnterErrorMode(ErrNoCompatibleDevice);
    return S_OK;
  }
  LoadSettings();
  return S_OK;
}

bool CD3DScreensaver::ShowsSomething() const {
  return mode_ == SaverMode::Config || mode_ == SaverMode::Preview || mode_ == SaverMode::Full ||
         mode_ == SaverMode::Test;
}

int CD3DScreensaver::Execute() {
  int exitCode = 0;
  if (line_.render) {
    exitCode = RunRender();
  } else if (nothingToShowOn_) {
    exitCode = 1;
  } else {
    switch (mode_) {
      case SaverMode::Config:
        if (errorMode_) {
          ShowErrorMessage(errorCode_);
          exitCode = 1;
        } else {
          exitCode = ShowConfiguration();
        }
        break;
      case SaverMode::Preview:
      case SaverMode::Full:
      case SaverMode::Test:
        // Only a failed InitOnce comes back as a failure. Device trouble in CreateUnits turns into
        // error mode, and the loop shows it in the windows.
        if (HRESULT hr = RunLoop(); FAILED(hr)) ShowErrorMessage(hr);
        break;
      case SaverMode::PasswordChange:  // Linux has no screen-saver password provider to ask
      case SaverMode::Inert:
        break;
    }
  }
  // After a normal end Shutdown has emptied the units already; this drops those left behind when
  // RunRender returns early.
  units_.clear();
  devices_.adapters.clear();
  return exitCode;
}

HRESULT CD3DScreensaver::CreateSaverWindows() {
  windows_.clear();
  // At least one slot, even with no monitor listed: every kind but full screen uses slot 0. In a
  // full-screen run the slot number is the monitor's index.
  windows_.resize(std::max<std::size_t>(devices_.monitors.size(), 1));
  std::string error;
  // Prints `what` followed by `error`, which CreateSaverWindow fills or the code sets by hand just
  // before, so `error` must hold the reason by the time of the call.
  auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "tessaloom: %s: %s\n", what.c_str(), error.c_str());
    return E_FAIL;
  };
  if (line_.hostWindow) {
    // A daemon's window: drawn like a full-screen monitor, sized by its owner.
    SaverWindowDesc desc{WindowKind::Foreign, title_, {}, *line_.hostWindow};
    windows_[0].window = CreateSaverWindow(desc, &error);
    if (!windows_[0].window) return fail("cannot draw into window " + line_.windowText);
    mainWindow_ = 0;
  } else if (mode_ == SaverMode::Preview) {
    // A parent of 0 has two causes, told apart by the text. "/p" alone leaves the text empty; "/p
    // 0", or a number too large such as twenty nines, gives 0 but keeps the digits, and the
    // message quotes them.
    if (line_.parentWindow == 0) {
      error = line_.windowText.empty() ? "/p needs the id of the window to draw in" : "not a window id";
      return fail("cannot make the preview" + (line_.windowText.empty() ? "" : " in window " + line_.windowText));
    }
    SaverWindowDesc desc{WindowKind::Child, title_, {}, line_.parentWindow};
    windows_[0].window = CreateSaverWindow(desc, &error);
    if (!windows_[0].window) return fail("cannot make the preview in window " + line_.windowText);
    mainWindow_ = 0;
  } else if (mode_ == SaverMode::Full) {
    for (std::size_t m = 0; m < devices_.monitors.size(); ++m) {
      if (!devices_.monitors[m].hasMonitor) continue;
      SaverWindowDesc desc{WindowKind::Popup, title_, devices_.monitors[m].screenRect, 0};
      windows_[m].window = CreateSaverWindow(desc, &error);
      if (!windows_[m].window) return fail("cannot make a full-screen window");
      // The first monitor that gets a window becomes the main one; it need not be monitor 0.
      if (mainWindow_ == SIZE_MAX) mainWindow_ = m;
    }
    if (mainWindow_ == SIZE_MAX) {
      error = "the display reports none";
      return fail("no monitor to cover");
    }
    // Reached only once all the windows exist, so a failed start leaves the pointer visible.
    ShowCursor(false);
  } else {
    SaverWindowDesc desc{WindowKind::Test, title_, {50, 50, 650, 450}, 0};
    windows_[0].window = CreateSaverWindow(desc, &error);
    if (!windows_[0].window) return fail("cannot make the test window");
    mainWindow_ = 0;
  }
  // One window means one area, known now. A run over several monitors gets its areas later, from
  // CreateUnits and SwitchToUnit.
  if (mode_ != SaverMode::Full || line_.hostWindow) {
    renderArea_ = unitArea_ = windows_[mainWindow_].window->ClientRect();
  }
  return S_OK;
}

// Lets the dialog that owns the preview settle before the expensive start: events are handled for
// half a second first.
void CD3DScreensaver::WaitForPreviewIdle() {
  const double until = MonotonicSeconds() + 0.5;
  // An event may close the preview during the wait; HandleEvent then sets quit_ and the wait ends
  // early.
  while (!quit_ && MonotonicSeconds() < until) {
    HostEvent event;
    while (PollHostEvent(event)) HandleEvent(event);
    SleepMilliseconds(10);
  }
}

HRESULT CD3DScreensaver::RunLoop() {
  timerBase_ = lastElapsedQuery_ = MonotonicSeconds();
  fpsCounter_ = FrameRateCounter(timerBase_);
  if (!errorMode_) {
    if (HRESULT hr = InitOnce(); FAILED(hr)) return hr;
    if (HRESULT hr = CreateUnits(); FAILED(hr)) return hr;
  }
  while (!quit_) {
    HostEvent event;
    // Takes one event per round and starts over, so the queue is empty before a frame is drawn or
    // the loop sleeps, and a key press does not wait behind drawing.
    if (PollHostEvent(event)) {
      HandleEvent(event);
      continue;
    }
    // A window of another program that went away ends the run (the preview's dialog was closed).
    for (MonitorWindow& w : windows_) {
      if (w.window && !w.window->Follow()) Shutdown();
    }
    // Shutdown has released the units by now, so no frame may be drawn any more.
    if (quit_) break;
    SleepMilliseconds(kLoopSleepMs);
    if (errorMode_) {
      UpdateErrorBox();
    } else {
      RenderFrame();
    }
  }
  return S_OK;
}

// Relies on windowed_ being set already. A daemon's window runs in Full mode with windowed_ false,
// hence the separate test for it. Returns null when the monitor has no window, which callers must
// check.
GlContext* CD3DScreensaver::UnitContext(const RenderUnit& unit) {
  if (headless_) return headless_.get();
  const std::size_t w = (windowed_ || line_.hostWindow) ? mainWindow_ : static_cast<std::size_t>(unit.monitorIndex);
  if (w >= windows_.size() || !windows_[w].window) return nullptr;
  return &windows_[w].window->Context();
}

HRESULT CD3DScreensaver::CreateUnitDevice(RenderUnit& unit, const DeviceRequest& request, GlContext& context) {
  // The device issues OpenGL calls from its creation on, so the context has to be current first.
  if (!context.MakeCurrent()) return ErrDeviceCreate;
  unit.deviceType = request.deviceType;
  unit.behaviourFlags = request.behaviourFlags;
  unit.presentParameters = request.presentParameters;
  if (headless_ && unit.presentParameters.BackBufferWidth == 0) {
    // No window to take the size from: the frames have the requested size.
    unit.presentParameters.BackBufferWidth = static_cast<UINT>(line_.render->width);
    unit.presentParameters.BackBufferHeight = static_cast<UINT>(line_.render->height);
  }
  unit.device = Device::Create(context, unit.presentParameters);
  if (!unit.device) return ErrDeviceCreate;
  // A unit whose DeviceCreated step fails is left without a device, so a half-prepared one is
  // never used.
  if (FAILED(DeviceCreated(*unit.device))) {
    unit.device.reset();
    return ErrDeviceCreate;
  }
  return S_OK;
}

// Makes a single unit for a preview, a test window, a daemon's window or a headless run, and
// otherwise one per monitor that is not left black. Then it loads the resources of each. Device
// failures are reported through error mode, and the result is S_OK either way.
HRESULT CD3DScreensaver::CreateUnits() {
  auto accept = [this](const D3DCAPS9& caps, DWORD flags, D3DFORMAT format) { return AcceptDevice(caps, flags, format); };
  if (mode_ != SaverMode::Full || line_.hostWindow || headless_) {
    // Must precede UnitContext, which reads it. A daemon's window takes this branch but counts as
    // full screen; a headless run counts as windowed, because RunRender has set the mode to Test.
    windowed_ = mode_ != SaverMode::Full;
    if (!headless_) renderArea_ = unitArea_ = windows_[mainWindow_].window->ClientRect();
    const int adapter = BestAdapter(devices_);
    if (adapter < 0) {
      EnterErrorMode(ErrDeviceCreate);
    } else {
      RenderUnit unit;
      unit.adapterIndex = adapter;
      unit.monitorIndex = devices_.adapters[static_cast<std::size_t>(adapter)].monitorIndex;
      DeviceRequest request;
      HRESULT hr = ChooseWindowedDevice(system_, prefs_, accept, devices_, adapter, request);
      GlContext* context = UnitContext(unit);
      if (SUCCEEDED(hr)) hr = context ? CreateUnitDevice(unit, request, *context) : E_FAIL;
      if (SUCCEEDED(hr)) {
        units_.push_back(std::move(unit));
      } else {
        EnterErrorMode(mode_ == SaverMode::Preview ? ErrNoPreview : ErrDeviceCreate);
      }
    }
  } else {
    windowed_ = false;
    if (prefs_.oneScreenOnly) {
      // Blackens all adapters and then clears the best one. The windows on the other monitors were
      // made earlier and stay, so those screens are covered but get no unit.
      for (AdapterEntry& a : devices_.adapters) a.leaveBlack = true;
      const int best = BestAdapter(devices_);
      if (best < 0) {
        EnterErrorMode(ErrNoCompatibleDevice);
      } else {
        devices_.adapters[static_cast<std::size_t>(best)].leaveBlack = false;
      }
    }
    for (std::size_t m = 0; m < devices_.monitors.size(); ++m) {
      const int a = devices_.monitors[m].adapterIndex;
      if (a < 0) continue;
      AdapterEntry& adapter = devices_.adapters[static_cast<std::size_t>(a)];
      if (adapter.hardwareDisabled && !adapter.softwareUsable && !prefs_.allowReferenceDevice) adapter.leaveBlack = true;
      if (adapter.leaveBlack || adapter.devices.empty()) continue;
      RenderUnit unit;
      unit.adapterIndex = a;
      unit.monitorIndex = static_cast<int>(m);
      GlContext* context = UnitContext(unit);
      DeviceRequest request;
      auto create = [&](const DeviceRequest& r) { return context ? CreateUnitDevice(unit, r, *context) : E_FAIL; };
      auto save = [&](int) {
        if (!registryKey_.empty()) settings_->WriteUserMode(devices_, m);
      };
      if (SUCCEEDED(CreateFullscreenDevice(devices_, prefs_, a, create, request, save))) {
        // Skipped monitors leave no gap in units_: with monitor 0 black, units_[0] has
        // monitorIndex 1. Go through monitorIndex to get from a unit to its monitor or window.
        units_.push_back(std::move(unit));
      } else {
        EnterErrorMode(ErrDeviceCreate);
      }
    }
    // Covers just the monitors that have a unit; black ones do not widen the area.
    for (const RenderUnit& unit : units_) {
      renderArea_ = Union(renderArea_, devices_.monitors[static_cast<std::size_t>(unit.monitorIndex)].screenRect);
    }
  }
  if (errorMode_) {
    mouseMoveCount_ = 0;
    return S_OK;
  }
  for (std::size_t i = 0; i < units_.size(); ++i) {
    SwitchToUnit(i);
    if (SUCCEEDED(CreateDeviceResources())) {
      // Two flags, because the two sets of resources live differently: these last as long as the
      // device, while the restored ones are released and loaded again around a device reset.
      // ReleaseUnits undoes only what the flags say was done.
      units_[i].resourcesCreated = true;
    } else {
      EnterErrorMode(ErrDeviceResources);
    }
    if (SUCCEEDED(RestoreDeviceResources())) {
      units_[i].resourcesRestored = true;
    } else {
      EnterErrorMode(ErrDeviceResources);
    }
  }
  DescribeDevices();
  mouseMoveCount_ = 0;
  // The window system reports where the pointer is when a window appears under it; that is no move.
  if (mainWindow_ < windows_.size() && windows_[mainWindow_].window) {
    windows_[mainWindow_].window->PointerPosition(lastMouseX_, lastMouseY_);
  }
  return S_OK;
}

// Copies the unit's device, area, back buffer size and texts into the shared members and makes its
// context current, then tells the derived part through SelectUnit. Whatever touches a unit's
// resources must call this first, or it works on the previous unit's.
void CD3DScreensaver::SwitchToUnit(std::size_t index) {
  RenderUnit& unit = units_[index];
  currentDevice_ = unit.device.get();
  // With a single window unitArea_ was set when the unit was made, or by RunRender, and must not
  // be replaced by the monitor's rectangle.
  if (!windowed_ && !line_.hostWindow && unit.monitorIndex >= 0) {
    unitArea_ = devices_.monitors[static_cast<std::size_t>(unit.monitorIndex)].screenRect;
  }
  if (currentDevice_ != nullptr) {
    currentDevice_->MakeCurrent();
    if (SurfacePtr back = currentDevice_->GetBackBuffer()) back->GetDesc(&backBufferDesc_);
  }
  currentDeviceText_ = unit.deviceText;
  currentFrameRateText_ = unit.frameRateText;
  SelectUnit(index);
}

// The scene advances once per frame, however many units there are, so all monitors show the same
// moment. Drawing and presenting are separate loops, so that the finished pictures appear close
// together.
HRESULT CD3DScreensaver::RenderFrame() {
  const double now = MonotonicSeconds();
  appTime_ = static_cast<float>(now - timerBase_);
  elapsedTime_ = static_cast<float>(now - lastElapsedQuery_);
  lastElapsedQuery_ = now;
  UpdateScene();
  UpdateFrameRate();
  for (std::size_t i = 0; i < units_.size(); ++i) {
    SwitchToUnit(i);
    RenderUnit& unit = units_[i];
    if (!unit.device) continue;
    const HRESULT cooperative = unit.device->TestCooperativeLevel();
    if (cooperative == D3DERR_DEVICELOST) return S_OK;  // nothing is presented until it can be reset
    if (cooperative == D3DERR_DEVICENOTRESET) {
      // Volatile resources must be gone before Reset and are loaded again after it; the flag is
      // cleared in between so that a failed reset does not lead to a second release.
      if (unit.resourcesRestored) {
        ReleaseVolatileResources();
        unit.resourcesRestored = false;
      }
      // Reset gets a copy, so anything it writes there does not change the parameters the unit was
      // created with.
      D3DPRESENT_PARAMETERS params = unit.presentParameters;
      unit.fpsOverlay.Forget();
      if (SUCCEEDED(unit.device->Reset(&params))) {
        SwitchToUnit(i);  // the back buffer may have a new size
        if (SUCCEEDED(RestoreDeviceResources())) unit.resourcesRestored = true;
      }
      if (!unit.resourcesRestored) {
        EnterErrorMode(errorCode_);
        return S_OK;
      }
    }
    DrawFrame();
    if (line_.showFps) unit.fpsOverlay.Draw(*unit.device, fpsCounter_.Text(), backBufferDesc_.Height);
  }
  for (std::size_t i = 0; i < units_.size(); ++i) {
    SwitchToUnit(i);
    if (units_[i].device) units_[i].device->Present();
  }
  if (line_.showFps) fpsCounter_.FrameDone(MonotonicSeconds(), MonotonicSeconds() - now);
  return S_OK;
}

void CD3DScreensaver::UpdateFrameRate() {
  ++frameCount_;
  const double now = MonotonicSeconds();
  // The rate is a mean over a little more than a second, and the texts change only then: 33 frames
  // in 1.1 s give "30.00 fps", followed by the desktop mode, as in "(1920x1080x32)".
  if (now - lastFrameRateUpdate_ <= 1.0) return;
  framesPerSecond_ = static_cast<float>(frameCount_ / (now - lastFrameRateUpdate_));
  lastFrameRateUpdate_ = now;
  frameCount_ = 0;
  for (RenderUnit& unit : units_) {
    const D3DDISPLAYMODE& mode = devices_.adapters[static_cast<std::size_t>(unit.adapterIndex)].desktopMode;
    char text[64];
    std::snprintf(text, sizeof text, "%.02f fps (%ux%ux%d)", static_cast<double>(framesPerSecond_), mode.Width,
                  mode.Height, mode.Format == D3DFMT_X8R8G8B8 ? 32 : 16);
    unit.frameRateText = text;
    if (prefs_.useDepthBuffer) {
      switch (unit.presentParameters.AutoDepthStencilFormat) {
        case D3DFMT_D32: unit.frameRateText += " (D32)"; break;
        case D3DFMT_D15S1: unit.frameRateText += " (D15S1)"; break;
        case D3DFMT_D24S8: unit.frameRateText += " (D24S8)"; break;
        case D3DFMT_D24X8: unit.frameRateText += " (D24X8)"; break;
        case D3DFMT_D24X4S4: unit.frameRateText += " (D24X4S4)"; break;
        case D3DFMT_D16: unit.frameRateText += " (D16)"; break;
        default: break;
      }
    }
    // Cuts to 40 characters at most. The min is needed because resize would pad a shorter text
    // with null characters.
    unit.frameRateText.resize(std::min<std::size_t>(unit.frameRateText.size(), 40));
  }
}

void CD3DScreensaver::DescribeDevices() {
  for (RenderUnit& unit : units_) {
    unit.deviceText = DescribeDevice(unit.deviceType, unit.behaviourFlags,
                                     devices_.adapters[static_cast<std::size_t>(unit.adapterIndex)].description);
  }
}

// Undoes CreateUnits unit by unit, each selected first so that its own context is current while
// its objects are deleted. Volatile resources go before the lasting ones, and the device last. A
// second call finds no units and does nothing.
void CD3DScreensaver::ReleaseUnits() {
  for (std::size_t i = 0; i < units_.size(); ++i) {
    SwitchToUnit(i);
    if (units_[i].resourcesRestored) {
      ReleaseVolatileResources();
      units_[i].resourcesRestored = false;
    }
    if (units_[i].resourcesCreated) {
      DestroyDeviceResources();
      units_[i].resourcesCreated = false;
    }
    units_[i].device.reset();
  }
  units_.clear();
  currentDevice_ = nullptr;
}

void CD3DScreensaver::UpdateErrorBox() {
  if (!units_.empty()) ReleaseUnits();
  const double now = MonotonicSeconds();
  // A negative lastErrorBoxStep_ means no step was made yet; the first one then moves the box by
  // nothing instead of by the whole time since the clock began.
  const float dt = lastErrorBoxStep_ < 0 ? 0.0f : static_cast<float>(now - lastErrorBoxStep_);
  lastErrorBoxStep_ = now;
  if (errorText_.empty()) errorText_ = ErrorText(errorCode_, nullptr);

  for (std::size_t m = 0; m < windows_.size(); ++m) {
    MonitorWindow& w = windows_[m];
    if (!w.window) continue;
    const ScreenRect area = w.window->ClientRect();
    ErrorBox& box = w.box;
    bool repaint = false;
    // Width 0 marks a box not placed yet. A preview's box fills its window and stands still.
    // Elsewhere it starts in the middle and crosses a tenth of the width and a twentieth of the
    // height per second: on 1920 x 1080 it starts at (810, 465) and moves at 192 and 54 pixels per
    // second.
    if (box.width == 0) {
      if (mode_ == SaverMode::Preview) {
        box = {0, 0, static_cast<float>(area.Width()), static_cast<float>(area.Height()), 0, 0};
      } else {
        box.width = 300;
        box.height = 150;
        box.x = static_cast<float>(area.left + area.right - 300) * 0.5f;
        box.y = static_cast<float>(area.top + area.bottom - 150) * 0.5f;
        box.vx = static_cast<float>(area.Width()) / 10.0f;
        box.vy = static_cast<float>(area.Height()) / 20.0f;
      }
      repaint = true;
    } else if (mode_ != SaverMode::Preview) {
      const int oldLeft = static_cast<int>(box.x), oldTop = static_cast<int>(box.y);
      // Looks one step ahead and turns the box before it would leave. At x = 1615 with dt = 0.05
      // the right edge would reach 1924.6, beyond 1920, so the speed becomes -192 and x goes to
      // 1605.4. Testing the direction too keeps a box that is already outside from turning back
      // and forth on each step.
      if ((box.x + box.vx * dt + box.width > static_cast<float>(area.right) && box.vx > 0) ||
          (box.x + box.vx * dt < static_cast<float>(area.left) && box.vx < 0)) {
        box.vx = -box.vx;
      }
      if ((box.y + box.vy * dt + box.height > static_cast<float>(area.bottom) && box.vy > 0) ||
          (box.y + box.vy * dt < static_cast<float>(area.top) && box.vy < 0)) {
        box.vy = -box.vy;
      }
      box.x += box.vx * dt;
      box.y += box.vy * dt;
      // The box is drawn at whole pixels, so a step that stays within the same pixel needs no new
      // picture.
      repaint = static_cast<int>(box.x) != oldLeft || static_cast<int>(box.y) != oldTop;
    }
    if (repaint) PaintWindow(m);
  }
}

void CD3DScreensaver::PaintWindow(std::size_t monitor) {
  MonitorWindow& w = windows_[monitor];
  if (!w.window) return;
  // Made at the first paint, so a run without errors never creates one.
  if (!w.painter) w.painter = std::make_unique<ErrorBoxPainter>(w.window->Context());
  const ErrorBox& b = w.box;
  const ScreenRect box = {static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.x) + static_cast<int>(b.width),
                          static_cast<int>(b.y) + static_cast<int>(b.height)};
  w.painter->Paint(box, errorText_);
}

void CD3DScreensaver::HandleEvent(const HostEvent& event) {
  const bool test = mode_ == SaverMode::Test;
  switch (event.type) {
    case HostEventType::Quit:
      Shutdown();
      break;
    case HostEventType::Close:
      // This also covers the preview, which ends when its window is asked to close.
      if (mode_ != SaverMode::Full) Shutdown();  // a full-screen saver ignores close requests
      break;
    case HostEventType::Paint:
      // Outside error mode the loop redraws everything each round, so a paint request needs no
      // answer.
      if (errorMode_) {
        for (std::size_t m = 0; m < windows_.size(); ++m) {
          if (windows_[m].window && windows_[m].window->Id() == event.window) PaintWindow(m);
        }
      }
      break;
    case HostEventType::Deactivate:
    case HostEventType::KeyDown:
    case HostEventType::ButtonDown:
      if (!test) Interrupt();
      break;
    case HostEventType::MouseMove:
      // Repeated reports of the same position are not counted as movement.
      if (test || (event.x == lastMouseX_ && event.y == lastMouseY_)) break;
      lastMouseX_ = event.x;
      lastMouseY_ = event.y;
      // The sixth real move ends the run, so a slight knock does not. The count is not reset by
      // time, only when the units are made.
      if (++mouseMoveCount_ > 5) Interrupt();
      break;
    case HostEventType::User:
      OnMediaEvent(event.code);
      break;
  }
}

// A preview ignores input here, as it belongs to another window's dialog. HandleEvent holds input
// back in the test window, so its calls end only a full-screen run.
void CD3DScreensaver::Interrupt() {
  if (mode_ == SaverMode::Full || mode_ == SaverMode::Test) Shutdown();
}

void CD3DScreensaver::Shutdown() {
  // Several events may ask for the end in one run; the release steps are done for the first alone.
  // Units go before FinalRelease, as RunRender does it too.
  if (quit_) return;
  ReleaseUnits();
  FinalRelease();
  quit_ = true;
}

// Draws `frames` frames headless, each `1 / fps` seconds of application time after the one before,
// and writes them as PNG files into the folder. Between two frames the scene is advanced as a live run
// would advance it, in steps of at most one live frame, without drawing: a show steps through its
// slides one update at a time, so a single jump across a whole slide would land it at a slide's start.
int CD3DScreensaver::RunRender() {
  const RenderRequest& render = *line_.render;
  std::error_code ec;
  std::filesystem::create_directories(render.folder, ec);
  // The result of create_directories is ignored in favour of this test, which accepts a folder
  // that was there before.
  if (!std::filesystem::is_directory(render.folder)) {
    std::fprintf(stderr, "tessaloom: cannot make the folder %s\n", render.folder.c_str());
    return 1;
  }
  if (errorMode_) {
    std::fprintf(stderr, "tessaloom: %s\n", ErrorText(errorCode_, nullptr).c_str());
    return 1;
  }
  std::string error;
  headless_ = CreateHeadlessContext(&error);
  if (!headless_) {
    std::fprintf(stderr, "tessaloom: no headless OpenGL 3.3: %s\n", error.c_str());
    return 1;
  }
  // Set before InitOnce and CreateUnits, since there is no window whose size could supply the
  // areas.
  renderArea_ = unitArea_ = {0, 0, render.width, render.height};
  mode_ = SaverMode::Test;  // one windowed unit, and input never ends it
  if (HRESULT hr = InitOnce(); FAILED(hr)) EnterErrorMode(hr);
  if (!errorMode_) CreateUnits();
  if (errorMode_ || units_.empty()) {
    std::fprintf(stderr, "tessaloom: %s\n", ErrorText(errorCode_, nullptr).c_str());
    return 1;
  }
  constexpr double kLiveFrame = 1.0 / 30.0;
  double advanced = 0.0;  // the time the scene was last advanced to
  fpsCounter_ = FrameRateCounter(MonotonicSeconds());
  for (int frame = 0; frame < render.frames && !errorMode_; ++frame) {
    const double frameStart = MonotonicSeconds();
    // Computed from the frame number, not added up, so rounding errors do not gather over a long
    // run. Frame 0 is at time 0.
    const double time = frame / render.fps;
    SwitchToUnit(0);
    // At 12 frames a second the second frame is at 0.0833 s: two steps of 0.0333 lead to 0.0667,
    // and UpdateScene covers the remaining 0.0167. At 60 frames a second the loop is not entered.
    while (time - advanced > kLiveFrame) {
      advanced += kLiveFrame;
      appTime_ = static_cast<float>(advanced);
      elapsedTime_ = static_cast<float>(kLiveFrame);
      AdvanceScene();
    }
    appTime_ = static_cast<float>(time);
    elapsedTime_ = static_cast<float>(time - advanced);
    advanced = time;
    UpdateScene();
    SwitchToUnit(0);
    Device& device = *units_[0].device;
    DrawFrame();
    // The counter of a --render run tells how fast frames are made, not the document's frame rate.
    if (line_.showFps) units_[0].fpsOverlay.Draw(device, fpsCounter_.Text(), backBufferDesc_.Height);
    FramePixels pixels;
    char name[32];
    // Numbers start at 1 and are padded to five digits, frame_00001.png first, so that sorting by
    // name keeps the order.
    std::snprintf(name, sizeof name, "frame_%05d.png", frame + 1);
    const std::string path = (std::filesystem::path(render.folder) / name).string();
    // The pixels are read before Present, after which the contents of a back buffer can't be
    // relied on.
    if (FAILED(device.ReadSurface(device.GetBackBuffer(), &pixels)) || !WritePng(path, pixels)) {
      std::fprintf(stderr, "tessaloom: cannot write %s\n", path.c_str());
      return 1;
    }
    device.Present();
    if (line_.showFps) fpsCounter_.FrameDone(MonotonicSeconds(), MonotonicSeconds() - frameStart);
  }
  // A step of the scene or the drawing may enter error mode, which stops the loop early; the
  // frames written until then stay in the folder.
  if (errorMode_) {
    std::fprintf(stderr, "tessaloom: %s\n", ErrorText(errorCode_, nullptr).c_str());
    return 1;
  }
  ReleaseUnits();
  FinalRelease();
  return 0;
}
