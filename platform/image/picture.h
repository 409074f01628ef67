// Pictures decoded on the CPU: pixel rows top first, in the memory layout of the Direct3D format they
// will be uploaded as, with every mip level the source holds.
//
// Call order: DecodePicture(bytes) → a Picture (or one with no levels and an error message) → the
// texture glue uploads it. The picture owns its bytes; nothing here touches the device.
//
// Does not: scale to powers of two (textures keep the picture's own size), convert DXT blocks to pixels,
// or log (the caller decides whether a failure is worth a line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class DecodePace;

// Pixel layouts, named like the Direct3D formats they match byte for byte (little-endian words: A8R8G8B8
// is stored B, G, R, A; V8U8 is U then V, both signed; V16U16 is U then V, signed 16-bit).
enum class PictureFormat : std::uint8_t {
  Unknown = 0,
  A8R8G8B8,
  X8R8G8B8,  // the X byte is 0xFF in every decoded picture
  A8,
  L8,
  V8U8,
  V16U16,
  DXT1,  // 4×4 blocks of 8 bytes
  DXT3,  // 4×4 blocks of 16 bytes
  DXT5,  // 4×4 blocks of 16 bytes
};

const char* PictureFormatName(PictureFormat format);
bool IsBlockCompressed(PictureFormat format);
// Bytes per pixel, or per 4×4 block for the DXT formats; 0 for Unknown.
std::uint32_t BytesPerElement(PictureFormat format);
// Bytes of one row (of pixels, or of 4×4 blocks) and of a whole level, both tightly packed; 0 for Unknown.
std::size_t RowPitch(PictureFormat format, std::uint32_t width);
std::size_t LevelSize(PictureFormat format, std::uint32_t width, std::uint32_t height);
// Number of levels in a full chain down to 1 × 1: floor(log2(max(w, h))) + 1.
std::uint32_t FullMipCount(std::uint32_t width, std::uint32_t height);

// One mip level: size in pixels and tightly packed rows, top row (or top row of blocks) first.
struct PictureLevel {
  std::uint32_t width = 0;        // pixels
  std::uint32_t height = 0;       // pixels
  std::size_t pitch = 0;          // bytes per row of pixels, or per row of 4×4 blocks
  std::vector<std::uint8_t> bytes;  // pitch × rows (rows of blocks for DXT)
};

struct Picture {
  std::uint32_t width = 0;   // pixels of level 0, after any EXIF orientation
  std::uint32_t height = 0;  // pixels of level 0
  PictureFormat format = PictureFormat::Unknown;
  std::vector<PictureLevel> levels;  // level 0 first; each half the size of the one before, at least 1
  std::string error;                 // why decoding failed; empty on success

  bool ok() const { return !levels.empty(); }
};

// Largest picture any decoder accepts, so that a damaged size field cannot ask for gigabytes: 16384 on a
// side (the largest texture Direct3D 9 hardware offered) and 64 M pixels in all (256 MB as A8R8G8B8).
inline constexpr std::uint32_t kMaxPictureSide = 16384;
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 26;
// Most pixels a compressed picture file may declare per byte it holds. The formats stb reads fill a
// picture whose data ends early with black (BMP, TGA) or grey (JPEG) instead of failing, so a header of a
// few dozen bytes could otherwise ask for the largest picture, and the minutes and gigabytes of decoding,
// uploading and mip-mapping that come with it. Real files stay far below: photographs take a byte for a
// few pixels, and even a flat colour compresses to no more than about 260 pixels a byte in PNG and less
// in JPEG and the RLE formats. DDS files are checked against their exact data size instead.
inline constexpr std::uint64_t kMaxPixelsPerFileByte = 1024;

// A picture from file bytes in any format the program reads, told by its first bytes (picture_sniff.h):
// DDS, JPEG, PNG, BMP, GIF (its first frame), TGA, TIFF (its first picture), WebP (of an animation, its
// first frame), HEIF and AVIF. Photos come back upright: JPEG, PNG, WebP and TIFF by their EXIF
// orientation, HEIF by its own transforms. Pictures without alpha decode as X8R8G8B8, with alpha as
// A8R8G8B8; DDS keeps its stored format and levels. On failure the picture has no levels and `error`
// says why in one line.
Picture DecodePicture(std::span<const std::uint8_t> bytes);

// The upright width and height of the picture these file bytes hold, from the header alone (with its
// orientation, for every format above); 0 × 0 when the header gives no size within the picture limits.
struct PictureExtent {
  std::uint32_t width = 0, height = 0;
};
PictureExtent PictureHeaderSize(std::span<const std::uint8_t> bytes);

// A photograph decoded to `width` × `height` (upright; at most its own size, the aspect as the caller
// worked it out from PictureHeaderSize): JPEG at the smallest of the decoder's reduced sizes that covers
// it, then shrunk the rest of the way with an area filter; WebP at that size straight from libwebp;
// other formats decoded in full and shrunk. Turned upright as DecodePicture does. A DDS keeps its size
// and levels. Failure as DecodePicture. With a pace (decode_pace.h), the decoders and the shrinking step
// it between bands of rows (or for HEIF between tiles: a HEIF stored in one piece decodes in one go).
Picture DecodePictureScaled(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                            DecodePace* pace = nullptr);

// A failed picture with its reason, for the decoders.
Picture PictureError(std::string message);
