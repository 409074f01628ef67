// A frame set: what the resource store hands out for a picture. A still picture has one frame; an
// animated one has a frame and a delay per picture of the animation.
//
// How a user reads it:
//   const FrameSet& image = link.GetImage();
//   if (image.frames.empty() || !image.frames[0]) { draw nothing }  // nothing could be made
//   width / height / aspect place the picture; delays[i] is how long frame i shows (animated only).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/device.h"

struct FrameSet {
  std::vector<TexturePtr> frames;  // one per frame; a frame whose picture did not load is null
  std::vector<float> delays;       // seconds per frame of an animated picture; empty for a still one
  std::uint32_t width = 0;         // texels, of the source picture of the last frame made
  std::uint32_t height = 0;        // texels, of the source picture of the last frame made
  float aspect = 1.0f;             // height / width of that picture; 0 when it did not load
};
