// Telling picture formats from their first bytes.
#include "platform/image/picture_sniff.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view magic, std::size_t at = 0) {
  return bytes.size() >= at + magic.size() && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 |
         std::uint32_t{b[at + 3]};
}

// "BM", then after the 14-byte file header the size of a DIB header of one of the known versions.
bool IsBmp(std::span<const std::uint8_t> b) {
  if (!StartsWith(b, "BM") || b.size() < 18) return false;
  const std::uint32_t dib = Le32(b, 14);
  return dib == 12 || dib == 40 || dib == 52 || dib == 56 || dib == 64 || dib == 108 || dib == 124;
}

// A "ftyp" box first, whose major or compatible brands name a still picture. Videos (MP4, MOV, 3GP) are
// ftyp boxes too, with brands of their own.
PictureFile IsoPicture(std::span<const std::uint8_t> b) {
  if (b.size() < 16 || !StartsWith(b, "ftyp", 4)) return PictureFile::None;
  const std::uint32_t box = Be32(b, 0);
  if (box < 16 || box % 4 != 0) return PictureFile::None;
  const std::size_t end = std::min<std::size_t>({box, b.size(), kPictureSniffBytes});
  static constexpr std::array<std::string_view, 6> kHeif = {"heic", "heix", "heim", "heis", "mif1", "msf1"};
  static constexpr std::array<std::string_view, 2> kAvif = {"avif", "avis"};
  bool heif = false;
  // The major brand at 8, the minor version at 12, then compatible brands to the end of the box.
  for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
    const std::string_view brand(reinterpret_cast<const char*>(b.data() + at), 4);
    for (std::string_view avif : kAvif) {
      if (brand == avif) return PictureFile::Avif;
    }
    for (std::string_view name : kHeif) heif = heif || brand == name;
  }
  return heif ? PictureFile::Heif : PictureFile::None;
}

// TGA has no magic number, so every field of its 18-byte header must hold a value the format allows: a
// colour map only with the colour-mapped types and then with a known entry size, a known pixel depth, a
// size, and the reserved bits of the descriptor clear. Text, XML and JSON never pass (the colour map type
// byte is 0 or 1).
bool IsTga(std::span<const std::uint8_t> b) {
  if (b.size() < 18) return false;
  const std::uint8_t map_type = b[1], type = b[2];
  const bool mapped = type == 1 || type == 9, true_colour = type == 2 || type == 10, grey = type == 3 || type == 11;
  if (!mapped && !true_colour && !grey) return false;
  if (map_type != (mapped ? 1 : 0)) return false;
  if (mapped) {
    const std::uint8_t entry = b[7];
    if (entry != 15 && entry != 16 && entry != 24 && entry != 32) return false;
    if ((b[5] | b[6]) == 0) return false;  // an empty colour map
  } else if ((b[3] | b[4] | b[5] | b[6] | b[7]) != 0) {
    return false;
  }
  const unsigned width = b[12] | unsigned{b[13]} << 8, height = b[14] | unsigned{b[15]} << 8;
  const std::uint8_t depth = b[16], descriptor = b[17];
  const bool true_depth = depth == 15 || depth == 16 || depth == 24 || depth == 32;
  const bool depth_ok = grey ? depth == 8 || depth == 16 : mapped ? depth == 8 : true_depth;
  return width != 0 && height != 0 && depth_ok && (descriptor & 0xC0) == 0 && (descriptor & 0x0F) <= 8;
}

}  // namespace

PictureFile SniffPicture(std::span<const std::uint8_t> b) {
  if (b.size() > kPictureSniffBytes) b = b.first(kPictureSniffBytes);
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return PictureFile::Jpeg;
  if (StartsWith(b, "\x89PNG\r\n\x1a\n")) return PictureFile::Png;
  if (StartsWith(b, "GIF87a") || StartsWith(b, "GIF89a")) return PictureFile::Gif;
  if (StartsWith(b, std::string_view("II*\0", 4)) || StartsWith(b, std::string_view("MM\0*", 4)) ||
      StartsWith(b, std::string_view("II+\0", 4)) || StartsWith(b, std::string_view("MM\0+", 4))) {
    return PictureFile::Tiff;
  }
  if (StartsWith(b, "RIFF") && StartsWith(b, "WEBPVP8", 8)) return PictureFile::WebP;
  if (StartsWith(b, "DDS ") && b.size() >= 8 && Le32(b, 4) == 124) return PictureFile::Dds;
  if (IsBmp(b)) return PictureFile::Bmp;
  if (const PictureFile iso = IsoPicture(b); iso != PictureFile::None) return iso;
  if (IsTga(b)) return PictureFile::Tga;
  return PictureFile::None;
}

const char* PictureFileName(PictureFile file) {
  switch (file) {
    case PictureFile::Jpeg: return "JPEG";
    case PictureFile::Png: return "PNG";
    case PictureFile::Bmp: return "BMP";
    case PictureFile::Gif: return "GIF";
    case PictureFile::Tiff: return "TIFF";
    case PictureFile::WebP: return "WebP";
    case PictureFile::Heif: return "HEIF";
    case PictureFile::Avif: return "AVIF";
    case PictureFile::Dds: return "DDS";
    case PictureFile::Tga: return "TGA";
    case PictureFile::None: break;
  }
  return "none";
}
