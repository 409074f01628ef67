// A frame read back from the device, and writing it as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 8-bit RGBA pixels, top row first, rows packed (width × 4 bytes).
struct FramePixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;

  // The pixel at (x, y) as 0xAARRGGBB, the way Direct3D writes colours. No range check.
  std::uint32_t At(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
};

// False when the file cannot be written or the frame is empty.
bool WritePng(const std::string& path, const FramePixels& frame);
