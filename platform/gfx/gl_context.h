// Where the device's OpenGL 3.3 core context comes from. The device draws into its own back buffer
// (a framebuffer object) and does not care which provider it runs on:
//   - CreateHeadlessContext (egl_context.h): EGL on Mesa's surfaceless platform, no display needed;
//     tests, benchmarks and `--render`.
//   - CreateSdlContext (sdl_context.h): an SDL window, new or made from a foreign X11 window.
#pragma once

#include "platform/gfx/d3d9_types.h"

class GlContext {
 public:
  GlContext() = default;
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;
  virtual ~GlContext() = default;

  // Makes the context current on the calling thread.
  virtual bool MakeCurrent() = 0;
  // True when there is a window whose default framebuffer Present copies the back buffer into.
  virtual bool HasWindow() const = 0;
  // Size of the window's drawable in pixels; 0 × 0 without a window.
  virtual void DrawableSize(UINT* width, UINT* height) = 0;
  // Shows the default framebuffer; without a window, waits until the frame is finished.
  virtual void SwapBuffers() = 0;
};
