// The glass ball's procedural textures, built on the CPU: the bump map that bends the view through the
// ball like a sphere, the mask that rounds the ball off, and the two-colour gradient backdrop.
//
// The texel functions are separate from the textures so that the values can be checked without a device.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/device.h"

inline constexpr int kBallBumpSize = 256;    // V16U16
inline constexpr int kBallMaskSize = 1024;   // A8
inline constexpr int kBallGradientSize = 256;

// The hemisphere of radius 128 over the bump map's centre: its height at texel (i, j), 0 outside.
float BallHeight(int i, int j);
// The bump map as (U, V) pairs, row-major, U first: the slopes towards the right and the lower neighbour
// (the last column its own neighbour), atan(height difference) × 16297.466, rounded.
std::vector<std::int16_t> BallBumpTexels();
// The mask's alpha, row-major: 255 outside a circle of radius 508 around the centre, 0 inside.
std::vector<std::uint8_t> BallMaskTexels();
// One colour per gradient row, top to bottom, as 0xAARRGGBB with alpha 0, from colours stored as
// 0x00BBGGRR.
std::vector<std::uint32_t> BallGradientRows(std::uint32_t top, std::uint32_t bottom);

// The textures (managed pool); null when the device refuses.
TexturePtr MakeBallBumpMap(Device& device);
TexturePtr MakeBallMask(Device& device);
TexturePtr MakeBallGradient(Device& device, std::uint32_t top, std::uint32_t bottom);  // full mip chain
