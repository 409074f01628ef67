/*
 * Turns raw pixel rows into JPEG or PNG bytes in memory: once the size check passes,
 * stb_image_write hands its output piece by piece to Append, which gathers it in the vector
 * returned.
 */
#include "platform/image/image_encoder.h"

#include <stb_image_write.h>  // the library, libstb, carries the implementation

namespace {

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// stb gets a bare pointer and would read past a short buffer, so the byte count must match
// exactly: 12 for 2 × 2 RGB. The signs are tested before the casts to size_t.
bool Fits(std::span<const std::uint8_t> pixels, int width, int height, int channels) {
  return width > 0 && height > 0 &&
         pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels);
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(std::span<const std::uint8_t> rgb, int width, int height, int quality) {
  std::vector<std::uint8_t> out;
  if (!Fits(rgb, width, height, 3) || stbi_write_jpg_to_func(Append, &out, width, height, 3, rgb.data(), quality) == 0) {
    return {};
  }
  return out;
}

std::vector<std::uint8_t> EncodePng(std::span<const std::uint8_t> pixels, int width, int height, int channels) {
  std::vector<std::uint8_t> out;
  if ((channels != 3 && channels != 4) || !Fits(pixels, width, height, channels) ||
      stbi_write_png_to_func(Append, &out, width, height, channels, pixels.data(), width * channels) == 0) {
    return {};
  }
  return out;
}
