// One frame of a slide show on the test's headless device, read back: the show advanced to `time`, the
// back buffer cleared to a colour no slide uses, the show drawn.
#pragma once

#include <gtest/gtest.h>

#include "platform/gfx/device.h"
#include "platform/gfx/frame_pixels.h"
#include "slideshow/ds_slideshow_light.h"

inline FramePixels DrawFrame(Device& device, DS_SlideShow_Light& show, float time) {
  show.Update(time);
  EXPECT_EQ(device.BeginScene(), D3D_OK);
  device.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FFFF, 1.0f, 0);
  show.Render();
  device.EndScene();
  FramePixels frame;
  EXPECT_EQ(device.ReadSurface(device.GetBackBuffer(), &frame), D3D_OK);
  return frame;
}
