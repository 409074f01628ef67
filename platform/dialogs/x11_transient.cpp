/*
 * Sets the hint under a temporary Xlib error handler, so a bad parent id gives false instead of
 * ending the process.
 */
#include "platform/dialogs/x11_transient.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

bool g_xError = false;

// Xlib's default handler ends the process; a parent window id that is wrong must not.
int RecordXError(Display*, XErrorEvent*) {
  g_xError = true;
  return 0;
}

}  // namespace

bool MarkTransientForX11(SDL_Window* window, std::uint64_t parent) {
  if (window == nullptr || parent == 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_FALSE || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  // Errors of earlier requests reach the previous handler here, so they are not counted against
  // this parent.
  XSync(display, False);
  g_xError = false;
  const auto previous = XSetErrorHandler(RecordXError);
  XWindowAttributes attributes;
  const bool exists = XGetWindowAttributes(display, static_cast<::Window>(parent), &attributes) != 0;
  if (exists) XSetTransientForHint(display, info.info.x11.window, static_cast<::Window>(parent));
  // The hint request is only queued; this wait brings its error in while RecordXError is still
  // installed.
  XSync(display, False);
  XSetErrorHandler(previous);
  return exists && !g_xError;
}
