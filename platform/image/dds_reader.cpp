// DDS: a 4-byte magic, a 124-byte header with a 32-byte pixel-format block, then each mip level's rows,
// tightly packed, largest level first.
#include "platform/image/dds_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kHeaderEnd = 128;  // magic + header: the first level starts here

// Header flags and capabilities that matter here.
constexpr std::uint32_t kFlagDepth = 0x800000;
constexpr std::uint32_t kCaps2Cubemap = 0x200;
constexpr std::uint32_t kCaps2Volume = 0x200000;
// Pixel-format flags.
constexpr std::uint32_t kPfAlphaPixels = 0x1;
constexpr std::uint32_t kPfAlpha = 0x2;
constexpr std::uint32_t kPfFourCC = 0x4;
constexpr std::uint32_t kPfRgb = 0x40;
constexpr std::uint32_t kPfLuminance = 0x20000;
constexpr std::uint32_t kPfBumpDuDv = 0x80000;

// Packs the characters with the first in the low byte, matching how U32 reads the field: "DXT1" is
// 0x31545844. It is constexpr so that it can serve as a case label, and the casts to unsigned keep
// a negative char from spreading its sign bits.
constexpr std::uint32_t FourCC(const char (&code)[5]) {
  return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
         std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
}

// Little-endian read without a range check. The callers stay inside the 124 header bytes, whose
// presence ReadDds checks first. Widening before the shift keeps a high top byte out of the sign
// bit of an int.
std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
         std::uint32_t{bytes[at + 3]} << 24;
}

// The fields stand in file order, because ReadDds fills them by position.
struct PixelFormatBlock {
  std::uint32_t size, flags, fourcc, bits, r, g, b, a;
};

// How the stored pixels become a picture: kept as they are, or 8-bit RGB channels gathered from byte
// positions into B, G, R, A order.
struct Layout {
  PictureFormat format = PictureFormat::Unknown;
  std::uint32_t stored_bytes = 0;  // per pixel (per block for DXT) in the file
  // While this is false the bytes are copied as they are, and neither stored_bytes nor the channel
  // positions are read.
  bool rearrange = false;
  int r_byte = 0, g_byte = 0, b_byte = 0, a_byte = -1;  // source byte of each channel; −1 = opaque
};

// The byte a mask of 8 bits selects, or −1 when it is not one whole byte inside the pixel.
int ByteOfMask(std::uint32_t mask, std::uint32_t pixel_bytes) {
  // The mask 0x00FF0000 gives byte 2. In a 24-bit pixel 0xFF000000 gives −1, since byte 3 lies
  // outside its three bytes; 0x0FF0 gives −1 because it starts at bit 4.
  if (mask == 0 || std::popcount(mask) != 8) return -1;
  const int shift = std::countr_zero(mask);
  if (shift % 8 != 0 || std::uint32_t(shift / 8) >= pixel_bytes) return -1;
  return shift / 8;
}

std::string FourCCText(std::uint32_t code) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
    text += (c >= 32 && c < 127) ? c : '?';
  }
  return text + " (" + std::to_string(code) + ")";
}

Layout Kept(PictureFormat format) { return Layout{format, BytesPerElement(format)}; }

// Takes the channel order from the masks, so RGB and BGR files go through the same path. On
// failure it sets the error and returns a layout whose format is Unknown.
Layout RgbLayout(const PixelFormatBlock& pf, std::string& error) {
  const std::uint32_t pixel_bytes = pf.bits / 8;
  if ((pf.bits != 24 && pf.bits != 32)) {
    error = "DDS RGB with " + std::to_string(pf.bits) + " bits per pixel not supported";
    return {};
  }
  Layout layout;
  layout.stored_bytes = pixel_bytes;
  layout.r_byte = ByteOfMask(pf.r, pixel_bytes);
  layout.g_byte = ByteOfMask(pf.g, pixel_bytes);
  layout.b_byte = ByteOfMask(pf.b, pixel_bytes);
  // Alpha counts only when the flag is set and the mask is not zero; otherwise the picture is
  // X8R8G8B8 and FillLevel writes 255. A declared alpha mask that ByteOfMask refuses is an error,
  // not an opaque picture.
  const bool alpha = (pf.flags & kPfAlphaPixels) != 0 && pf.a != 0;
  layout.a_byte = alpha ? ByteOfMask(pf.a, pixel_bytes) : -1;
  if (layout.r_byte < 0 || layout.g_byte < 0 || layout.b_byte < 0 || (alpha && layout.a_byte < 0)) {
    error = "DDS RGB masks not 8 bits per channel";
    return {};
  }
  layout.format = alpha ? PictureFormat::A8R8G8B8 : PictureFormat::X8R8G8B8;
  layout.rearrange = true;
  return layout;
}

// The order of the tests matters: DDPF_ALPHAPIXELS also accompanies RGB, so the alpha-only case
// must come after it, or a 32-bit picture with alpha would be refused there. Every failing path
// sets the error and returns format Unknown, which ReadDds tests.
Layout LayoutOf(const PixelFormatBlock& pf, std::string& error) {
  if ((pf.flags & kPfFourCC) != 0) {
    switch (pf.fourcc) {
      case FourCC("DXT1"): return Kept(PictureFormat::DXT1);
      case FourCC("DXT3"): return Kept(PictureFormat::DXT3);
      case FourCC("DXT5"): return Kept(PictureFormat::DXT5);
      // Some writers put the Direct3D format number in the FourCC field instead of masks.
      case 21: return Layout{PictureFormat::A8R8G8B8, 4, true, 2, 1, 0, 3};
      // The stored bytes are B, G, R and a filler, so red is at 2 and blue at 0; the −1 replaces
      // the filler with 255.
      case 22: return Layout{PictureFormat::X8R8G8B8, 4, true, 2, 1, 0, -1};
      case 28: return Kept(PictureFormat::A8);
      case 50: return Kept(PictureFormat::L8);
      case 60: return Kept(PictureFormat::V8U8);
      case 64: return Kept(PictureFormat::V16U16);
      default: break;
    }
    error = "DDS FourCC " + FourCCText(pf.fourcc) + " not supported";
    return {};
  }
  if ((pf.flags & kPfBumpDuDv) != 0) {
    // The masks must match exactly because these texels are kept without rearranging: U in the low
    // half, V in the high half.
    if (pf.bits == 16 && pf.r == 0x00FF && pf.g == 0xFF00) return Kept(PictureFormat::V8U8);
    if (pf.bits == 32 && pf.r == 0x0000FFFF && pf.g == 0xFFFF0000) return Kept(PictureFormat::V16U16);
    error = "DDS bump format with " + std::to_string(pf.bits) + " bits not supported";
    return {};
  }
  if ((pf.flags & kPfLuminance) != 0) {
    // Luminance with alpha is refused, since L8 has no place for the second channel.
    if (pf.bits == 8 && pf.r == 0xFF && (pf.flags & kPfAlphaPixels) == 0) return Kept(PictureFormat::L8);
    error = "DDS luminance format with " + std::to_string(pf.bits) + " bits not supported";
    return {};
  }
  if ((pf.flags & kPfRgb) != 0) return RgbLayout(pf, error);
  // Alpha only: writers mark it DDPF_ALPHA or, some of them, DDPF_ALPHAPIXELS alone.
  if ((pf.flags & (kPfAlpha | kPfAlphaPixels)) != 0) {
    if (pf.bits == 8 && pf.a == 0xFF) return Kept(PictureFormat::A8);
    error = "DDS alpha format with " + std::to_string(pf.bits) + " bits not supported";
    return {};
  }
  error = "DDS pixel format not recognised";
  return {};
}

// Size in the file, which differs from the size in memory for 24-bit pixels: a 5 × 3 level takes
// 45 bytes here and 60 once FillLevel has widened it. Rows carry no padding.
std::size_t StoredLevelSize(const Layout& layout, std::uint32_t width, std::uint32_t height) {
  if (!layout.rearrange) return LevelSize(layout.format, width, height);
  return std::size_t{width} * height * layout.stored_bytes;
}

// The level's bytes must already have their final size, and the input must hold StoredLevelSize
// bytes; ReadDds ensures both before the call.
void FillLevel(PictureLevel& level, const Layout& layout, const std::uint8_t* in) {
  if (!layout.rearrange) {
    std::memcpy(level.bytes.data(), in, level.bytes.size());
    return;
  }
  std::uint8_t* out = level.bytes.data();
  const std::size_t pixels = std::size_t{level.width} * level.height;
  for (std::size_t i = 0; i < pixels; ++i, in += layout.stored_bytes, out += 4) {
    out[0] = in[layout.b_byte];
    out[1] = in[layout.g_byte];
    out[2] = in[layout.r_byte];
    out[3] = layout.a_byte >= 0 ? in[layout.a_byte] : std::uint8_t{0xFF};
  }
}

}  // namespace

Picture ReadDds(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderEnd) return PictureError("DDS header truncated");
  if (std::memcmp(bytes.data(), "DDS ", 4) != 0) return PictureError("not a DDS file");
  // Offsets below count from after the magic, so height at 8 is byte 12 of the file.
  const auto header = bytes.subspan(4);
  const std::uint32_t header_size = U32(header, 0), flags = U32(header, 4);
  const std::uint32_t height = U32(header, 8), width = U32(header, 12);
  const std::uint32_t mip_count = U32(header, 24), caps2 = U32(header, 108);
  const PixelFormatBlock pf{U32(header, 72), U32(header, 76), U32(header, 80), U32(header, 84),
                            U32(header, 88), U32(header, 92), U32(header, 96), U32(header, 100)};

  if (header_size != 124 || pf.size != 32) return PictureError("DDS header damaged");
  if ((caps2 & (kCaps2Cubemap | kCaps2Volume)) != 0 || (flags & kFlagDepth) != 0) {
    return PictureError("DDS cube maps and volumes not supported");
  }
  // Zero sides are refused here, and the product is taken in 64 bits so that it cannot wrap before
  // the comparison.
  if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      std::uint64_t{width} * height > kMaxPicturePixels) {
    return PictureError("DDS size " + std::to_string(width) + " x " + std::to_string(height) + " out of range");
  }
  const std::uint32_t levels = mip_count == 0 ? 1 : mip_count;
  // The count comes straight from the file; this limit bounds both loops and the resize of the
  // level list.
  if (levels > FullMipCount(width, height)) {
    return PictureError("DDS declares " + std::to_string(mip_count) + " levels for " + std::to_string(width) + " x " +
                        std::to_string(height));
  }

  std::string error;
  const Layout layout = LayoutOf(pf, error);
  if (layout.format == PictureFormat::Unknown) return PictureError(error);

  // Check the whole chain against the bytes before allocating any of it.
  std::size_t needed = 0;
  for (std::uint32_t i = 0; i < levels; ++i) {
    // Sides halve, rounding down, and stop at 1: 8 × 2 is followed by 4 × 1, 2 × 1 and 1 × 1.
    needed += StoredLevelSize(layout, std::max(1u, width >> i), std::max(1u, height >> i));
  }
  // The subtraction cannot wrap, as the size was checked against kHeaderEnd at the top. Bytes
  // beyond the last level are ignored.
  if (bytes.size() - kHeaderEnd < needed) {
    return PictureError("DDS data truncated: " + std::to_string(bytes.size() - kHeaderEnd) + " bytes for " +
                        std::to_string(needed));
  }

  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.format = layout.format;
  picture.levels.resize(levels);
  const std::uint8_t* in = bytes.data() + kHeaderEnd;
  // Must step through the same sizes as the loop that summed them, so that the input pointer stays
  // within the checked bytes.
  for (std::uint32_t i = 0; i < levels; ++i) {
    PictureLevel& level = picture.levels[i];
    level.width = std::max(1u, width >> i);
    level.height = std::max(1u, height >> i);
    level.pitch = RowPitch(layout.format, level.width);
    level.bytes.resize(LevelSize(layout.format, level.width, level.height));
    FillLevel(level, layout, in);
    in += StoredLevelSize(layout, level.width, level.height);
  }
  return picture;
}
