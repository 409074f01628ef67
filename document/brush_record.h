// The brush record: the key under which the resource store keeps a brush's mask. A brush effect stores
// its id as the braced text of a GUID ("{229FB83E-BC05-4DCF-A817-79CFE45F30A9}"); the store compares
// records by the GUID's 16 bytes alone, in the order Windows keeps a GUID in memory (Data1 as a
// little-endian 32-bit word, Data2 and Data3 as little-endian 16-bit words, then the 8 bytes of Data4).
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

#include "document/ds_string.h"

struct Guid {
  std::array<std::uint8_t, 16> bytes{};  // memory order; all zero is the null GUID

  friend auto operator<=>(const Guid&, const Guid&) = default;
  friend bool operator==(const Guid&, const Guid&) = default;
};

// The GUID of a braced registry-form text, hex digits in either case. Nothing for any other text.
std::optional<Guid> GuidFromText(std::u16string_view text);
// The braced registry form with upper-case digits, as Windows writes it.
ds_string GuidText(const Guid& guid);
// A new random GUID (version 4), from the system's random source.
Guid NewGuid();

struct BrushRecord {
  Guid id;          // the key
  ds_string text;   // kept and stored with the id; playback does not use it
  bool flag = true; // kept and stored with the id; playback does not use it
};

// Orders brush records by their GUID bytes only.
struct BrushRecordLess {
  bool operator()(const BrushRecord& a, const BrushRecord& b) const { return a.id < b.id; }
};
