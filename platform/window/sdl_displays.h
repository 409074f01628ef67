// The displays SDL reports, described as the device lists expect them: one adapter per display with
// one hardware device type (our OpenGL device) that takes 32-bit full-screen and windowed formats.
#pragma once

#include "platform/window/display_system.h"

// Needs SDL's video subsystem running (VideoSession). No displays: an empty description.
DisplaySystem QueryDisplaySystem();

// Keeps SDL's video subsystem running while it lives.
class VideoSession {
 public:
  VideoSession();
  ~VideoSession();
  VideoSession(const VideoSession&) = delete;
  VideoSession& operator=(const VideoSession&) = delete;
  bool Ok() const { return ok_; }
  const char* Error() const;

 private:
  bool ok_ = false;
};
