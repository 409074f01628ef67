// The frame-rate counter that -fps (--show-fps) draws, as xscreensaver's hacks draw theirs: frames per
// second and the milliseconds a frame's own work took (update, drawing, presenting; not the rest of the
// loop), averaged over about a second, in white on a dark box in the bottom-left corner.
//
// Does not: count anything by itself; the host reports each frame. The states it changes to draw are
// put back afterwards, since the scene relies on states left from one frame to the next.
#pragma once

#include <string>

#include "platform/gfx/device.h"

class FrameRateCounter {
 public:
  // `start` is when the run began, in seconds of the monotonic clock.
  explicit FrameRateCounter(double start) : windowStart_(start) {}
  // A frame ended at `now` after `workSeconds` of work. The text changes at most once a second, and
  // after the first frame.
  void FrameDone(double now, double workSeconds);
  const std::string& Text() const { return text_; }

 private:
  double windowStart_;  // seconds: the start of the frames counted now
  int frames_ = 0;      // frames since windowStart_
  double work_ = 0.0;   // seconds of work of those frames
  std::string text_;    // "29.8 fps  12.5 ms/frame"; empty before the first frame
};

class FrameRateOverlay {
 public:
  // Draws `text` into the device's back buffer of `height` pixels, in a scene of its own.
  void Draw(Device& device, const std::string& text, UINT height);
  // The device was reset: its texture goes.
  void Forget() { texture_.reset(); }

 private:
  TexturePtr texture_;
  std::string textFor_;  // the text the texture holds
  UINT width_ = 0, height_ = 0;  // pixels of the text drawn
  float u0_ = 0.0f, u1_ = 1.0f;   // the columns of the texture that hold it
};
