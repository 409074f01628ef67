// The screen-saver host: run modes, windows, render units, the main loop and the error box.
//
// One object runs the whole process: Initialize(command line) → Execute(). The host does the general
// work and calls the virtual operations below, which the application overrides to load and draw its
// document. A render unit is one device: one per monitor in full-screen runs, one in the test window,
// the preview and a daemon's window, and one headless device for --render. Before calling the
// application for a unit, the host makes that unit current (SwitchToUnit): `currentDevice_` and the
// unit's area and back buffer then describe it.
//
// Failures during start-up or loading put the host into error mode, which is never left: it gives up
// its devices and shows the error text in a box that bounces over every saver window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/device_list.h"
#include "host/error_codes.h"
#include "host/frame_rate_overlay.h"
#include "host/saver_settings.h"
#include "platform/gfx/device.h"
#include "platform/window/host_events.h"

class SaverWindow;
class VideoSession;
class ErrorBoxPainter;

struct ErrorBox {
  float x = 0, y = 0, width = 0, height = 0;  // client pixels
  float vx = 0, vy = 0;                       // pixels per second
};

struct RenderUnit {
  int adapterIndex = -1;
  int monitorIndex = -1;
  D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
  DWORD behaviourFlags = 0;
  std::unique_ptr<Device> device;
  D3DPRESENT_PARAMETERS presentParameters;
  bool resourcesCreated = false;
  bool resourcesRestored = false;
  std::string deviceText;     // at most 90 characters
  std::string frameRateText;  // at most 40 characters
  FrameRateOverlay fpsOverlay;  // -fps: the counter drawn over this unit's frames
};

class CD3DScreensaver {
 public:
  CD3DScreensaver();
  virtual ~CD3DScreensaver();
  CD3DScreensaver(const CD3DScreensaver&) = delete;
  CD3DScreensaver& operator=(const CD3DScreensaver&) = delete;

  // The start-up every mode shares. Problems put the host into error mode; a negative result means the
  // process should show it and end.
  virtual HRESULT Initialize(const CommandLine& line);
  // Runs the mode. The result is the process's exit code: 0, except 1 when the run could not show what
  // it was asked to (no display, a window id that names no window, a configuration dialog that cannot
  // open) or a --render run could not write its frames or ended in error mode.
  virtual int Execute();

  bool InErrorMode() const { return errorMode_; }
  HRESULT ErrorCode() const { return errorCode_; }
  const std::string& Title() const { return title_; }

 protected:
  // [SECTION] What the application overrides
  // The exit code: 0 once the dialog has run, 1 when it could not be shown.
  virtual int ShowConfiguration() { return 0; }
  virtual void LoadSettings() {}
  virtual void DescribeDevices();
  virtual void UpdateFrameRate();
  virtual std::string ErrorText(HRESULT code, bool* specific);
  virtual void SelectUnit(std::size_t) {}
  virtual HRESULT PrepareDevices() { return S_OK; }
  virtual HRESULT AcceptDevice(const D3DCAPS9&, DWORD, D3DFORMAT) { return S_OK; }
  virtual HRESULT DeviceCreated(Device&) { return S_OK; }
  virtual HRESULT InitOnce() { return S_OK; }
  virtual HRESULT CreateDeviceResources() { return S_OK; }
  virtual HRESULT RestoreDeviceResources() { return S_OK; }
  virtual HRESULT UpdateScene() { return S_OK; }
  virtual HRESULT DrawFrame() { return S_OK; }
  // Moves the current unit's scene on to appTime_ without drawing (the steps between rendered frames).
  virtual void AdvanceScene() {}
  virtual HRESULT ReleaseVolatileResources() { return S_OK; }
  virtual HRESULT DestroyDeviceResources() { return S_OK; }
  virtual HRESULT FinalRelease() { return S_OK; }
  virtual void OnMediaEvent(int) {}

  // [SECTION] Services for the application
  void EnterErrorMode(HRESULT code);
  HRESULT ShowErrorMessage(HRESULT code);
  // For tests: ends the loop as a close request would.
  void RequestShutdown() { Shutdown(); }

  // [SECTION] Host state
  SaverMode mode_ = SaverMode::Config;
  CommandLine line_;
  std::string title_ = "Screen Saver";
  std::string registryKey_;  // empty: a working fallback mode is not stored
  DevicePreferences prefs_;
  DisplaySystem system_;
  DeviceList devices_;
  std::vector<RenderUnit> units_;
  bool windowed_ = false;
  ScreenRect renderArea_;
  ScreenRect unitArea_;
  D3DSURFACE_DESC backBufferDesc_;
  Device* currentDevice_ = nullptr;
  std::string currentDeviceText_;
  std::string currentFrameRateText_;
  float appTime_ = 0;
  float elapsedTime_ = 0;
  float framesPerSecond_ = 0;
  unsigned mouseMoveCount_ = 0;
  std::unique_ptr<SettingsStore> settingsStore_;
  std::unique_ptr<SaverSettings> settings_;

 private:
  struct MonitorWindow;

  HRESULT CreateSaverWindows();
  HRESULT RunLoop();
  HRESULT CreateUnits();
  HRESULT CreateUnitDevice(RenderUnit& unit, const DeviceRequest& request, GlContext& context);
  void SwitchToUnit(std::size_t index);
  HRESULT RenderFrame();
  void ReleaseUnits();
  void UpdateErrorBox();
  void PaintWindow(std::size_t monitor);
  void HandleEvent(const HostEvent& event);
  void Interrupt();
  void Shutdown();
  void WaitForPreviewIdle();
  int RunRender();
  GlContext* UnitContext(const RenderUnit& unit);
  bool ShowsSomething() const;  // the modes that need a display

  bool errorMode_ = false;
  HRESULT errorCode_ = S_OK;
  std::string errorText_;
  bool quit_ = false;
  bool videoOk_ = false;
  bool nothingToShowOn_ = false;  // no display, or no window could be made: Execute ends with 1
  std::unique_ptr<VideoSession> video_;
  std::unique_ptr<GlContext> headless_;  // --render
  std::vector<MonitorWindow> windows_;   // parallel to devices_.monitors
  std::size_t mainWindow_ = SIZE_MAX;     // index into windows_
  int lastMouseX_ = -1, lastMouseY_ = -1;
  double timerBase_ = 0, lastElapsedQuery_ = 0;
  unsigned frameCount_ = 0;
  double lastFrameRateUpdate_ = 0;
  FrameRateCounter fpsCounter_{0.0};  // -fps: what the overlay shows, restarted when the loop starts
  double lastErrorBoxStep_ = -1;
};
