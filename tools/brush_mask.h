// Brush masks as the builder makes them for a scene: 512 × 512 A8 DDS files with their full mip chain,
// from a picture an author painted (its brightness, times its alpha) or from a rectangle or ellipse in
// fractions of the picture, with soft edges when asked.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/brush_record.h"
#include "platform/image/picture.h"

enum class MaskShape { Rectangle, Ellipse };

// Empty when the picture is not of 8 or 32 bits a pixel (DXT, bump maps).
std::vector<std::uint8_t> BrushMaskFromPicture(const Picture& picture);
// `edges` are left, top, right, bottom in fractions; `feather` is the width of the soft edge, in
// fractions of the mask's shorter extent (0: hard).
std::vector<std::uint8_t> BrushMaskFromShape(MaskShape shape, const std::array<float, 4>& edges, float feather);
// A GUID made from a name, always the same for the same name (a brush's place in its scene).
Guid GuidFromName(std::string_view name);
