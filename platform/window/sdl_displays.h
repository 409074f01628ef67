// The displays SDL reports, described as the device lists expect them: one adapter per display with
// one hardware device type (our OpenGL device) that takes 32-bit full-screen and windowed formats.
#pragma once

#include <string>
#include <string_view>

#include "platform/window/display_system.h"

// Needs SDL's video subsystem running (VideoSession). No displays: an empty description. The device
// type is the software one (D3DDEVTYPE_SW) when the OpenGL renderer draws on the processor.
DisplaySystem QueryDisplaySystem();

// Whether an OpenGL renderer name (GL_RENDERER) is one of Mesa's renderers that run on the processor:
// llvmpipe, softpipe, swrast.
bool IsSoftwareRenderer(std::string_view renderer);

// Keeps SDL's video subsystem running while it lives. Not Ok when there is no display to show windows
// on: SDL could not start, or it fell back to a driver that shows nothing (offscreen, dummy), or the
// Wayland compositor is one SDL would crash on. With `ownWaylandAllowed` a compositor that lacks only a
// seat is used through our own connection instead (wayland_native.h); the dialogs cannot use that.
class VideoSession {
 public:
  explicit VideoSession(bool ownWaylandAllowed = false);
  ~VideoSession();
  VideoSession(const VideoSession&) = delete;
  VideoSession& operator=(const VideoSession&) = delete;
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  bool started_ = false;        // SDL's video
  bool eventsStarted_ = false;  // SDL's events alone, beside our own Wayland connection
  bool ownWayland_ = false;
  std::string error_;
};

// Keeps SDL from probing for a Wayland display that cannot be there: without a usable XDG_RUNTIME_DIR
// libwayland cannot connect and says so on standard error, so SDL is then asked to try X11 alone
// (unless SDL_VIDEODRIVER chooses). Call before SDL's video starts.
void SkipHopelessVideoProbes();
