// The end that every block appended to a player executable shares (its document, the libraries it
// carries): the block's size (8 bytes) and CRC-32 (4 bytes), little-endian, then an 8-byte magic that
// names the kind of block. The rest of each block's layout is its own reader's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

inline constexpr std::size_t kTrailerEndSize = 20;

using TrailerMagic = char[8];

// The little-endian number of `bytes` bytes at `p`.
inline std::uint64_t ReadLe(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

inline void WriteLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct TrailerEnd {
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

inline void AppendTrailerEnd(std::vector<std::uint8_t>& out, TrailerEnd end, const TrailerMagic& magic) {
  WriteLe(out, end.size, 8);
  WriteLe(out, end.crc, 4);
  out.insert(out.end(), std::begin(magic), std::end(magic));
}

// The size and checksum in the last kTrailerEndSize bytes of `bytes`; nothing when they do not end
// with `magic` (or there are fewer).
inline std::optional<TrailerEnd> ReadTrailerEnd(std::span<const std::uint8_t> bytes, const TrailerMagic& magic) {
  if (bytes.size() < kTrailerEndSize) return std::nullopt;
  const std::uint8_t* end = bytes.data() + bytes.size() - kTrailerEndSize;
  if (std::memcmp(end + 12, magic, sizeof magic) != 0) return std::nullopt;
  return TrailerEnd{ReadLe(end, 8), static_cast<std::uint32_t>(ReadLe(end + 8, 4))};
}
