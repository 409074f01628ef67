/*
 * Creates the saver's windows and keeps those tied to another program's X11 window in step with
 * it. Popup and Test windows come from SDL alone. Child and Foreign ones also open an X
 * connection, which checks the target first and later lets Follow watch it. When our own Wayland
 * connection is active, creation is handed over to it before any of this.
 */
#include "platform/window/saver_window.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include "platform/gfx/sdl_context.h"
#include "platform/window/wayland_native.h"

namespace {

// Xlib's default error handler ends the process. A window of another program may vanish at any
// time (the preview's parent closes with its dialog), so errors are only counted.
int g_xErrors = 0;
int CountXError(Display*, XErrorEvent*) {
  ++g_xErrors;
  return 0;
}

class SdlSaverWindow final : public SaverWindow {
 public:
  // The context goes first, since its SDL window is built on child_. The child is then destroyed
  // while the connection is still open. A foreign window is left alone, because child_ stays 0 for
  // it.
  ~SdlSaverWindow() override {
    context_.reset();
    if (display_ != nullptr) {
      if (child_ != 0) XDestroyWindow(display_, child_);
      XCloseDisplay(display_);
    }
  }

  GlContext& Context() override { return *context_; }
  std::uint32_t Id() const override { return SDL_GetWindowID(context_->Window()); }

  ScreenRect ClientRect() override {
    UINT w = 0, h = 0;
    context_->DrawableSize(&w, &h);
    return {0, 0, static_cast<int>(w), static_cast<int>(h)};
  }

  // Popup and Test windows have no X connection and nothing to follow, so they report true.
  bool Follow() override {
    if (display_ == nullptr) return true;
    // A vanished window shows up as a failed call or as a raised error count, so both are checked.
    const int before = g_xErrors;
    XWindowAttributes parent;
    const Window watched = child_ != 0 ? parent_ : static_cast<Window>(foreign_);
    if (!XGetWindowAttributes(display_, watched, &parent) || g_xErrors != before) return false;
    // The last size is remembered, so a resize is sent only on a change: a parent going from
    // 152x112 to 200x150 causes one request, and the next call none.
    if (child_ != 0 && (parent.width != width_ || parent.height != height_)) {
      width_ = parent.width;
      height_ = parent.height;
      XResizeWindow(display_, child_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
      XFlush(display_);
    }
    return true;
  }

  void Raise() override { SDL_RaiseWindow(context_->Window()); }

  // Subtracts the window's position from the desktop pointer: pointer 500, 300 and window 400, 250
  // give 100, 50.
  void PointerPosition(int& x, int& y) override {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(context_->Window(), &wx, &wy);
    x = gx - wx;
    y = gy - wy;
  }

  std::unique_ptr<SdlContext> context_;
  Display* display_ = nullptr;  // our own connection, for windows of other programs
  Window parent_ = 0;
  Window child_ = 0;
  std::uint64_t foreign_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace

std::unique_ptr<SaverWindow> CreateSaverWindow(const SaverWindowDesc& desc, std::string* error) {
  if (OwnWaylandActive()) return CreateOwnWaylandWindow(desc, error);
  auto window = std::make_unique<SdlSaverWindow>();
  SdlWindowDesc sdl;
  sdl.title = desc.title.c_str();
  sdl.vsync = desc.kind == WindowKind::Popup;

  if (desc.kind == WindowKind::Child || desc.kind == WindowKind::Foreign) {
    // Installed before the first request on a window that may already be gone, which would
    // otherwise end the process. The handler applies to the whole process.
    XSetErrorHandler(CountXError);
    window->display_ = XOpenDisplay(nullptr);
    if (window->display_ == nullptr) {
      if (error) *error = "cannot open the X display";
      return nullptr;
    }
    const int before = g_xErrors;
    XWindowAttributes attributes;
    const auto target = static_cast<Window>(desc.x11Window);
    if (!XGetWindowAttributes(window->display_, target, &attributes) || g_xErrors != before) {
      if (error) *error = "no such X11 window";
      return nullptr;
    }
    if (desc.kind == WindowKind::Child) {
      window->parent_ = target;
      window->width_ = attributes.width;
      window->height_ = attributes.height;
      window->child_ = XCreateSimpleWindow(window->display_, target, 0, 0, static_cast<unsigned>(attributes.width),
                                           static_cast<unsigned>(attributes.height), 0, 0, 0);
      XMapWindow(window->display_, window->child_);
      // Waits until the server has created and mapped the child, so that its id is valid when the
      // SDL context is built on it below.
      XSync(window->display_, False);
      sdl.foreignWindow = window->child_;
    } else {
      window->foreign_ = desc.x11Window;
      sdl.foreignWindow = static_cast<unsigned long>(desc.x11Window);
    }
  } else {
    sdl.x = desc.rect.left;
    sdl.y = desc.rect.top;
    sdl.width = desc.rect.Width();
    sdl.height = desc.rect.Height();
    sdl.borderless = desc.kind == WindowKind::Popup;
  }

  window->context_ = CreateSdlContext(sdl, error);
  // Returning here destroys the half-built window, whose destructor removes the child and closes
  // the connection.
  if (!window->context_) return nullptr;
  SDL_Window* w = window->context_->Window();
  if (desc.kind == WindowKind::Popup) {
    SDL_SetWindowAlwaysOnTop(w, SDL_TRUE);
    SDL_RaiseWindow(w);
  }
  if (desc.kind == WindowKind::Test) {
    SDL_SetWindowResizable(w, SDL_FALSE);
  }
  return window;
}

void ShowCursor(bool show) {
  if (OwnWaylandActive()) return;  // no seat, no cursor
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}
