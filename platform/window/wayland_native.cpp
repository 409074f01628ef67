/*
 * Puts the host's windows straight onto a Wayland compositor through libwayland and EGL.
 * StartOwnWayland fills one shared Connection: registry callbacks bind the globals, then EGL picks
 * the config that the windows' surfaces and contexts use. Callbacks run while the display is
 * dispatched, in the roundtrips or in PollOwnWaylandEvent, and leave sizes and events behind for
 * later calls to pick up. Nothing locks the shared state, so the calls belong on one thread.
 * Windows must be destroyed before StopOwnWayland, because their destructors still use the
 * connection.
 */
#include "platform/window/wayland_native.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <poll.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <algorithm>
#include <cstring>
#include <deque>

#include "xdg-shell-client-protocol.h"

namespace {

// One bound wl_output and what its events have told so far. The listener holds this object's
// address, so it must not move while the proxy lives.
struct Output {
  wl_output* output = nullptr;
  OwnWaylandOutput info;
};

// The process's one connection to the compositor, as a display connection is one per process.
struct Connection {
  // Doubles as the sign that the connection is up: OwnWaylandActive and a repeated StartOwnWayland
  // test this pointer.
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  xdg_wm_base* shell = nullptr;
  // Held by pointer so that growing the vector leaves the addresses given to the output listeners
  // valid.
  std::vector<std::unique_ptr<Output>> outputs;
  EGLDisplay egl = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  std::string renderer;            // GL_RENDERER
  std::deque<HostEvent> events;    // waiting for PollOwnWaylandEvent
  std::uint32_t nextWindowId = 0x70000000u;  // far from SDL's small window ids
  bool lost = false;               // the compositor went away; reported once
};

Connection& State() {
  static Connection connection;
  return connection;
}

// [SECTION] Listeners

void OnOutputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                      const char*, int32_t) {
  // Geometry brings the position and mode brings the size, so each handler keeps the other's half
  // of the rect. A position of 1920,0 on a fresh output gives {1920, 0, 1920, 0}; a current mode
  // of 1280x720 then makes it {1920, 0, 3200, 720}.
  auto& info = static_cast<Output*>(data)->info;
  const int w = info.rect.Width(), h = info.rect.Height();
  info.rect = {x, y, x + w, y + h};
}
void OnOutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t refresh) {
  // A compositor may also list modes that are not in use; taking their size would overwrite the
  // real one.
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto& info = static_cast<Output*>(data)->info;
  info.rect = {info.rect.left, info.rect.top, info.rect.left + width, info.rect.top + height};
  info.refreshMilliHz = refresh;
}
void OnOutputDone(void*, wl_output*) {}
void OnOutputScale(void*, wl_output*, int32_t) {}
// Replaces the numbered name from OnGlobal. The event exists since wl_output version 4, so an
// output bound at a lower version keeps that number.
void OnOutputName(void* data, wl_output*, const char* name) { static_cast<Output*>(data)->info.name = name; }
void OnOutputDescription(void*, wl_output*, const char*) {}
// libwayland aborts when an event arrives whose listener entry is null, which is why ignored
// events have empty handlers too.
const wl_output_listener kOutputListener = {OnOutputGeometry, OnOutputMode, OnOutputDone,
                                            OnOutputScale,    OnOutputName, OnOutputDescription};

// The serial must go back unchanged. A compositor may treat a client that leaves pings unanswered
// as hung, so the display has to be dispatched regularly.
void OnPing(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener kShellListener = {OnPing};

// Runs once per global during the first roundtrip of StartOwnWayland. Globals of other interfaces
// are passed over.
void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  Connection& c = State();
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    // The version bound is the lower of what the compositor offers and what this code handles: an
    // offer of 6 is bound as 4, an offer of 3 as 3. Asking for more than is offered is a protocol
    // error.
    c.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    // Raising the cap of 3 lets newer events through, so the listener tables below must have
    // handlers for them first.
    c.shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, std::min(version, 3u)));
    xdg_wm_base_add_listener(c.shell, &kShellListener, nullptr);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    auto output = std::make_unique<Output>();
    // Numbered from 1 in the order of announcement: the first output finds an empty list and
    // becomes "Output 1".
    output->info.name = "Output " + std::to_string(c.outputs.size() + 1);
    output->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 4u)));
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    c.outputs.push_back(std::move(output));
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// [SECTION] Windows

class OwnWaylandWindow;

// The GL side of one window. It owns no EGL object itself but reads the surface and context from
// the window that contains it, so it lives exactly as long as that window.
class OwnWaylandContext final : public GlContext {
 public:
  explicit OwnWaylandContext(OwnWaylandWindow& window) : window_(window) {}
  bool MakeCurrent() override;
  bool HasWindow() const override { return true; }
  void DrawableSize(UINT* width, UINT* height) override;
  void SwapBuffers() override;

 private:
  OwnWaylandWindow& window_;
};

// One toplevel with its EGL surface and context. The listeners are given its address, so it must
// stay where it was made until the destructor has destroyed the proxies.
class OwnWaylandWindow final : public SaverWindow {
 public:
  OwnWaylandWindow() : context_(*this) {}
  // Also cleans up after a Make that stopped halfway, hence the test before each step. The order
  // is the reverse of creation: the EGL surface goes before the wl_egl_window it draws to, and the
  // toplevel before the xdg_surface, which goes before the wl_surface, as xdg-shell demands.
  ~OwnWaylandWindow() override {
    Connection& c = State();
    if (glContext_ != EGL_NO_CONTEXT) {
      // EGL puts off destroying a context for as long as it is current, so it is released first.
      if (eglGetCurrentContext() == glContext_) eglMakeCurrent(c.egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(c.egl, glContext_);
    }
    if (eglSurface_ != EGL_NO_SURFACE) eglDestroySurface(c.egl, eglSurface_);
    if (eglWindow_ != nullptr) wl_egl_window_destroy(eglWindow_);
    if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_ != nullptr) xdg_surface_destroy(xdgSurface_);
    if (surface_ != nullptr) wl_surface_destroy(surface_);
    // Destroy requests are only buffered; without the flush the window could stay on screen until
    // something else sends them.
    if (c.display != nullptr) wl_display_flush(c.display);
  }

  GlContext& Context() override { return context_; }
  std::uint32_t Id() const override { return id_; }
  // Applies a waiting resize first, as DrawableSize does, so both report the same size.
  ScreenRect ClientRect() override {
    FollowConfigure();
    return {0, 0, width_, height_};
  }
  bool Follow() override { return true; }
  void Raise() override {}
  // No seat, no pointer: it stays where the host last saw it.
  void PointerPosition(int& x, int& y) override { x = y = 0; }

  bool Make(const SaverWindowDesc& desc, std::string* error);
  // Takes over the compositor's last size and resizes the EGL window with it. A suggestion of 0
  // leaves the choice to the client, so the present size stays: 800x600 with 0x0 pending remains
  // 800x600, with 1920x1080 pending it becomes 1920x1080. An unchanged size does nothing, which
  // makes frequent calls cheap.
  void FollowConfigure() {
    if (pendingWidth_ > 0 && pendingHeight_ > 0 && (pendingWidth_ != width_ || pendingHeight_ != height_)) {
      width_ = pendingWidth_;
      height_ = pendingHeight_;
      if (eglWindow_ != nullptr) wl_egl_window_resize(eglWindow_, width_, height_, 0, 0);
    }
  }

  // Closes a configure sequence. The toplevel's part comes before this event, so the pending size
  // is already stored once configured_ is true. The acknowledgement must precede the commit that
  // answers the configure.
  static void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    static_cast<OwnWaylandWindow*>(data)->configured_ = true;
  }
  static void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto* window = static_cast<OwnWaylandWindow*>(data);
    // Only noted here; the EGL window changes when FollowConfigure next runs, not in the middle of
    // event dispatch.
    window->pendingWidth_ = width;
    window->pendingHeight_ = height;
  }
  // The window stays open: the request is queued under its id, and the host decides what to do
  // with it.
  static void OnToplevelClose(void* data, xdg_toplevel*) {
    HostEvent event;
    event.type = HostEventType::Close;
    event.window = static_cast<OwnWaylandWindow*>(data)->id_;
    State().events.push_back(event);
  }
  // This event and the next belong to xdg-shell versions 4 and 5, above the version bound in
  // OnGlobal; the entries just fill the listener table.
  static void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
  static void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

  OwnWaylandContext context_;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  wl_egl_window* eglWindow_ = nullptr;
  EGLSurface eglSurface_ = EGL_NO_SURFACE;
  EGLContext glContext_ = EGL_NO_CONTEXT;
  std::uint32_t id_ = 0;
  int width_ = 0, height_ = 0;                // pixels, as the EGL window has them
  int pendingWidth_ = 0, pendingHeight_ = 0;  // the compositor's last suggestion; 0: ours to choose
  bool configured_ = false;
};

const xdg_surface_listener kSurfaceListener = {OwnWaylandWindow::OnSurfaceConfigure};
const xdg_toplevel_listener kToplevelListener = {OwnWaylandWindow::OnToplevelConfigure, OwnWaylandWindow::OnToplevelClose,
                                                 OwnWaylandWindow::OnToplevelBounds,
                                                 OwnWaylandWindow::OnToplevelCapabilities};

bool OwnWaylandContext::MakeCurrent() {
  return eglMakeCurrent(State().egl, window_.eglSurface_, window_.eglSurface_, window_.glContext_) == EGL_TRUE;
}
void OwnWaylandContext::DrawableSize(UINT* width, UINT* height) {
  // Brings the EGL window to the compositor's size before the caller sets up drawing for the
  // numbers returned.
  window_.FollowConfigure();
  *width = static_cast<UINT>(window_.width_);
  *height = static_cast<UINT>(window_.height_);
}
void OwnWaylandContext::SwapBuffers() { eglSwapBuffers(State().egl, window_.eglSurface_); }

// Builds the window in the order xdg-shell prescribes: roles, a commit without content, the first
// configure, and only then the EGL surface that will attach buffers. On false, whatever was made
// so far is left to the destructor.
bool OwnWaylandWindow::Make(const SaverWindowDesc& desc, std::string* error) {
  Connection& c = State();
  auto fail = [&](const char* what) {
    if (error != nullptr) *error = what;
    return false;
  };
  // Taken even when a later step fails, so an id is not reused while the connection lasts.
  id_ = c.nextWindowId++;
  surface_ = wl_compositor_create_surface(c.compositor);
  xdgSurface_ = xdg_wm_base_get_xdg_surface(c.shell, surface_);
  xdg_surface_add_listener(xdgSurface_, &kSurfaceListener, this);
  toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
  xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
  xdg_toplevel_set_title(toplevel_, desc.title.c_str());
  xdg_toplevel_set_app_id(toplevel_, "tessaloom");
  // An empty rect becomes 1 by 1, so that the EGL window is not requested with a zero size.
  width_ = std::max(desc.rect.Width(), 1);
  height_ = std::max(desc.rect.Height(), 1);
  // The output is found by its top left corner alone. Where several share that corner, as mirrored
  // outputs do, the last one wins; with no match the null output lets the compositor choose.
  if (desc.kind == WindowKind::Popup) {
    wl_output* on = nullptr;
    for (const auto& output : c.outputs) {
      if (output->info.rect.left == desc.rect.left && output->info.rect.top == desc.rect.top) on = output->output;
    }
    xdg_toplevel_set_fullscreen(toplevel_, on);
  }
  // This commit carries no buffer and asks for the first configure. Attaching a buffer before that
  // configure has been acknowledged is a protocol error.
  wl_surface_commit(surface_);
  // One roundtrip need not bring the configure, so up to 100 are made; the limit keeps a
  // compositor that stays silent from hanging the start.
  for (int i = 0; i < 100 && !configured_; ++i) {
    if (wl_display_roundtrip(c.display) < 0) return fail("the Wayland compositor went away");
  }
  if (!configured_) return fail("the Wayland compositor did not configure the window");
  // There is no EGL window yet, so this changes just the numbers, and the EGL window is created at
  // the configured size straight away.
  FollowConfigure();
  eglWindow_ = wl_egl_window_create(surface_, width_, height_);
  if (eglWindow_ == nullptr) return fail("cannot make an EGL window on Wayland");
  eglSurface_ = eglCreateWindowSurface(c.egl, c.config, reinterpret_cast<EGLNativeWindowType>(eglWindow_), nullptr);
  if (eglSurface_ == EGL_NO_SURFACE) return fail("cannot make an EGL window surface on Wayland");
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  glContext_ = eglCreateContext(c.egl, c.config, EGL_NO_CONTEXT, attributes);
  if (glContext_ == EGL_NO_CONTEXT) return fail("cannot make an OpenGL 3.3 core context on Wayland");
  // The context stays current on return. The swap interval below needs that, since it applies to
  // the surface bound to the current context.
  if (!context_.MakeCurrent()) return fail("cannot make the OpenGL context current on Wayland");
  // Swapping never waits for the compositor's frame callback: the host paces its frames itself, and a
  // window the compositor does not show would otherwise stop the loop.
  eglSwapInterval(c.egl, 0);
  return true;
}

// The name of the renderer, from a context made current without a surface.
std::string RendererOf(EGLDisplay egl, EGLConfig config) {
  // The same attributes as in Make, so the name is that of the renderer the windows will get.
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) return {};
  std::string name;
  // Fails where EGL cannot make a context current without a surface; the name then stays empty,
  // and StartOwnWayland does not treat that as an error.
  if (eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE) {
    if (const auto* text = glGetString(GL_RENDERER)) name = reinterpret_cast<const char*>(text);
    eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  eglDestroyContext(egl, context);
  return name;
}

}  // namespace

std::string StartOwnWayland() {
  Connection& c = State();
  // A repeated call counts as success and leaves the running connection alone.
  if (c.display != nullptr) return {};
  c.display = wl_display_connect(nullptr);
  if (c.display == nullptr) return "cannot connect to the Wayland compositor";
  c.registry = wl_display_get_registry(c.display);
  // The first roundtrip runs OnGlobal, which binds the outputs; their own events can only follow
  // that, hence the second.
  wl_registry_add_listener(c.registry, &kRegistryListener, nullptr);
  // The globals, then the outputs' geometry and modes.
  if (wl_display_roundtrip(c.display) < 0 || wl_display_roundtrip(c.display) < 0) {
    StopOwnWayland();
    return "the Wayland compositor went away while it was asked for its globals";
  }
  if (c.compositor == nullptr || c.shell == nullptr) {
    StopOwnWayland();
    return "the Wayland compositor offers no wl_compositor or xdg_wm_base";
  }
  c.egl = eglGetPlatformDisplayEXT(EGL_PLATFORM_WAYLAND_KHR, c.display, nullptr);
  EGLint count = 0;
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                           EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 0, EGL_NONE};
  // The order matters: the display must be initialized before configs can be chosen, and desktop
  // OpenGL must be bound before contexts are made, because EGL otherwise creates OpenGL ES ones.
  if (c.egl == EGL_NO_DISPLAY || eglInitialize(c.egl, nullptr, nullptr) != EGL_TRUE ||
      eglBindAPI(EGL_OPENGL_API) != EGL_TRUE || eglChooseConfig(c.egl, wanted, &c.config, 1, &count) != EGL_TRUE ||
      count < 1) {
    StopOwnWayland();
    return "EGL offers no OpenGL window configuration on Wayland";
  }
  c.renderer = RendererOf(c.egl, c.config);
  return {};
}

// Also undoes a start that failed halfway. EGL and the proxies work over the display connection,
// so they go before the disconnect.
void StopOwnWayland() {
  Connection& c = State();
  if (c.egl != EGL_NO_DISPLAY) eglTerminate(c.egl);
  for (auto& output : c.outputs) wl_output_destroy(output->output);
  if (c.shell != nullptr) xdg_wm_base_destroy(c.shell);
  if (c.compositor != nullptr) wl_compositor_destroy(c.compositor);
  if (c.registry != nullptr) wl_registry_destroy(c.registry);
  if (c.display != nullptr) wl_display_disconnect(c.display);
  // Drops events still queued, restarts the window ids and clears lost, so that a new start begins
  // afresh.
  c = Connection{};
}

bool OwnWaylandActive() { return State().display != nullptr; }

std::vector<OwnWaylandOutput> OwnWaylandOutputs() {
  std::vector<OwnWaylandOutput> outputs;
  for (const auto& output : State().outputs) {
    // An output that has not reported a current mode still has an empty rect and is left out.
    if (output->info.rect.Width() > 0 && output->info.rect.Height() > 0) outputs.push_back(output->info);
  }
  return outputs;
}

std::string OwnWaylandRenderer() { return State().renderer; }

std::unique_ptr<SaverWindow> CreateOwnWaylandWindow(const SaverWindowDesc& desc, std::string* error) {
  if (!OwnWaylandActive()) {
    if (error != nullptr) *error = "no Wayland connection";
    return nullptr;
  }
  if (desc.kind == WindowKind::Child || desc.kind == WindowKind::Foreign) {
    if (error != nullptr) *error = "X11 windows of other programs need DISPLAY";
    return nullptr;
  }
  auto window = std::make_unique<OwnWaylandWindow>();
  // On failure the unique_ptr destroys the half-made window, and error already holds the reason
  // from Make.
  if (!window->Make(desc, error)) return nullptr;
  return window;
}

bool PollOwnWaylandEvent(HostEvent& event) {
  Connection& c = State();
  if (c.display == nullptr) return false;
  if (!c.lost) {
    // wl_display_prepare_read refuses while events are still queued, so the queue is emptied
    // first.
    wl_display_dispatch_pending(c.display);
    if (wl_display_prepare_read(c.display) == 0) {
      // Sends buffered requests, such as pongs and acknowledgements, before looking for replies.
      wl_display_flush(c.display);
      pollfd ready{wl_display_get_fd(c.display), POLLIN, 0};
      // A timeout of 0 keeps this from blocking. A hang-up also makes poll return above 0, so the
      // read then runs into the lost connection.
      if (::poll(&ready, 1, 0) > 0) {
        wl_display_read_events(c.display);
      } else {
        // A prepared read must end in either a read or a cancel; left open, it would block other
        // readers of the display.
        wl_display_cancel_read(c.display);
      }
    }
    // Reading only queues the events; this runs their callbacks, which may add to c.events.
    wl_display_dispatch_pending(c.display);
    if (wl_display_get_error(c.display) != 0) {
      // The compositor is gone: the run ends as if asked to.
      c.lost = true;
      HostEvent quit;
      quit.type = HostEventType::Quit;
      c.events.push_back(quit);
    }
  }
  // Events queued before the connection was lost still come out first, one per call, with Quit
  // behind them.
  if (c.events.empty()) return false;
  event = c.events.front();
  c.events.pop_front();
  return true;
}
