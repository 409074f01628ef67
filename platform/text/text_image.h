// Text rendered into pixels with SDL2_ttf and DejaVu Sans, for the error box and for glyph strips.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 8-bit pixels in Direct3D's A8R8G8B8 byte order (B, G, R, A), top row first, rows packed.
struct TextImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bgra;
};

// `text` in UTF-8, wrapped at word boundaries to at most `wrapWidth` pixels and centred line by line,
// in `color` (0xAARRGGBB) on a transparent background. Empty when no font can be opened or the text is
// empty; `error` (optional) says why.
TextImage RenderText(const std::string& text, int pointSize, int wrapWidth, std::uint32_t color,
                     std::string* error = nullptr);
