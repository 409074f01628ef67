// Windows of our own on a Wayland compositor that SDL cannot start on: one without a seat (weston's
// headless backend, a kiosk or a test compositor without input devices), where SDL 2.26's Wayland video
// faults. The host then draws through this connection: xdg-shell toplevels with an EGL window surface
// each, an OpenGL 3.3 core context per window, the outputs as displays.
//
// Call order: StartOwnWayland() before anything else of the display (the VideoSession does it), then
// OwnWaylandDisplays(), CreateOwnWaylandWindow() per window, PollOwnWaylandEvent() in the loop, and
// StopOwnWayland() after the last window is gone.
//
// Does not: read input (there is no seat to read it from; SIGINT and SIGTERM still end the run through
// SDL's event loop), decorate windows, draw into X11 windows of other programs, or open the dialogs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/window/host_events.h"
#include "platform/window/saver_window.h"

struct OwnWaylandOutput {
  std::string name;         // the compositor's name for it ("headless"), or "Output N"
  ScreenRect rect;          // where it lies in the compositor's space, pixels
  int refreshMilliHz = 0;   // its current mode's refresh rate; 0 when unknown
};

// Connects to WAYLAND_DISPLAY and makes the EGL display. Empty on success, else why not.
std::string StartOwnWayland();
void StopOwnWayland();
bool OwnWaylandActive();

std::vector<OwnWaylandOutput> OwnWaylandOutputs();
// GL_RENDERER of the contexts the windows get ("llvmpipe (LLVM 15.0.6, 256 bits)"); empty when unknown.
std::string OwnWaylandRenderer();

// A Test window (a toplevel of the desc's client size, titled) or a Popup (full screen on the output
// whose rect is the desc's). Child and Foreign windows are X11 windows and are refused.
std::unique_ptr<SaverWindow> CreateOwnWaylandWindow(const SaverWindowDesc& desc, std::string* error);

// The next event of our windows (a close request), false when none is waiting. Never blocks.
bool PollOwnWaylandEvent(HostEvent& event);
