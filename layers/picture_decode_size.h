// How large a slide's picture needs to be decoded: the smallest size that still gives a texel for every
// back-buffer pixel wherever the layer draws it, so that a 12-megapixel photograph shown on a 2-megapixel
// screen costs about what the screen can show and no more.
//
// The picture keeps its source size everywhere else (placement, the picture frame, objects, effects):
// the texture is drawn over the same quad with the same texture coordinates, only with fewer texels.
#pragma once

#include <cstdint>

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The size to decode a `picture` (upright, as it is shown) to, for a layer in picture-position `mode`
// (Stretch, Fit, Fill; anything else counts as Fit) whose camera reaches at most `largestZoom` (1 for a
// still camera), on a back buffer of `backBuffer`. The aspect ratio is kept (each side rounded up) and
// the result is never larger than the picture. Fit also covers the stretched copy that background copies
// draw. A picture or back buffer with a zero side gives the picture's own size.
PictureSize PictureDecodeSize(PictureSize picture, int mode, float largestZoom, PictureSize backBuffer);
