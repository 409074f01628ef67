// What a Wayland compositor offers, asked over a connection of our own before SDL's video starts.
//
// SDL 2.26's Wayland driver writes through the seat it expects every compositor to offer while it
// starts, and faults where there is none (weston's headless backend, a kiosk without input devices).
// Asking first lets the host refuse such a compositor with a sentence instead of a crash.
#pragma once

#include <string>

struct WaylandOffer {
  bool reached = false;     // a compositor answered on the socket
  bool compositor = false;  // wl_compositor
  bool shell = false;       // xdg_wm_base: windows can be shown
  bool seat = false;        // wl_seat: input devices
  int outputs = 0;          // wl_output: screens
};

// Connects to WAYLAND_DISPLAY (libwayland's default when it is unset), reads the globals and hangs up.
// Not reached when no compositor listens there.
WaylandOffer ProbeWayland();

// Why SDL cannot start on a compositor with this offer, or empty when it can.
std::string WaylandShortfall(const WaylandOffer& offer);
