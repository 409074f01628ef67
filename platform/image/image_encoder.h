// Pictures to file bytes, for the build's picture generators: 8-bit RGB (or, for PNG, RGBA) rows, top
// row first, encoded as JPEG or PNG through stb_image_write, which stays inside image_encoder.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// `rgb` holds width × height × 3 bytes, `pixels` width × height × channels (3 or 4, RGBA). Empty on
// failure (a size of 0 or bytes that do not match it).
std::vector<std::uint8_t> EncodeJpeg(std::span<const std::uint8_t> rgb, int width, int height, int quality);
std::vector<std::uint8_t> EncodePng(std::span<const std::uint8_t> pixels, int width, int height, int channels = 3);
