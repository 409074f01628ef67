#include "platform/image/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/image/decode_pace.h"

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back here.
struct JumpingError {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
};

void ErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<JumpingError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

// Warnings are not worth a line, but one is a failure: the file ends before its image data does. libjpeg
// would grey the missing part and hand the picture back as decoded; the file is cut short, and fails as a
// cut-short file of any other format does.
void EmitMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) ErrorExit(info);
}

// Everything the decode touches after setjmp lives here, on the heap, so that a jump back leaves it in a
// known state.
struct Decode {
  jpeg_decompress_struct info{};
  JumpingError error;
  Picture picture;
  bool created = false;
  ~Decode() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

bool WithinLimits(std::uint64_t width, std::uint64_t height, std::size_t file_bytes) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels && width * height <= kMaxPixelsPerFileByte * file_bytes;
}

// Starts a decode: the header is read and the limits checked. False (with the reason in the picture's
// error) when it cannot go on. Call with `decode` freshly made; errors jump back into the caller.
bool Begin(Decode& decode, std::span<const std::uint8_t> bytes) {
  decode.info.err = jpeg_std_error(&decode.error.manager);
  decode.error.manager.error_exit = ErrorExit;
  decode.error.manager.emit_message = EmitMessage;
  jpeg_create_decompress(&decode.info);
  decode.created = true;
  jpeg_mem_src(&decode.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&decode.info, TRUE) != JPEG_HEADER_OK) {
    decode.picture = PictureError("not a JPEG picture");
    return false;
  }
  if (!WithinLimits(decode.info.image_width, decode.info.image_height, bytes.size())) {
    decode.picture = PictureError("JPEG size " + std::to_string(decode.info.image_width) + " x " +
                                  std::to_string(decode.info.image_height) + " out of range for a file of " +
                                  std::to_string(bytes.size()) + " bytes");
    return false;
  }
  return true;
}

// The smallest scale M/8 at which the output is still at least min_width × min_height. libjpeg-turbo
// rounds the scaled sides up, as jpeg_calc_output_dimensions does.
unsigned ScaleNumerator(const jpeg_decompress_struct& info, std::uint32_t min_width, std::uint32_t min_height) {
  for (unsigned m = 1; m < 8; ++m) {
    const std::uint64_t w = (std::uint64_t{info.image_width} * m + 7) / 8;
    const std::uint64_t h = (std::uint64_t{info.image_height} * m + 7) / 8;
    if (w >= min_width && h >= min_height) return m;
  }
  return 8;
}

}  // namespace

bool JpegSize(std::span<const std::uint8_t> bytes, std::uint32_t* width, std::uint32_t* height) {
  if (bytes.empty()) return false;
  auto decode = std::make_unique<Decode>();
  if (setjmp(decode->error.jump) != 0) return false;
  if (!Begin(*decode, bytes)) return false;
  *width = decode->info.image_width;
  *height = decode->info.image_height;
  return true;
}

Picture DecodeJpegAtLeast(std::span<const std::uint8_t> bytes, std::uint32_t min_width, std::uint32_t min_height,
                          DecodePace* pace) {
  if (bytes.empty()) return PictureError("no bytes");
  auto decode = std::make_unique<Decode>();
  if (setjmp(decode->error.jump) != 0) {
    return PictureError(std::string("JPEG does not decode: ") + decode->error.message);
  }
  if (!Begin(*decode, bytes)) return std::move(decode->picture);
  jpeg_decompress_struct& info = decode->info;
  info.scale_num = ScaleNumerator(info, min_width, min_height);
  info.scale_denom = 8;
  info.out_color_space = JCS_EXT_BGRA;  // Direct3D's byte order; libjpeg-turbo sets the fourth byte to 0xFF
  info.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&info);

  Picture& picture = decode->picture;
  picture.width = info.output_width;
  picture.height = info.output_height;
  picture.format = PictureFormat::X8R8G8B8;
  PictureLevel& level = picture.levels.emplace_back();
  level.width = picture.width;
  level.height = picture.height;
  level.pitch = RowPitch(picture.format, level.width);
  ResizePaced(level.bytes, LevelSize(picture.format, level.width, level.height), pace);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[4];
    for (int i = 0; i < 4; ++i) {
      const std::size_t row = std::min<std::size_t>(info.output_scanline + i, info.output_height - 1);
      rows[i] = level.bytes.data() + row * level.pitch;
    }
    jpeg_read_scanlines(&info, rows, 4);
    PaceStep(pace);
  }
  jpeg_finish_decompress(&info);
  return std::move(decode->picture);
}
