// Window-system events, turned into the few kinds the saver reacts to.
#pragma once

#include <cstdint>

enum class HostEventType {
  KeyDown,
  ButtonDown,  // left, right or middle button
  MouseMove,   // x, y: the pointer in the window's client coordinates
  Deactivate,  // another program took the keyboard focus from all of ours
  Close,       // the user asked to close the window
  Quit,        // the process was asked to end (SIGINT, SIGTERM)
  Paint,       // the window needs drawing again
  User,        // posted by PostUserEvent; `code` is the poster's
};

struct HostEvent {
  HostEventType type = HostEventType::Paint;
  std::uint32_t window = 0;  // SDL window id, 0 when not tied to a window
  int x = 0, y = 0;
  int code = 0;
};

// The next event, false when none is waiting. Never blocks.
bool PollHostEvent(HostEvent& event);

// Posts a User event with `code`; safe from any thread (an audio callback, for one).
void PostUserEvent(int code);
