// A check of a PNG file's compressed image data, run before stb decodes it.
//
// stb_image (2.27, as Debian ships it) reads zero bits once a deflate stream has run out, so a damaged or
// cut stream can go on producing bytes, doubling its buffer towards two gigabytes, long after the picture
// is full. zlib, which stops at the end of its input, inflates the data first: the file is refused when
// its stream is cut short or damaged (checksum included), or holds more bytes than the picture's rows
// need (IHDR's size, depth, colour type and interlacing). Only then does stb see it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

bool IsPng(std::span<const std::uint8_t> bytes);

// Empty when the image data inflates to no more than the picture needs and ends properly; otherwise
// why not. Chunks that overrun the file are a problem too. Bytes that are not a PNG file: empty.
std::string PngDataProblem(std::span<const std::uint8_t> bytes);
