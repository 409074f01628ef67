// Format arithmetic and the choice of decoder for a picture's bytes.
#include "platform/image/picture.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "platform/image/dds_reader.h"
#include "platform/image/exif_orientation.h"
#include "platform/image/jpeg_decoder.h"
#include "platform/image/picture_resample.h"
#include "platform/image/stb_decoder.h"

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
  const std::size_t elements = IsBlockCompressed(format) ? std::max<std::size_t>(1, (std::size_t{width} + 3) / 4)
                                                         : std::size_t{width};
  return elements * BytesPerElement(format);
}

std::size_t LevelSize(PictureFormat format, std::uint32_t width, std::uint32_t height) {
  const std::size_t rows = IsBlockCompressed(format) ? std::max<std::size_t>(1, (std::size_t{height} + 3) / 4)
                                                     : std::size_t{height};
  return RowPitch(format, width) * rows;
}

std::uint32_t FullMipCount(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t largest = std::max<std::uint32_t>({width, height, 1});
  return static_cast<std::uint32_t>(std::bit_width(largest));
}

Picture PictureError(std::string message) {
  Picture picture;
  picture.error = std::move(message);
  return picture;
}

namespace {

bool IsDds(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0;
}

}  // namespace

Picture DecodePicture(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return PictureError("no bytes");
  if (IsDds(bytes)) return ReadDds(bytes);

  Picture picture = DecodeWithStb(bytes);
  if (picture.ok() && IsJpeg(bytes)) ApplyExifOrientation(picture, ReadExifOrientation(bytes));
  return picture;
}

namespace {

// EXIF orientations 5 to 8 store the picture on its side.
bool StoredOnItsSide(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace

PictureExtent PictureHeaderSize(std::span<const std::uint8_t> bytes) {
  if (IsDds(bytes)) {
    const Picture header = ReadDds(bytes);  // DDS photographs are rare; its reader has no header-only path
    return header.ok() ? PictureExtent{header.width, header.height} : PictureExtent{};
  }
  std::uint32_t width = 0, height = 0;
  if (!StbPictureSize(bytes, &width, &height)) return {};
  if (IsJpeg(bytes) && StoredOnItsSide(ReadExifOrientation(bytes))) std::swap(width, height);
  return {width, height};
}

Picture DecodePictureScaled(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                            DecodePace* pace) {
  if (bytes.empty()) return PictureError("no bytes");
  if (IsDds(bytes)) return ReadDds(bytes);
  if (IsJpeg(bytes)) {
    const int orientation = ReadExifOrientation(bytes);
    std::uint32_t storedWidth = width, storedHeight = height;
    if (StoredOnItsSide(orientation)) std::swap(storedWidth, storedHeight);
    Picture picture = DecodeJpegAtLeast(bytes, storedWidth, storedHeight, pace);
    // What libjpeg cannot read (CMYK, some damage) stb may still manage.
    if (!picture.ok()) picture = DecodeWithStb(bytes);
    if (!picture.ok()) return picture;
    picture = ShrinkPicture(std::move(picture), storedWidth, storedHeight, pace);
    ApplyExifOrientation(picture, orientation);
    return picture;
  }
  return ShrinkPicture(DecodeWithStb(bytes), width, height, pace);
}
