/*
 * Small helpers for code that decodes pictures: two shape the text of failures, one allocates a
 * single-level picture, and one converts pixels after or during the copy into it. They share no
 * state, so the caller decides the order. A size is best checked before a picture is allocated,
 * since the allocation itself tests no limit.
 */
#include "platform/image/picture_level.h"

#include <bit>
#include <cstring>

#include "platform/image/decode_pace.h"

std::string PictureSizeProblem(const char* what, std::uint64_t width, std::uint64_t height) {
  // The sides are compared before the product, so only bounded values are multiplied.
  if (width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
      width * height <= kMaxPicturePixels) {
    return {};
  }
  return std::string(what) + " size " + std::to_string(width) + " x " + std::to_string(height) + " out of range";
}

std::string OneLine(std::string message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  // The search restarts from the front each time and ends because the replacement holds no line
  // break. Each character is replaced separately, so "a\r\nb" becomes "a; ; b".
  for (std::size_t at; (at = message.find_first_of("\r\n")) != std::string::npos;) message.replace(at, 1, "; ");
  return message;
}

Picture OneLevelPicture(PictureFormat format, std::uint32_t width, std::uint32_t height, DecodePace* pace) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.format = format;
  PictureLevel& level = picture.levels.emplace_back();
  level.width = width;
  level.height = height;
  level.pitch = RowPitch(format, width);
  ResizePaced(level.bytes, LevelSize(format, width, height), pace);
  return picture;
}

void SwapRedBlue(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, bool opaque) {
  // A texel at a time, red and blue swapped in the little-endian word: a loop the compiler vectorises.
  static_assert(std::endian::native == std::endian::little, "texels are swapped as little-endian words");
  const std::uint32_t alpha = opaque ? 0xFF000000u : 0u;
  // The count is rounded down to whole texels: with 10 bytes, 8 are converted and the last 2 of
  // the output stay untouched.
  for (std::size_t i = 0, n = bytes & ~std::size_t{3}; i < n; i += 4) {
    std::uint32_t texel;
    std::memcpy(&texel, in + i, 4);
    // Bytes 11 22 33 44 load as 0x44332211; the mask keeps 0x44002200, the two shifts add 0x33 and
    // 0x110000, and 0x44112233 is stored as 33 22 11 44.
    texel = (texel & 0xFF00FF00u) | ((texel >> 16) & 0xFFu) | ((texel & 0xFFu) << 16) | alpha;
    std::memcpy(out + i, &texel, 4);
  }
}
