#include "layers/picture_decode_size.h"

#include <algorithm>
#include <cmath>

#include "layers/screen_view.h"

PictureSize PictureDecodeSize(PictureSize picture, int mode, float largestZoom, PictureSize backBuffer) {
  if (picture.width == 0 || picture.height == 0 || backBuffer.width == 0 || backBuffer.height == 0) return picture;
  const double across = static_cast<double>(backBuffer.width) / picture.width;  // back-buffer pixels per texel
  const double down = static_cast<double>(backBuffer.height) / picture.height;
  const double zoom = std::max(1.0, static_cast<double>(largestZoom));
  // Stretch scales each axis to the target and Fill the larger of the two: either way the denser axis
  // decides. Fit shows the whole picture, but a background copy draws it stretched (without the camera).
  const double covering = std::max(across, down);
  double scale = covering * zoom;
  if (ValidPicturePosition(mode) == kPictureFit) scale = std::max(std::min(across, down) * zoom, covering);
  if (scale >= 1.0) return picture;
  auto side = [scale](std::uint32_t n) {
    // A little below the product, so that a size that is whole but for the float zoom's last bit (1.2f is
    // 1.2000000477) is not rounded up a texel.
    const double scaled = std::ceil(static_cast<double>(n) * scale - 1e-3);
    return std::clamp<std::uint32_t>(static_cast<std::uint32_t>(scaled), 1u, n);
  };
  return {side(picture.width), side(picture.height)};
}
