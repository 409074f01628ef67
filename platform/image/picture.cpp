// Format arithmetic and the choice of decoder for a picture's bytes.
#include "platform/image/picture.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "platform/image/dds_reader.h"
#include "platform/image/exif_orientation.h"
#include "platform/image/heif_decoder.h"
#include "platform/image/jpeg_decoder.h"
#include "platform/image/picture_resample.h"
#include "platform/image/picture_sniff.h"
#include "platform/image/stb_decoder.h"
#include "platform/image/tiff_decoder.h"
#include "platform/image/webp_decoder.h"

const char* PictureFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::A8R8G8B8: return "A8R8G8B8";
    case PictureFormat::X8R8G8B8: return "X8R8G8B8";
    case PictureFormat::A8: return "A8";
    case PictureFormat::L8: return "L8";
    case PictureFormat::V8U8: return "V8U8";
    case PictureFormat::V16U16: return "V16U16";
    case PictureFormat::DXT1: return "DXT1";
    case PictureFormat::DXT3: return "DXT3";
    case PictureFormat::DXT5: return "DXT5";
    case PictureFormat::Unknown: break;
  }
  return "Unknown";
}

bool IsBlockCompressed(PictureFormat format) {
  return format == PictureFormat::DXT1 || format == PictureFormat::DXT3 || format == PictureFormat::DXT5;
}

std::uint32_t BytesPerElement(PictureFormat format) {
  switch (format) {
    case PictureFormat::A8R8G8B8:
    case PictureFormat::X8R8G8B8:
    case PictureFormat::V16U16: return 4;
    case PictureFormat::V8U8: return 2;
    case PictureFormat::A8:
    case PictureFormat::L8: return 1;
    case PictureFormat::DXT1: return 8;
    case PictureFormat::DXT3:
    case PictureFormat::DXT5: return 16;
    case PictureFormat::Unknown: break;
  }
  return 0;
}

std::size_t RowPitch(PictureFormat format, std::uint32_t width) {
  // Rounds up to whole blocks: a DXT1 row 5 pixels wide takes (5 + 3) / 4 = 2 blocks, 16 bytes.
  // The max makes even a width of 0 count as one block, while an uncompressed row of width 0 has
  // no bytes.
  const std::size_t elements = IsBlockCompressed(format) ? std::max<std::size_t>(1, (std::size_t{width} + 3) / 4)
                                                         : std::size_t{width};
  return elements * BytesPerElement(format);
}

std::size_t LevelSize(PictureFormat format, std::uint32_t width, std::uint32_t height) {
  // Rows round up like columns: a DXT5 level of 10 × 6 is 3 blocks by 2, so 48 × 2 = 96 bytes.
  const std::size_t rows = IsBlockCompressed(format) ? std::max<std::size_t>(1, (std::size_t{height} + 3) / 4)
                                                     : std::size_t{height};
  return RowPitch(format, width) * rows;
}

std::uint32_t FullMipCount(std::uint32_t width, std::uint32_t height) {
  // The 1 in the list gives a 0 × 0 picture one level instead of none. For 300 × 200 the largest
  // side needs 9 bits, and the chain 300, 150, 75, 37, 18, 9, 4, 2, 1 has 9 levels.
  const std::uint32_t largest = std::max<std::uint32_t>({width, height, 1});
  return static_cast<std::uint32_t>(std::bit_width(largest));
}

// What marks the failure is the empty list of levels, which ok() tests; the message only explains
// it.
Picture PictureError(std::string message) {
  Picture picture;
  picture.error = std::move(message);
  return picture;
}

namespace {

bool IsDds(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0;
}

// EXIF orientations 5 to 8 store the picture on its side.
bool StoredOnItsSide(int orientation) { return orientation >= 5 && orientation <= 8; }

// The picture as its file stores it, at its own size, or for WebP at `width` × `height` as stored when
// both are given (libwebp scales while decoding; the others are shrunk afterwards).
Picture DecodeStored(std::span<const std::uint8_t> bytes, PictureFile file, std::uint32_t width, std::uint32_t height,
                     DecodePace* pace) {
  // Only the WebP decoder is given the size, so callers must be ready for a larger picture from
  // the others. A JPEG arriving from DecodePicture takes the default branch and is decoded by stb.
  switch (file) {
    case PictureFile::Tiff: return DecodeTiff(bytes, pace);
    case PictureFile::WebP: return DecodeWebP(bytes, width, height, pace);
    // stb's own tests of the bytes decide the rest, as they always have for documents' pictures.
    default: return DecodeWithStb(bytes);
  }
}

}  // namespace

Picture DecodePicture(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return PictureError("no bytes");
  if (IsDds(bytes)) return ReadDds(bytes);
  const PictureFile file = SniffPicture(bytes);
  // Leaves before the EXIF step: libheif has already applied the file's transforms, and a second
  // turn would put an upright photo on its side.
  if (file == PictureFile::Heif || file == PictureFile::Avif) return DecodeHeif(bytes);
  // 0 × 0 asks for the picture at its own size.
  Picture picture = DecodeStored(bytes, file, 0, 0, nullptr);
  if (picture.ok()) ApplyExifOrientation(picture, ReadExifOrientation(bytes));
  return picture;
}

PictureExtent PictureHeaderSize(std::span<const std::uint8_t> bytes) {
  if (IsDds(bytes)) {
    const Picture header = ReadDds(bytes);  // DDS photographs are rare; its reader has no header-only path
    return header.ok() ? PictureExtent{header.width, header.height} : PictureExtent{};
  }
  std::uint32_t width = 0, height = 0;
  bool known = false;
  switch (SniffPicture(bytes)) {
    case PictureFile::Tiff: known = TiffSize(bytes, &width, &height); break;
    case PictureFile::WebP: known = WebPSize(bytes, &width, &height); break;
    case PictureFile::Heif:
    // Returns directly, past the swap below, because this size is already the upright one.
    case PictureFile::Avif: return HeifSize(bytes, &width, &height) ? PictureExtent{width, height} : PictureExtent{};
    default: known = StbPictureSize(bytes, &width, &height); break;
  }
  if (!known) return {};
  // A photo stored as 4000 × 3000 with orientation 6 is reported as 3000 × 4000. Orientations 2 to
  // 4 mirror or turn by 180° and leave the sides as they are.
  if (StoredOnItsSide(ReadExifOrientation(bytes))) std::swap(width, height);
  return {width, height};
}

// Works in the file's own axes until the last step. For a 4000 × 3000 JPEG with orientation 6 and
// a target of 300 × 400, the stored target is 400 × 300; the decoder's 1/8 scale gives 500 × 375,
// which is shrunk to 400 × 300 and then turned to 300 × 400.
Picture DecodePictureScaled(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                            DecodePace* pace) {
  if (bytes.empty()) return PictureError("no bytes");
  if (IsDds(bytes)) return ReadDds(bytes);
  const PictureFile file = SniffPicture(bytes);
  if (file == PictureFile::Heif || file == PictureFile::Avif) {
    return ShrinkPicture(DecodeHeif(bytes, pace), width, height, pace);  // already upright
  }
  // Read before decoding, since the size to ask the decoder for depends on it.
  const int orientation = ReadExifOrientation(bytes);
  std::uint32_t storedWidth = width, storedHeight = height;
  if (StoredOnItsSide(orientation)) std::swap(storedWidth, storedHeight);
  Picture picture;
  if (file == PictureFile::Jpeg) {
    picture = DecodeJpegAtLeast(bytes, storedWidth, storedHeight, pace);
    // What libjpeg cannot read (CMYK, some damage) stb may still manage; when it cannot either, libjpeg's
    // reason (a file cut short, say) tells more than stb's.
    if (!picture.ok()) {
      // `picture` is replaced only on success, so otherwise libjpeg's error stays in it. stb's
      // picture comes at full size, and the shrinking below brings it down.
      if (Picture other = DecodeWithStb(bytes); other.ok()) picture = std::move(other);
    }
  } else {
    picture = DecodeStored(bytes, file, storedWidth, storedHeight, pace);
  }
  if (!picture.ok()) return picture;
  // Shrinking takes the stored sizes, so it has to come before the turn. It also leaves fewer
  // pixels for the turn, which copies them one at a time.
  picture = ShrinkPicture(std::move(picture), storedWidth, storedHeight, pace);
  ApplyExifOrientation(picture, orientation);
  return picture;
}
