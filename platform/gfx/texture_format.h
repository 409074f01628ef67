// The texture formats the device makes, how each is stored in system memory (Direct3D's layout) and
// in GL, and the level arithmetic. Internal to platform/gfx.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

#include "platform/gfx/d3d9_types.h"

struct TextureFormatInfo {
  D3DFORMAT format;         // the format the texture is made as
  GLenum internalFormat;
  GLenum uploadFormat;      // unused for block-compressed formats
  GLenum uploadType;
  GLint swizzle[4];         // what r, g, b, a read as in a shader
  UINT bytesPerElement;     // per texel, or per 4 × 4 block
  bool compressed;          // DXT: rows are rows of 4 × 4 blocks
  bool renderTarget;        // may be a render target
  bool averageable;         // 8-bit unsigned channels: GenerateMipSubLevels can average them
};

// The entry for a requested format; R8G8B8 gives X8R8G8B8. Null for formats the device does not make.
const TextureFormatInfo* FindTextureFormat(D3DFORMAT requested);

// Bytes per row and number of rows of a level (rows of blocks for DXT; at least one block).
UINT RowPitch(const TextureFormatInfo& info, UINT width);
UINT RowCount(const TextureFormatInfo& info, UINT height);

// The next level down: each texel the mean of the (up to) 2 × 2 texels above it, every channel rounded.
void AverageLevel(const TextureFormatInfo& info, const std::uint8_t* source, UINT sourceWidth,
                  UINT sourceHeight, UINT sourcePitch, std::uint8_t* target, UINT targetWidth,
                  UINT targetHeight, UINT targetPitch);
