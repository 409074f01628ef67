// OpenGL 3.3 core context on an SDL2 window: a new window, or one made from a foreign X11 window that a
// screen-saver daemon or a preview dialog owns (SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL is set for that).
//
// Does not: handle events, hide the cursor or decide window placement; the host's window code does. It
// reaches the SDL window through Window().
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/gl_context.h"

struct SDL_Window;

struct SdlWindowDesc {
  const char* title = "Tessaloom";
  int x = -1, y = -1;           // screen position; -1: centred
  int width = 640, height = 480;
  bool borderless = false;      // full-screen savers cover a display with a borderless window
  bool hidden = false;
  bool vsync = true;            // swap interval 1 when the driver allows it
  unsigned long foreignWindow = 0;  // X11 window id to draw into instead of making a window
};

class SdlContext final : public GlContext {
 public:
  ~SdlContext() override;
  bool MakeCurrent() override;
  bool HasWindow() const override { return true; }
  // For a foreign window, the X server is asked: SDL does not notice when the owner resizes it.
  void DrawableSize(UINT* width, UINT* height) override;
  void SwapBuffers() override;
  SDL_Window* Window() const { return window_; }

 private:
  friend std::unique_ptr<SdlContext> CreateSdlContext(const SdlWindowDesc&, std::string*);
  SdlContext() = default;
  SDL_Window* window_ = nullptr;
  void* glContext_ = nullptr;  // SDL_GLContext
  bool foreign_ = false;
};

// Initialises SDL's video subsystem (reference-counted by SDL). The context is current on return. Null
// on failure; `error` (optional) holds SDL's message.
std::unique_ptr<SdlContext> CreateSdlContext(const SdlWindowDesc& desc, std::string* error = nullptr);
