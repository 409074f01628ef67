// What the decoders share: the size limits checked with a reason, a one-level picture ready to be
// filled, and the byte order of 32-bit pixels turned from R, G, B, A to Direct3D's B, G, R, A.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/image/picture.h"

class DecodePace;

// Empty when a picture of width × height is within kMaxPictureSide and kMaxPicturePixels; otherwise the
// reason, naming `what` ("TIFF", "WebP"...).
std::string PictureSizeProblem(const char* what, std::uint64_t width, std::uint64_t height);

// A library's message as one line: line breaks become "; ", and trailing ones go.
std::string OneLine(std::string message);

// A picture of one level, width × height in `format`, its bytes zeroed (paced, see ResizePaced).
Picture OneLevelPicture(PictureFormat format, std::uint32_t width, std::uint32_t height, DecodePace* pace = nullptr);

// Writes the 4-byte pixels of `in` to `out` (as large; may be the same bytes) with their first and
// third byte swapped (R, G, B, A ⇄ B, G, R, A); with `opaque`, every fourth byte becomes 0xFF.
void SwapRedBlue(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, bool opaque);
