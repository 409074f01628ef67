// Reading the EXIF orientation tag of JPEG, PNG, WebP and TIFF files and turning their pixels upright.
#include "platform/image/exif_orientation.h"

#include <cstring>
#include <optional>
#include <utility>

#include "platform/image/picture_sniff.h"

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;

// A bounds-checked view of the TIFF structure inside the Exif segment, in the byte order it declares.
class TiffView {
 public:
  TiffView(std::span<const std::uint8_t> bytes, bool big_endian) : bytes_(bytes), big_endian_(big_endian) {}

  std::optional<std::uint16_t> U16(std::size_t at) const {
    if (at > bytes_.size() || bytes_.size() - at < 2) return std::nullopt;
    const std::uint8_t a = bytes_[at], b = bytes_[at + 1];
    return static_cast<std::uint16_t>(big_endian_ ? (a << 8) | b : (b << 8) | a);
  }

  std::optional<std::uint32_t> U32(std::size_t at) const {
    const auto hi = U16(big_endian_ ? at : at + 2), lo = U16(big_endian_ ? at + 2 : at);
    if (!hi || !lo) return std::nullopt;
    return (std::uint32_t{*hi} << 16) | *lo;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool big_endian_;
};

// The orientation in a TIFF block ("II*\0" or "MM\0*", then the offset of IFD0); 1 when absent.
int OrientationInTiff(std::span<const std::uint8_t> tiff) {
  if (tiff.size() < 8) return 1;
  bool big_endian = false;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    big_endian = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    big_endian = true;
  } else {
    return 1;
  }
  const TiffView view(tiff, big_endian);
  if (view.U16(2) != 42) return 1;
  const auto ifd = view.U32(4);
  if (!ifd) return 1;
  const auto count = view.U16(*ifd);
  if (!count) return 1;
  // Each entry: tag, type, value count, then the value itself when it fits in four bytes.
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t entry = std::size_t{*ifd} + 2 + 12 * i;
    const auto tag = view.U16(entry);
    if (!tag) return 1;  // the directory runs past the segment
    if (*tag != kOrientationTag) continue;
    if (view.U16(entry + 2) != kTypeShort || view.U32(entry + 4) != 1u) return 1;
    const auto value = view.U16(entry + 8);
    return value && *value >= 1 && *value <= 8 ? *value : 1;
  }
  return 1;
}

// Where output pixel (x, y) of a picture w × h (as stored) comes from, for each orientation. The output
// is w × h for 1 to 4 and h × w for 5 to 8.
std::pair<std::uint32_t, std::uint32_t> SourceOf(int orientation, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                                                 std::uint32_t h) {
  switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    default: return {x, y};
  }
}

void OrientLevel(PictureLevel& level, PictureFormat format, int orientation) {
  const std::uint32_t w = level.width, h = level.height;
  const bool swap = orientation >= 5;
  const std::uint32_t out_w = swap ? h : w, out_h = swap ? w : h;
  const std::size_t bpp = BytesPerElement(format);

  PictureLevel out;
  out.width = out_w;
  out.height = out_h;
  out.pitch = RowPitch(format, out_w);
  out.bytes.resize(LevelSize(format, out_w, out_h));
  for (std::uint32_t y = 0; y < out_h; ++y) {
    for (std::uint32_t x = 0; x < out_w; ++x) {
      const auto [sx, sy] = SourceOf(orientation, x, y, w, h);
      std::memcpy(&out.bytes[y * out.pitch + x * bpp], &level.bytes[sy * level.pitch + sx * bpp], bpp);
    }
  }
  level = std::move(out);
}

}  // namespace

namespace {

// The first Exif APP1 segment before the image data; each segment is FF, a marker byte, then a
// big-endian length that counts itself but not the marker.
int JpegOrientation(std::span<const std::uint8_t> bytes) {
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != 0xFF) return 1;
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 1;  // start of scan or end of image: no tag before the pixels
    const std::size_t length = (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
    if (length < 2 || length > bytes.size() - at - 2) return 1;
    const auto segment = bytes.subspan(at + 4, length - 2);
    if (marker == 0xE1 && segment.size() >= 6 && std::memcmp(segment.data(), "Exif\0\0", 6) == 0) {
      return OrientationInTiff(segment.subspan(6));
    }
    at += 2 + length;
  }
  return 1;
}

// The "EXIF" chunk of a WebP file: after the 12-byte RIFF header, chunks of a four-letter name, a
// little-endian size and the data padded to an even length. Its data is a TIFF block, which some
// writers put after an "Exif\0\0" prefix as in JPEG.
int WebPOrientation(std::span<const std::uint8_t> bytes) {
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::size_t size = std::size_t{bytes[at + 4]} | std::size_t{bytes[at + 5]} << 8 |
                             std::size_t{bytes[at + 6]} << 16 | std::size_t{bytes[at + 7]} << 24;
    if (size > bytes.size() - at - 8) return 1;
    auto chunk = bytes.subspan(at + 8, size);
    if (std::memcmp(bytes.data() + at, "EXIF", 4) == 0) {
      if (chunk.size() >= 6 && std::memcmp(chunk.data(), "Exif\0\0", 6) == 0) chunk = chunk.subspan(6);
      return OrientationInTiff(chunk);
    }
    at += 8 + size + (size & 1);
  }
  return 1;
}

// The "eXIf" chunk of a PNG file, a TIFF block: after the 8-byte signature, chunks of a big-endian
// length, a four-letter name, the data and a CRC. Writers put it before or after the image data.
int PngOrientation(std::span<const std::uint8_t> bytes) {
  std::size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const std::size_t size = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                             std::size_t{bytes[at + 2]} << 8 | std::size_t{bytes[at + 3]};
    if (size > bytes.size() - at - 12) return 1;
    if (std::memcmp(bytes.data() + at + 4, "eXIf", 4) == 0) return OrientationInTiff(bytes.subspan(at + 8, size));
    if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) return 1;
    at += 12 + size;
  }
  return 1;
}

}  // namespace

int ReadExifOrientation(std::span<const std::uint8_t> bytes) {
  switch (SniffPicture(bytes)) {
    case PictureFile::Jpeg: return JpegOrientation(bytes);
    case PictureFile::Png: return PngOrientation(bytes);
    case PictureFile::WebP: return WebPOrientation(bytes);
    case PictureFile::Tiff: return OrientationInTiff(bytes);  // the file's own first directory
    default: return 1;
  }
}

void ApplyExifOrientation(Picture& picture, int orientation) {
  if (orientation < 2 || orientation > 8 || IsBlockCompressed(picture.format) || !picture.ok()) return;
  for (PictureLevel& level : picture.levels) OrientLevel(level, picture.format, orientation);
  picture.width = picture.levels.front().width;
  picture.height = picture.levels.front().height;
}
