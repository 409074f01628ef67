// Which picture file format a file holds, told from its first bytes alone: a folder of photographs holds
// sidecar files, videos, documents and misnamed files too, and a file's name says nothing for sure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class PictureFile : std::uint8_t {
  None = 0,  // not a picture this program reads: text, XMP, JSON, a video, a document, too short...
  Jpeg,
  Png,
  Bmp,
  Gif,
  Tiff,
  WebP,
  Heif,  // an ISO base media file whose brands name a HEIF still picture (HEIC and friends)
  Avif,  // the same with AV1 brands
  Dds,
  Tga,  // has no magic: told by a header whose every field holds a value TGA allows
};

// How many leading bytes SniffPicture needs at most to decide; fewer (a short file) are fine.
inline constexpr std::size_t kPictureSniffBytes = 64;

// The format of the picture whose file starts with these bytes, or None. Looks at no more than
// kPictureSniffBytes; decoding may still fail later on a damaged file.
PictureFile SniffPicture(std::span<const std::uint8_t> first_bytes);

// "JPEG", "PNG", ... for messages; "none" for None.
const char* PictureFileName(PictureFile file);
