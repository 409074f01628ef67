// HEIF pictures (HEIC from phones, and AVIF where libheif has an AV1 decoder) through libheif: the
// primary picture, turned and mirrored by the file's own transforms (libheif applies them; the EXIF
// orientation such files also carry says the same and must not be applied again). The libheif headers
// stay inside heif_decoder.cpp.
#pragma once

#include <cstdint>
#include <span>

#include "platform/image/picture.h"

class DecodePace;

// The primary picture, upright, X8R8G8B8 or A8R8G8B8 when it has alpha. The size is checked against the
// picture limits before anything is decoded. With a pace, it is stepped after each tile of a tiled
// picture (phones store theirs as a grid of tiles) and between bands of rows while converting.
Picture DecodeHeif(std::span<const std::uint8_t> bytes, DecodePace* pace = nullptr);

// The upright width and height of the primary picture; false when libheif cannot read the file.
bool HeifSize(std::span<const std::uint8_t> bytes, std::uint32_t* width, std::uint32_t* height);
