// JPEG, PNG, GIF (the first frame), TGA and BMP through stb_image. The stb headers stay inside stb_decoder.cpp.
#pragma once

#include <cstdint>
#include <span>

#include "platform/image/picture.h"

// One level, X8R8G8B8 when the file has no alpha channel and A8R8G8B8 when it has one, as stored (no
// EXIF orientation). The size is checked against the picture limits before any pixel is decoded.
Picture DecodeWithStb(std::span<const std::uint8_t> bytes);

// The width and height from the header alone, within the picture limits; false otherwise.
bool StbPictureSize(std::span<const std::uint8_t> bytes, std::uint32_t* width, std::uint32_t* height);
