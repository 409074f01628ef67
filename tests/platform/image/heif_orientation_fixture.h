// A HEIC file whose picture is stored on its side with a rotation transform (irot) saying how to show
// it, as phones write them. Neither heif-enc nor ImageMagick of this Debian can write the transform, so
// it is encoded here through libheif itself.
#pragma once

#include <libheif/heif.h>

#include <cstdint>
#include <vector>

#include "tests/platform/image/picture_fixtures.h"

namespace fixtures {

// `image` (RGB) encoded as HEVC with orientation 1..8 (the EXIF meanings, which libheif turns into
// irot/imir boxes); empty when libheif has no HEVC encoder.
inline Bytes HeicWithTransform(const Rgba& image, int orientation) {
  Bytes out;
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_image* picture = nullptr;
  heif_encoding_options* options = heif_encoding_options_alloc();
  if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
      heif_image_create(image.width, image.height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &picture).code ==
          heif_error_Ok &&
      heif_image_add_plane(picture, heif_channel_interleaved, image.width, image.height, 8).code == heif_error_Ok) {
    int stride = 0;
    std::uint8_t* rows = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
    for (int y = 0; y < image.height; ++y) {
      std::copy_n(&image.pixels[std::size_t(y * image.width * 3)], image.width * 3, rows + y * stride);
    }
    heif_encoder_set_lossy_quality(encoder, 95);
    options->image_orientation = static_cast<heif_orientation>(orientation);
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* user) {
                         auto* bytes = static_cast<Bytes*>(user);
                         bytes->insert(bytes->end(), static_cast<const std::uint8_t*>(data),
                                       static_cast<const std::uint8_t*>(data) + size);
                         return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                       }};
    if (heif_context_encode_image(context, picture, encoder, options, nullptr).code == heif_error_Ok) {
      heif_context_write(context, &writer, &out);
    }
  }
  heif_encoding_options_free(options);
  if (picture != nullptr) heif_image_release(picture);
  if (encoder != nullptr) heif_encoder_release(encoder);
  heif_context_free(context);
  return out;
}

}  // namespace fixtures

