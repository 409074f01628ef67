// Draws the error box into a window: the box filled white with a black frame and the error text
// centred in it, and everything around it black. It has its own small device on the window's context,
// since the render units' devices are given up in error mode.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/device.h"
#include "platform/gfx/gl_context.h"
#include "platform/window/display_system.h"

class ErrorBoxPainter {
 public:
  explicit ErrorBoxPainter(GlContext& context) : context_(&context) {}
  // `box` in client pixels; an empty box paints the window black.
  void Paint(const ScreenRect& box, const std::string& text);

 private:
  GlContext* context_;
  std::unique_ptr<Device> device_;
  TexturePtr text_;
  std::string textFor_;  // the text and width the texture was made for
  int textWidth_ = 0;
  UINT textW_ = 0, textH_ = 0;
};
