// Making a decoded picture smaller with an area filter: every target texel is the average of the source
// texels it covers, each weighted by how much of it lies inside. Sharp, no ringing, no aliasing, which is
// what a photograph shrunk by a factor below 2 needs.
#pragma once

#include <cstdint>

#include "platform/image/picture.h"

class DecodePace;

// The picture at width × height (each at most the picture's own side, at least 1). A8R8G8B8 and X8R8G8B8
// only; other formats, a larger size and a failed picture come back as they were. Level 0 only. With a
// pace, it is stepped after every row.
Picture ShrinkPicture(Picture picture, std::uint32_t width, std::uint32_t height, DecodePace* pace = nullptr);
