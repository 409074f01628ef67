/*
 * Drains SDL's queue until an event the saver cares about turns up, and translates it into a
 * HostEvent. Events from our own Wayland connection are taken first. Loss of focus is only noted
 * while draining and is reported once the queue is empty. Posted codes travel through the same SDL
 * queue under an event type registered at run time.
 */
#include "platform/window/host_events.h"

#include <SDL2/SDL.h>

#include "platform/window/wayland_native.h"

namespace {

// The static registers one type on first use, so poster and poller share the same number.
Uint32 UserEventType() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

// Focus moving between two of our windows is not a deactivation: a lost focus counts only if, once
// the queue is empty, none of our windows has it.
bool g_focusLost = false;

}  // namespace

bool PollHostEvent(HostEvent& out) {
  if (PollOwnWaylandEvent(out)) return true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Cleared for each event, so a window id left by a skipped one does not leak into the next.
    out = HostEvent{};
    switch (e.type) {
      case SDL_KEYDOWN:
        out.type = HostEventType::KeyDown;
        out.window = e.key.windowID;
        return true;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT &&
            e.button.button != SDL_BUTTON_MIDDLE) {
          break;
        }
        out.type = HostEventType::ButtonDown;
        out.window = e.button.windowID;
        return true;
      case SDL_MOUSEMOTION:
        out.type = HostEventType::MouseMove;
        out.window = e.motion.windowID;
        out.x = e.motion.x;
        out.y = e.motion.y;
        return true;
      case SDL_QUIT:
        out.type = HostEventType::Quit;
        return true;
      case SDL_WINDOWEVENT:
        out.window = e.window.windowID;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          out.type = HostEventType::Close;
          return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          out.type = HostEventType::Paint;
          return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) g_focusLost = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) g_focusLost = false;
        break;
      default:
        // The registered type is known only at run time, so it cannot be a case label.
        if (e.type == UserEventType()) {
          out.type = HostEventType::User;
          out.code = e.user.code;
          return true;
        }
        break;
    }
  }
  // A switch between our windows queues a loss and a gain, which clears the flag again. Resetting
  // it here gives one Deactivate per loss.
  if (g_focusLost && SDL_GetKeyboardFocus() == nullptr) {
    g_focusLost = false;
    out = HostEvent{};
    out.type = HostEventType::Deactivate;
    return true;
  }
  return false;
}

void PostUserEvent(int code) {
  SDL_Event e{};
  e.type = UserEventType();
  e.user.code = code;
  SDL_PushEvent(&e);
}
