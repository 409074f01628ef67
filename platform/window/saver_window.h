// The windows the saver draws into, each with its own OpenGL context:
//   Popup    a borderless, top-most window covering one display (full-screen runs);
//   Test     an ordinary window of a given client size with a caption;
//   Child    a window made inside another program's X11 window, following its size (the preview);
//   Foreign  another program's X11 window itself (a screen-saver daemon's).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/gl_context.h"
#include "platform/window/display_system.h"

enum class WindowKind { Popup, Test, Child, Foreign };

struct SaverWindowDesc {
  WindowKind kind = WindowKind::Test;
  std::string title;
  ScreenRect rect;             // Popup: the display's bounds; Test: client area in screen coordinates
  std::uint64_t x11Window = 0;  // Child: the parent; Foreign: the window itself
};

class SaverWindow {
 public:
  virtual ~SaverWindow() = default;
  virtual GlContext& Context() = 0;
  // SDL's id of the window, which events carry.
  virtual std::uint32_t Id() const = 0;
  // The client area, origin at 0, 0.
  virtual ScreenRect ClientRect() = 0;
  // False once a window we do not own is gone (the preview's parent, the daemon's window). A child
  // also takes on its parent's size here.
  virtual bool Follow() = 0;
  virtual void Raise() = 0;
  // Where the pointer is, in the window's client coordinates (possibly outside it).
  virtual void PointerPosition(int& x, int& y) = 0;
};

// Null on failure; `error` says why.
std::unique_ptr<SaverWindow> CreateSaverWindow(const SaverWindowDesc& desc, std::string* error);

// Hides or shows the mouse cursor over the program's windows.
void ShowCursor(bool show);
