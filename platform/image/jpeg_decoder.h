// JPEG through libjpeg-turbo, decoded straight at a reduced size: the decoder scales in its inverse DCT
// (by M/8, M = 1 … 8), which for 1/2, 1/4 and 1/8 is several times faster than decoding in full and
// scaling afterwards. The libjpeg headers stay inside jpeg_decoder.cpp.
#pragma once

#include <cstdint>
#include <span>

#include "platform/image/picture.h"

class DecodePace;

// The picture as stored (no EXIF orientation), X8R8G8B8, at the smallest of the decoder's scales that is
// still at least min_width × min_height (the full size when none is smaller). The picture limits are
// checked on the header before anything is decoded. A file libjpeg cannot read (damaged, CMYK) gives a
// failed picture with the reason. With a pace, it is stepped every few rows.
Picture DecodeJpegAtLeast(std::span<const std::uint8_t> bytes, std::uint32_t min_width, std::uint32_t min_height,
                          DecodePace* pace = nullptr);

// The stored width and height from the header; false when it is not a JPEG libjpeg reads.
bool JpegSize(std::span<const std::uint8_t> bytes, std::uint32_t* width, std::uint32_t* height);
