#include "platform/gfx/texture_format.h"

#include <algorithm>
#include <array>

namespace {

constexpr GLint R = GL_RED, G = GL_GREEN, B = GL_BLUE, A = GL_ALPHA, ONE = GL_ONE, ZERO = GL_ZERO;

// The 32-bit formats ask for unsized RGBA: the driver then stores texels in the order they are uploaded
// (B, G, R, A, as Direct3D keeps them), so uploads and read-backs are copies. Asked for RGBA8, Mesa's
// software driver stores R, G, B, A and swaps every texel of every upload, three times the upload's cost.
// A8 reads as (0, 0, 0, a) and L8 as (l, l, l, 1), as Direct3D 9 samples them. V8U8 and V16U16 keep U in
// r and V in g, signed, -1..1.
constexpr std::array<TextureFormatInfo, 9> kFormats = {{
    {D3DFMT_A8R8G8B8, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, {R, G, B, A}, 4, false, true, true},
    {D3DFMT_X8R8G8B8, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, {R, G, B, ONE}, 4, false, true, true},
    {D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {ZERO, ZERO, ZERO, R}, 1, false, false, true},
    {D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {R, R, R, ONE}, 1, false, false, true},
    {D3DFMT_V8U8, GL_RG8_SNORM, GL_RG, GL_BYTE, {R, G, ONE, ONE}, 2, false, false, false},
    {D3DFMT_V16U16, GL_RG16_SNORM, GL_RG, GL_SHORT, {R, G, ONE, ONE}, 4, false, false, false},
    {D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, {R, G, B, A}, 8, true, false, false},
    {D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {R, G, B, A}, 16, true, false, false},
    {D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {R, G, B, A}, 16, true, false, false},
}};

}  // namespace

const TextureFormatInfo* FindTextureFormat(D3DFORMAT requested) {
  // Direct3D 9 hardware offered no 24-bit textures; code that asks for one reads 4-byte texels back.
  if (requested == D3DFMT_R8G8B8) requested = D3DFMT_X8R8G8B8;
  for (const TextureFormatInfo& info : kFormats) {
    if (info.format == requested) return &info;
  }
  return nullptr;
}

UINT RowPitch(const TextureFormatInfo& info, UINT width) {
  if (info.compressed) return std::max(1u, (width + 3) / 4) * info.bytesPerElement;
  return width * info.bytesPerElement;
}

UINT RowCount(const TextureFormatInfo& info, UINT height) {
  return info.compressed ? std::max(1u, (height + 3) / 4) : height;
}

void AverageLevel(const TextureFormatInfo& info, const std::uint8_t* source, UINT sourceWidth,
                  UINT sourceHeight, UINT sourcePitch, std::uint8_t* target, UINT targetWidth,
                  UINT targetHeight, UINT targetPitch) {
  const UINT bpp = info.bytesPerElement;
  for (UINT y = 0; y < targetHeight; ++y) {
    const UINT y0 = std::min(2 * y, sourceHeight - 1), y1 = std::min(2 * y + 1, sourceHeight - 1);
    for (UINT x = 0; x < targetWidth; ++x) {
      const UINT x0 = std::min(2 * x, sourceWidth - 1), x1 = std::min(2 * x + 1, sourceWidth - 1);
      for (UINT c = 0; c < bpp; ++c) {
        const UINT sum = source[y0 * sourcePitch + x0 * bpp + c] + source[y0 * sourcePitch + x1 * bpp + c] +
                         source[y1 * sourcePitch + x0 * bpp + c] + source[y1 * sourcePitch + x1 * bpp + c];
        target[y * targetPitch + x * bpp + c] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
    }
  }
}
