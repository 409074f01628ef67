/*
 * Reads HEIF and AVIF bytes through libheif, either for the size alone or for the pixels. Both
 * public functions begin with Open, which parses the file's structure and finds its primary
 * picture. DecodeHeif then checks the size, has libheif decode to interleaved RGB or RGBA, and
 * copies the rows into a one-level picture with red and blue swapped. The libheif objects are held
 * by unique_ptrs, so an early return at any step releases what was made before it.
 */
#include "platform/image/heif_decoder.h"

#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/image/decode_pace.h"
#include "platform/image/picture_level.h"

namespace {

struct ContextFree {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleFree {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageFree {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

// The file's structure read (nothing decoded yet) and its primary picture found, or the reason why not.
struct Opened {
  // Members are destroyed in reverse order, so the handle below is released before the context it
  // came from.
  std::unique_ptr<heif_context, ContextFree> context;
  std::unique_ptr<heif_image_handle, HandleFree> primary;
  // Filled whenever `primary` is null; callers test the pointer and read this only then.
  std::string error;
};

// The message pointer may be null, and building a string from null is undefined, hence the
// fallback text.
std::string Reason(const heif_error& error) {
  return OneLine(std::string("HEIF does not decode: ") + (error.message != nullptr ? error.message : "unknown error"));
}

Opened Open(std::span<const std::uint8_t> bytes) {
  Opened opened;
  opened.context.reset(heif_context_alloc());
  if (!opened.context) {
    opened.error = "HEIF: out of memory";
    return opened;
  }
  // Set before the read, so that it is in force while libheif parses; the callers still put the
  // size through PictureSizeProblem.
  heif_context_set_maximum_image_size_limit(opened.context.get(), static_cast<int>(kMaxPictureSide));
  // Tiles are decoded on the calling thread, which is already a worker, so that the pace can step
  // between them.
  heif_context_set_max_decoding_threads(opened.context.get(), 0);
  // The context keeps pointing into `bytes`, so the caller's buffer must outlive the Opened
  // returned here.
  heif_error error = heif_context_read_from_memory_without_copy(opened.context.get(), bytes.data(), bytes.size(), nullptr);
  heif_image_handle* primary = nullptr;
  // Runs only after a good read, so `error` ends up holding whichever call failed first, and
  // `primary` stays null if this one is skipped.
  if (error.code == heif_error_Ok) error = heif_context_get_primary_image_handle(opened.context.get(), &primary);
  opened.primary.reset(primary);
  if (error.code != heif_error_Ok) {
    opened.error = Reason(error);
  }
  return opened;
}

// libheif hands back progress_user_data as a bare pointer; it is null when DecodeHeif got no pace,
// which PaceStep accepts.
void StepOnTile(heif_progress_step, int, void* pace) { PaceStep(static_cast<DecodePace*>(pace)); }

}  // namespace

bool HeifSize(std::span<const std::uint8_t> bytes, std::uint32_t* width, std::uint32_t* height) {
  const Opened opened = Open(bytes);
  if (!opened.primary) return false;
  const int w = heif_image_handle_get_width(opened.primary.get()), h = heif_image_handle_get_height(opened.primary.get());
  // The sign is tested first: a negative int cast to 64 bits unsigned would become an enormous
  // size. The outputs are written only after every check passes.
  if (w <= 0 || h <= 0 || !PictureSizeProblem("HEIF", std::uint64_t(w), std::uint64_t(h)).empty()) return false;
  *width = static_cast<std::uint32_t>(w);
  *height = static_cast<std::uint32_t>(h);
  return true;
}

Picture DecodeHeif(std::span<const std::uint8_t> bytes, DecodePace* pace) {
  const Opened opened = Open(bytes);
  if (!opened.primary) return PictureError(opened.error);
  heif_image_handle* handle = opened.primary.get();
  const int w = heif_image_handle_get_width(handle), h = heif_image_handle_get_height(handle);
  if (w <= 0 || h <= 0) return PictureError("HEIF size " + std::to_string(w) + " x " + std::to_string(h) + " out of range");
  if (std::string problem = PictureSizeProblem("HEIF", std::uint64_t(w), std::uint64_t(h)); !problem.empty()) {
    return PictureError(problem);
  }
  const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;

  const std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (!options) return PictureError("HEIF: out of memory");
  // The copy below reads one byte per channel, so deeper samples, 10-bit ones for instance, have
  // to be brought down to 8 bits.
  options->convert_hdr_to_8bit = 1;
  options->on_progress = StepOnTile;
  options->progress_user_data = pace;
  heif_image* decoded = nullptr;
  const heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                                             alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                             options.get());
  // Takes ownership before the error is looked at, so the image is released on the failure paths
  // too.
  const std::unique_ptr<heif_image, ImageFree> image(decoded);
  if (error.code != heif_error_Ok || !image) {
    return PictureError(Reason(error));
  }
  int stride = 0;
  const std::uint8_t* rows = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int out_w = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int out_h = heif_image_get_height(image.get(), heif_channel_interleaved);
  const int channels = alpha ? 4 : 3;
  // The copy loops trust w, h and the stride, and would read outside the plane if these disagreed
  // with it. The stride may be larger than a row, as libheif can pad: 100 RGB pixels need at least
  // 300 bytes.
  if (rows == nullptr || out_w != w || out_h != h || stride < w * channels) {
    return PictureError("HEIF: the decoded picture is not the size its header gives");
  }

  Picture picture = OneLevelPicture(alpha ? PictureFormat::A8R8G8B8 : PictureFormat::X8R8G8B8,
                                    static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), pace);
  PictureLevel& level = picture.levels.front();
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    const std::uint8_t* in = rows + std::size_t(y) * std::size_t(stride);
    std::uint8_t* out = level.bytes.data() + y * level.pitch;
    if (alpha) {
      // Input and output both have four bytes a pixel here, so the output pitch also measures the
      // input row without its padding: 400 for 100 pixels.
      SwapRedBlue(in, out, level.pitch, false);
    } else {
      for (std::uint32_t x = 0; x < picture.width; ++x, in += 3, out += 4) {
        // Three bytes become four: R, G, B of 10, 20, 30 are written as 30, 20, 10, 255.
        out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 0xFF;
      }
    }
    // Steps after rows 63, 127 and so on; a picture of 100 rows steps once here, on top of the
    // steps libheif's progress calls made.
    if (y % 64 == 63) PaceStep(pace);
  }
  return picture;
}
