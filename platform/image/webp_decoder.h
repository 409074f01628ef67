// WebP through libwebp (lossy, lossless and alpha; of an animation, its first frame), decoded straight at
// a reduced size when asked: libwebp scales while it decodes. The libwebp headers stay inside
// webp_decoder.cpp.
#pragma once

#include <cstdint>
#include <span>

#include "platform/image/picture.h"

class DecodePace;

// The picture as stored (no EXIF orientation), X8R8G8B8 or A8R8G8B8 when it has alpha, at exactly
// width × height when both are given and smaller than its own size, else at its own size. The size is
// checked against the picture limits before anything is decoded. With a pace, it is stepped between
// slices of the file.
Picture DecodeWebP(std::span<const std::uint8_t> bytes, std::uint32_t width = 0, std::uint32_t height = 0,
                   DecodePace* pace = nullptr);

// The stored width and height (of the canvas, for an animation); false when it is not a WebP libwebp reads.
bool WebPSize(std::span<const std::uint8_t> bytes, std::uint32_t* width, std::uint32_t* height);
