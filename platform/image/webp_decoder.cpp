/*
 * Reads a WebP picture's size from its header, or decodes the picture into one level of BGRA
 * bytes. A decode checks the header against the picture limits before it allocates any pixels. A
 * still picture then goes through libwebp's incremental decoder straight into the level's own
 * bytes, scaled on the way if a smaller size was asked for. An animation goes through the
 * animation decoder instead, and its first canvas is copied out. Failures come back through
 * PictureError.
 */
#include "platform/image/webp_decoder.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/decode_pace.h"
#include "platform/image/picture_level.h"

namespace {

const char* StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OK: return "no error";
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "damaged data";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    // DecodeWebP's loop is left with this status when the bytes run out before the picture is
    // complete.
    case VP8_STATUS_SUSPENDED: return "the file is cut short";
    case VP8_STATUS_USER_ABORT: return "stopped";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "the file is cut short";
  }
  return "unknown error";
}

// The first frame of an animation, over its whole canvas.
Picture FirstFrame(std::span<const std::uint8_t> bytes, bool alpha) {
  WebPAnimDecoderOptions options;
  if (WebPAnimDecoderOptionsInit(&options) == 0) return PictureError("WebP: library version mismatch");
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  const WebPData data{bytes.data(), bytes.size()};
  const std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(WebPAnimDecoderNew(&data, &options),
                                                                            WebPAnimDecoderDelete);
  WebPAnimInfo info{};
  if (!decoder || WebPAnimDecoderGetInfo(decoder.get(), &info) == 0) return PictureError("WebP animation does not decode");
  std::uint8_t* canvas = nullptr;
  int timestamp = 0;
  // The canvas belongs to the decoder and goes with it on return, which is why its pixels are
  // copied into the picture.
  if (WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) == 0 || canvas == nullptr) {
    return PictureError("WebP animation: its first frame does not decode");
  }
  Picture picture = OneLevelPicture(alpha ? PictureFormat::A8R8G8B8 : PictureFormat::X8R8G8B8, info.canvas_width,
                                    info.canvas_height);
  std::vector<std::uint8_t>& out = picture.levels.front().bytes;
  // One copy takes all the rows, so it relies on the level's rows being packed at width × 4 bytes,
  // as the canvas's are.
  std::memcpy(out.data(), canvas, out.size());
  if (!alpha) {  // where the first frame leaves the canvas uncovered it is transparent
    for (std::size_t i = 3; i < out.size(); i += 4) out[i] = 0xFF;
  }
  return picture;
}

}  // namespace

bool WebPSize(std::span<const std::uint8_t> bytes, std::uint32_t* width, std::uint32_t* height) {
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK ||
      !PictureSizeProblem("WebP", std::uint64_t(features.width), std::uint64_t(features.height)).empty()) {
    return false;
  }
  *width = static_cast<std::uint32_t>(features.width);
  *height = static_cast<std::uint32_t>(features.height);
  return true;
}

Picture DecodeWebP(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height, DecodePace* pace) {
  WebPDecoderConfig config;
  if (WebPInitDecoderConfig(&config) == 0) return PictureError("WebP: library version mismatch");
  if (const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &config.input); status != VP8_STATUS_OK) {
    return PictureError(std::string("not a WebP picture: ") + StatusText(status));
  }
  const WebPBitstreamFeatures& features = config.input;
  if (std::string problem = PictureSizeProblem("WebP", std::uint64_t(features.width), std::uint64_t(features.height));
      !problem.empty()) {
    return PictureError(problem);
  }
  const bool alpha = features.has_alpha != 0;
  // The incremental decoder below takes still pictures only, so animations branch off before its
  // scaling and output are set up.
  if (features.has_animation != 0) return FirstFrame(bytes, alpha);

  auto out_width = static_cast<std::uint32_t>(features.width), out_height = static_cast<std::uint32_t>(features.height);
  // libwebp is only asked to shrink, and one smaller side is enough: for an 800 × 600 file, 400 ×
  // 300 and 800 × 300 scale, while 1000 × 300 and 0 × 300 leave it at its own size.
  if (width > 0 && height > 0 && width <= out_width && height <= out_height && (width < out_width || height < out_height)) {
    config.options.use_scaling = 1;
    config.options.scaled_width = static_cast<int>(width);
    config.options.scaled_height = static_cast<int>(height);
    out_width = width, out_height = height;
  }
  Picture picture = OneLevelPicture(alpha ? PictureFormat::A8R8G8B8 : PictureFormat::X8R8G8B8, out_width, out_height, pace);
  PictureLevel& level = picture.levels.front();
  config.output.colorspace = MODE_BGRA;  // Direct3D's byte order; libwebp writes 0xFF alpha when there is none
  // libwebp writes into the level's bytes directly, so they must not be resized until decoding has
  // ended.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = level.bytes.data();
  config.output.u.RGBA.stride = static_cast<int>(level.pitch);
  config.output.u.RGBA.size = level.bytes.size();

  // The file is handed over a slice at a time: each call decodes the rows the bytes so far complete.
  const std::unique_ptr<WebPIDecoder, void (*)(WebPIDecoder*)> decoder(WebPIDecode(nullptr, 0, &config), WebPIDelete);
  if (!decoder) return PictureError("WebP: out of memory");
  constexpr std::size_t kSlice = 64 * 1024;
  VP8StatusCode status = VP8_STATUS_SUSPENDED;
  for (std::size_t given = 0; given < bytes.size() && status == VP8_STATUS_SUSPENDED;) {
    // given counts from the start of the file, because WebPIUpdate takes the whole buffer so far:
    // 150,000 bytes are handed over as 65,536, then 131,072, then 150,000.
    given = std::min(bytes.size(), given + kSlice);
    status = WebPIUpdate(decoder.get(), bytes.data(), given);
    PaceStep(pace);
  }
  // With external memory this leaves the pixels alone; they stay with the picture.
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return PictureError(std::string("WebP does not decode: ") + StatusText(status));
  return picture;
}
