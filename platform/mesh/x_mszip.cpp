// MSZIP blocks of compressed .x files, inflated with zlib.
#include "platform/mesh/x_mszip.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace {

constexpr std::size_t kDictionaryBytes = 32768;  // deflate's window

struct InflateStream {
  z_stream z{};
  bool open = false;
  InflateStream() { open = inflateInit2(&z, -MAX_WBITS) == Z_OK; }  // raw deflate, no zlib wrapper
  ~InflateStream() {
    if (open) inflateEnd(&z);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
};

}  // namespace

std::vector<std::uint8_t> InflateMsZip(std::span<const std::uint8_t> compressed) {
  if (compressed.size() < 4) throw XFormatError("compressed .x file without a size");
  InflateStream stream;
  if (!stream.open) throw XFormatError("zlib could not start");

  std::vector<std::uint8_t> out;
  std::size_t pos = 4;  // the total size is not needed: every block states its own
  while (pos < compressed.size()) {
    if (compressed.size() - pos < 6) throw XFormatError("compressed .x block header cut short");
    const std::size_t plain = compressed[pos] | std::size_t{compressed[pos + 1]} << 8;
    const std::size_t packed = compressed[pos + 2] | std::size_t{compressed[pos + 3]} << 8;
    if (packed < 2 || compressed[pos + 4] != 'C' || compressed[pos + 5] != 'K') {
      throw XFormatError("compressed .x block without its CK mark");
    }
    if (packed > compressed.size() - pos - 4) throw XFormatError("compressed .x block cut short");
    if (out.size() + plain > kMaxInflatedXBytes) throw XFormatError("compressed .x file inflates past the limit");

    // Each block is its own deflate stream whose dictionary is the output so far.
    if (inflateReset(&stream.z) != Z_OK) throw XFormatError("zlib could not restart");
    if (!out.empty()) {
      const std::size_t dictionary = std::min(out.size(), kDictionaryBytes);
      inflateSetDictionary(&stream.z, out.data() + out.size() - dictionary, static_cast<uInt>(dictionary));
    }
    const std::size_t start = out.size();
    out.resize(start + plain);
    stream.z.next_in = const_cast<Bytef*>(compressed.data() + pos + 6);
    stream.z.avail_in = static_cast<uInt>(packed - 2);
    stream.z.next_out = out.data() + start;
    stream.z.avail_out = static_cast<uInt>(plain);
    // Writers end each block's stream with a final deflate block, but only the stated size matters.
    const int result = inflate(&stream.z, Z_SYNC_FLUSH);
    const bool progressed = result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR;
    if (!progressed || stream.z.avail_out != 0) {
      throw XFormatError("compressed .x block " + std::to_string(pos) + " does not inflate to its size");
    }
    pos += 4 + packed;
  }
  return out;
}
