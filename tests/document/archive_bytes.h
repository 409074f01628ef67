// Helpers for tests that spell out archive bytes by hand.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// UTF-16LE units of an ASCII text.
inline Bytes Units(const std::string& ascii) {
  Bytes out;
  for (char c : ascii) {
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0);
  }
  return out;
}

// An archive string of an ASCII text in the one-byte length form.
inline Bytes Str(const std::string& ascii) {
  return Cat({{0xFF, 0xFE, 0xFF, static_cast<std::uint8_t>(ascii.size())}, Units(ascii)});
}

inline Bytes U32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

inline Bytes I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }

inline Bytes F32(float v) {
  std::uint32_t bits = 0;
  static_assert(sizeof bits == sizeof v);
  std::memcpy(&bits, &v, sizeof bits);
  return U32(bits);
}

inline Bytes I64(std::int64_t v) {
  const auto u = static_cast<std::uint64_t>(v);
  return Cat({U32(static_cast<std::uint32_t>(u)), U32(static_cast<std::uint32_t>(u >> 32))});
}

inline Bytes Bool(bool v) { return {static_cast<std::uint8_t>(v ? 1 : 0)}; }
