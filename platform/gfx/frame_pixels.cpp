/*
 * Hands a packed RGBA frame to stb_image_write as a four-channel PNG, after refusing empty frames
 * and pixel buffers shorter than width × height × 4 bytes.
 */
#include "platform/gfx/frame_pixels.h"

#include <stb_image_write.h>

bool WritePng(const std::string& path, const FramePixels& frame) {
  if (frame.width == 0 || frame.height == 0 || frame.rgba.size() < std::size_t{frame.width} * frame.height * 4) {
    return false;
  }
  const int stride = static_cast<int>(frame.width * 4);
  return stbi_write_png(path.c_str(), static_cast<int>(frame.width), static_cast<int>(frame.height), 4,
                        frame.rgba.data(), stride) != 0;
}
