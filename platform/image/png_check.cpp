/*
 * Tests whether a PNG's image data is whole by inflating it, without building a picture. One pass
 * over the chunks collects the header fields and views of the IDAT bodies; the header then gives
 * the number of bytes the data may inflate to. The pieces are fed in file order to a single zlib
 * stream, whose output is counted and thrown away. An empty string means no problem was found, and
 * is also the answer for bytes without the PNG signature.
 */
#include "platform/image/png_check.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Bytes of the filtered rows of one (sub)image: each row has its filter byte.
std::uint64_t RowsBytes(std::uint64_t width, std::uint64_t height, std::uint64_t bitsPerPixel) {
  // An empty Adam7 pass has no rows and so no filter bytes either.
  if (width == 0 || height == 0) return 0;
  // Bits are rounded up to whole bytes per row: 10 pixels of 1 bit take 2 bytes, 3 with the filter
  // byte.
  return height * (1 + (width * bitsPerPixel + 7) / 8);
}

// What the inflated data of a picture with this header holds: the filtered rows of the whole picture, or
// of Adam7's seven passes.
std::uint64_t ExpectedBytes(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel, bool interlaced) {
  if (!interlaced) return RowsBytes(width, height, bitsPerPixel);
  struct Pass {
    // First column and row of a pass, then its steps across and down.
    std::uint32_t x, y, dx, dy;
  };
  constexpr std::array<Pass, 7> kPasses = {{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
  std::uint64_t total = 0;
  for (const Pass& p : kPasses) {
    // Rounds up, and the test keeps the unsigned subtraction from wrapping. For the second pass (x
    // 4, dx 8) a width of 5 gives (5 - 4 + 7) / 8 = 1 column, and a width of 4 gives none.
    const std::uint64_t w = width > p.x ? (width - p.x + p.dx - 1) / p.dx : 0;
    const std::uint64_t h = height > p.y ? (height - p.y + p.dy - 1) / p.dy : 0;
    total += RowsBytes(w, h, bitsPerPixel);
  }
  return total;
}

}  // namespace

bool IsPng(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

std::string PngDataProblem(std::span<const std::uint8_t> bytes) {
  if (!IsPng(bytes)) return {};
  std::size_t at = sizeof kSignature;
  std::vector<std::span<const std::uint8_t>> data;
  bool header = false, apple = false;
  std::uint32_t width = 0, height = 0, bitsPerPixel = 0;
  bool interlaced = false;
  while (at < bytes.size()) {
    // A chunk has 12 bytes besides its body: length, type and CRC, 4 each.
    if (bytes.size() - at < 12) return "a PNG chunk is cut short";
    const std::uint32_t length = Be32(&bytes[at]);
    const std::uint8_t* type = &bytes[at + 4];
    // The length is compared with what remains, not added to `at`, so a huge value cannot
    // overflow; the test above keeps the subtraction from wrapping.
    if (length > bytes.size() - at - 12) return "a PNG chunk runs past the end of the file";
    const std::span<const std::uint8_t> body = bytes.subspan(at + 8, length);
    at += std::size_t{12} + length;
    if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
      width = Be32(body.data());
      height = Be32(body.data() + 4);
      const std::uint32_t depth = body[8], colour = body[9];
      // Samples per pixel by colour type; a palette index (3) counts as one, and 0 marks an
      // unknown type.
      const std::uint32_t channels = colour == 0 || colour == 3 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
      if (channels == 0 || depth == 0 || depth > 16) return "the PNG header is damaged";
      bitsPerPixel = channels * depth;
      interlaced = body[12] != 0;
      header = true;
    } else if (std::memcmp(type, "CgBI", 4) == 0) {
      apple = true;  // Apple's PNG: deflate data without zlib's wrapper
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // Only a view is kept, pointing into the caller's bytes.
      data.push_back(body);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
  }
  if (!header || data.empty()) return "the PNG file has no header or no image data";
  const std::uint64_t expected = ExpectedBytes(width, height, bitsPerPixel, interlaced);

  z_stream stream{};
  // Negative window bits make zlib expect raw deflate data.
  if (inflateInit2(&stream, apple ? -MAX_WBITS : MAX_WBITS) != Z_OK) return "zlib cannot start";
  // Scratch space, overwritten by every call to inflate.
  std::array<Bytef, 64 * 1024> out;
  std::uint64_t produced = 0;
  int result = Z_OK;
  for (const std::span<const std::uint8_t> piece : data) {
    stream.next_in = const_cast<Bytef*>(piece.data());  // zlib's interface is not const; it only reads
    stream.avail_in = static_cast<uInt>(piece.size());
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      result = inflate(&stream, Z_NO_FLUSH);
      produced += out.size() - stream.avail_out;
      // Stopping at the first excess byte bounds the work when a small file inflates to a huge
      // size.
      if (produced > expected || (result != Z_OK && result != Z_BUF_ERROR)) break;
      if (result == Z_BUF_ERROR) result = Z_OK;  // no progress without more input: the next chunk
    } while (stream.avail_in > 0 || stream.avail_out == 0);
    if (produced > expected || result != Z_OK) break;
  }
  inflateEnd(&stream);
  if (produced > expected) return "the PNG image data holds more than the picture needs";
  // Input that runs out early leaves Z_OK here, so only a stream that reached its own end passes.
  if (result != Z_STREAM_END) return "the PNG image data is cut short or damaged";
  return {};
}
