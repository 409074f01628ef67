// Our reader of DirectDraw Surface files: the 2D textures the program's documents and resource library
// carry, with their mip chains. stb_image has no DDS support.
//
// Reads: A8, L8, A8R8G8B8, X8R8G8B8, V8U8, V16U16, DXT1/3/5 (kept compressed), whether the header names
// them by bit masks or by a Direct3D format number in the FourCC field; 24-bit RGB and the R/B-swapped
// 32-bit layouts are converted to X8R8G8B8 / A8R8G8B8 on the way.
// Does not read: cube maps, volumes, DX10 headers, 16-bit colour formats, palettes (a clear error each).
#pragma once

#include <cstdint>
#include <span>

#include "platform/image/picture.h"

// Every declared level must be present in the bytes, else the picture fails (nothing is allocated
// beyond what the bytes can fill). A header without a mip count holds one level.
Picture ReadDds(std::span<const std::uint8_t> bytes);
