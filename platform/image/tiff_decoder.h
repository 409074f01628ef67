// TIFF through libtiff: the first picture of the file, whatever its compression, sample layout or bit
// depth, read through libtiff's RGBA interface. The libtiff headers stay inside tiff_decoder.cpp.
#pragma once

#include <cstdint>
#include <span>

#include "platform/image/picture.h"

class DecodePace;

// The first picture as stored (its orientation tag not applied), X8R8G8B8, or A8R8G8B8 (not
// premultiplied) when it has an alpha sample. The size is checked against the picture limits before anything is decoded, and no
// single allocation of libtiff's may exceed the largest picture. With a pace, it is stepped between
// bands of rows.
Picture DecodeTiff(std::span<const std::uint8_t> bytes, DecodePace* pace = nullptr);

// The stored width and height of the first picture; false when libtiff cannot read the header.
bool TiffSize(std::span<const std::uint8_t> bytes, std::uint32_t* width, std::uint32_t* height);
