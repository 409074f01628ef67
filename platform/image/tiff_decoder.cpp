#include "platform/image/tiff_decoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/decode_pace.h"
#include "platform/image/picture_level.h"

namespace {

// The file bytes as libtiff's client I/O: reads and seeks within them, never writes, never maps.
struct Source {
  explicit Source(std::span<const std::uint8_t> file) : bytes(file) {}
  std::span<const std::uint8_t> bytes;
  toff_t at = 0;
  std::string error;  // libtiff's first error message for this file
};

tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size) {
  auto* source = static_cast<Source*>(handle);
  if (size <= 0 || source->at >= source->bytes.size()) return 0;
  const auto n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), source->bytes.size() - source->at);
  std::memcpy(buffer, source->bytes.data() + source->at, n);
  source->at += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t Write(thandle_t, void*, tmsize_t) { return -1; }

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  auto* source = static_cast<Source*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = source->at;
  if (whence == SEEK_END) base = source->bytes.size();
  // libtiff passes negative offsets for SEEK_CUR / SEEK_END as their two's complement.
  const toff_t target = base + offset;
  if (whence == SEEK_SET) {
    if (offset > source->bytes.size()) return static_cast<toff_t>(-1);
  } else if (target > source->bytes.size()) {
    return static_cast<toff_t>(-1);
  }
  source->at = whence == SEEK_SET ? offset : target;
  return source->at;
}

int Close(thandle_t) { return 0; }
toff_t Size(thandle_t handle) { return static_cast<Source*>(handle)->bytes.size(); }
int Map(thandle_t, void**, toff_t*) { return 0; }
void Unmap(thandle_t, void*, toff_t) {}

int Error(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto* source = static_cast<Source*>(user);
  if (source->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    source->error = OneLine(std::string(module != nullptr ? module : "libtiff") + ": " + text);
  }
  return 1;
}

int Warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }  // unknown tags and the like

struct TiffClose {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffClose>;

TiffHandle Open(Source& source) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, Error, &source);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Warning, &source);
  // A strip or tile buffer larger than the largest picture comes from a damaged header.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxPicturePixels * 4));
  // "m": the bytes are read through Read, never mapped (libtiff may write into a mapping).
  TiffHandle tiff(TIFFClientOpenExt("picture", "rm", &source, Read, Write, Seek, Close, Size, Map, Unmap, options));
  TIFFOpenOptionsFree(options);
  return tiff;
}

std::string Failure(const Source& source, const char* what) {
  return std::string(what) + (source.error.empty() ? "" : ": " + source.error);
}

// libtiff hands alpha pictures over premultiplied, whether the file stores them so or not; textures
// keep colour and alpha apart.
void Unpremultiply(std::vector<std::uint8_t>& bgra) {
  for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) {
    const unsigned a = bgra[i + 3];
    if (a == 0 || a == 255) continue;
    for (std::size_t c = i; c < i + 3; ++c) bgra[c] = static_cast<std::uint8_t>(std::min(255u, (bgra[c] * 255u + a / 2) / a));
  }
}

}  // namespace

bool TiffSize(std::span<const std::uint8_t> bytes, std::uint32_t* width, std::uint32_t* height) {
  Source source(bytes);
  const TiffHandle tiff = Open(source);
  std::uint32_t w = 0, h = 0;
  if (!tiff || TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &w) != 1 ||
      TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &h) != 1 || !PictureSizeProblem("TIFF", w, h).empty()) {
    return false;
  }
  *width = w;
  *height = h;
  return true;
}

Picture DecodeTiff(std::span<const std::uint8_t> bytes, DecodePace* pace) {
  Source source(bytes);
  const TiffHandle tiff = Open(source);
  if (!tiff) return PictureError(Failure(source, "not a TIFF picture"));
  std::uint32_t width = 0, height = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
  if (std::string problem = PictureSizeProblem("TIFF", width, height); !problem.empty()) {
    return PictureError(problem);
  }
  char message[1024] = {};
  if (TIFFRGBAImageOK(tiff.get(), message) != 1) return PictureError(OneLine(std::string("TIFF not supported: ") + message));
  TIFFRGBAImage image{};
  if (TIFFRGBAImageBegin(&image, tiff.get(), 1, message) != 1) {
    return PictureError(OneLine(std::string("TIFF does not decode: ") + message));
  }
  // The rows come as stored, top first; the caller turns them by the orientation tag. (libtiff's own
  // handling of the tag flips but cannot turn a picture on its side.)
  image.orientation = ORIENTATION_TOPLEFT;
  image.req_orientation = ORIENTATION_TOPLEFT;
  const bool alpha = image.alpha != 0;
  Picture picture = OneLevelPicture(alpha ? PictureFormat::A8R8G8B8 : PictureFormat::X8R8G8B8, width, height, pace);
  PictureLevel& level = picture.levels.front();

  // Bands of whole strips or tiles, so that none is decoded twice, and the pace stepped between them.
  std::uint32_t band = 0;
  if (TIFFIsTiled(tiff.get()) != 0) {
    TIFFGetField(tiff.get(), TIFFTAG_TILELENGTH, &band);
  } else {
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ROWSPERSTRIP, &band);
  }
  band = std::clamp(band, 1u, height);
  band *= std::max(1u, 64u / band);
  source.error.clear();  // what libtiff found wrong while opening it has got over
  bool ok = true;
  for (std::uint32_t y = 0; y < height && ok; y += band) {
    const std::uint32_t rows = std::min(band, height - y);
    image.row_offset = static_cast<int>(y);
    image.col_offset = 0;
    auto* raster = reinterpret_cast<std::uint32_t*>(level.bytes.data() + std::size_t{y} * level.pitch);
    ok = TIFFRGBAImageGet(&image, raster, width, rows) == 1 && source.error.empty();
    PaceStep(pace);
  }
  TIFFRGBAImageEnd(&image);
  if (!ok) return PictureError(Failure(source, "TIFF does not decode"));
  // libtiff packs each pixel as R, G, B, A bytes in memory.
  SwapRedBlue(level.bytes.data(), level.bytes.data(), level.bytes.size(), !alpha);
  if (alpha) Unpremultiply(level.bytes);
  return picture;
}
