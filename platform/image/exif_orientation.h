// The EXIF orientation of photos: cameras store the sensor's rows and a tag that says how to turn them
// upright. stb_image, libtiff and libwebp leave the tag to us, so we read it ourselves and turn the pixels.
// (HEIF files say the same with transforms of their own, which libheif applies.)
#pragma once

#include <cstdint>
#include <span>

#include "platform/image/picture.h"

// The orientation tag (1..8) of IFD0: in a JPEG's first Exif APP1 segment before the image data, in a
// PNG's eXIf chunk, in a WebP's EXIF chunk, or in a TIFF's own first directory. 1 (as stored) for other
// formats, when there is none, or when anything about it is damaged. Reads only within the bytes given.
int ReadExifOrientation(std::span<const std::uint8_t> bytes);

// Turns every level of an uncompressed picture upright for orientation 1..8, as EXIF defines them:
// 2 mirror left-right, 3 turn 180°, 4 mirror top-bottom, 5 transpose (swap x and y), 6 turn 90°
// clockwise, 7 transverse (swap x and y, both mirrored), 8 turn 90° counter-clockwise. 5 to 8 swap
// width and height. Other values, and DXT pictures, are left as they are.
void ApplyExifOrientation(Picture& picture, int orientation);
