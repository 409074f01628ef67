// Text and small value types that documents store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A document string: UTF-16 code units, as the archive stores them.
using ds_string = std::u16string;

// A point of two signed 32-bit coordinates.
struct tagPOINT {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const tagPOINT&, const tagPOINT&) = default;
};

// UTF-8 for messages and file names; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// UTF-16 from UTF-8; malformed sequences become U+FFFD.
ds_string FromUtf8(std::string_view text);
