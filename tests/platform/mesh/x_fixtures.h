// .x files for the tests: text written out in the tests, binary built token by token, and compressed
// forms made with zlib the way the format's MSZIP blocks are.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace xfix {

using Bytes = std::vector<std::uint8_t>;

inline Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A binary .x body: little-endian token ids with their data.
class Binary {
 public:
  Binary& Name(const std::string& name) {
    Word(0x01), Dword(std::uint32_t(name.size()));
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    return *this;
  }
  Binary& Open() { return Word(0x0A); }
  Binary& Close() { return Word(0x0B); }
  Binary& Ints(std::initializer_list<std::uint32_t> values) {
    Word(0x06), Dword(std::uint32_t(values.size()));
    for (std::uint32_t v : values) Dword(v);
    return *this;
  }
  Binary& Floats(std::initializer_list<double> values) {
    Word(0x07), Dword(std::uint32_t(values.size()));
    for (double v : values) {
      if (double_floats_) {
        Append(&v, 8);
      } else {
        const float f = float(v);
        Append(&f, 4);
      }
    }
    return *this;
  }
  Binary& Word(std::uint16_t v) { return Append(&v, 2); }
  Binary& Dword(std::uint32_t v) { return Append(&v, 4); }

  // The whole file: header and body.
  Bytes File() const {
    Bytes out = FromText(double_floats_ ? "xof 0303bin 0064" : "xof 0303bin 0032");
    out.insert(out.end(), bytes_.begin(), bytes_.end());
    return out;
  }
  explicit Binary(bool double_floats = false) : double_floats_(double_floats) {}

 private:
  Binary& Append(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
    return *this;
  }
  Bytes bytes_;
  bool double_floats_;
};

// The compressed form of a text or binary file: header with "tzip"/"bzip", the total size, then MSZIP
// blocks of at most `block` bytes, each deflated with the previous block as its dictionary (readers may
// keep no more history than that).
inline Bytes Compress(const Bytes& file, std::size_t block = 64) {
  Bytes out(file.begin(), file.begin() + 16);
  const bool binary = std::memcmp(file.data() + 8, "bin ", 4) == 0;
  std::memcpy(out.data() + 8, binary ? "bzip" : "tzip", 4);
  const auto total = std::uint32_t(file.size());
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(total >> (8 * i)));

  for (std::size_t at = 16; at < file.size(); at += block) {
    const std::size_t plain = std::min(block, file.size() - at);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const std::size_t history = std::min(at - 16, block);
    if (history > 0) deflateSetDictionary(&z, file.data() + at - history, uInt(history));
    Bytes packed(deflateBound(&z, uLong(plain)) + 16);
    z.next_in = const_cast<Bytef*>(file.data() + at);
    z.avail_in = uInt(plain);
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(packed.size() - z.avail_out);
    deflateEnd(&z);

    const std::size_t with_mark = packed.size() + 2;  // the compressed size counts "CK"
    out.insert(out.end(), {std::uint8_t(plain), std::uint8_t(plain >> 8), std::uint8_t(with_mark),
                           std::uint8_t(with_mark >> 8), 'C', 'K'});
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

}  // namespace xfix
