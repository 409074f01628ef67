#include "document/brush_record.h"

#include "platform/random/random.h"

namespace {

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": the text position of each byte's first digit, in the order the
// text shows them (Data1 and the two words most significant byte first).
constexpr std::array<std::size_t, 16> kDigitAt = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
// Where each byte of the text goes in memory: the first three fields are little-endian words.
constexpr std::array<std::size_t, 16> kMemoryIndex = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr std::u16string_view kShape = u"{........-....-....-....-............}";

}  // namespace

std::optional<Guid> GuidFromText(std::u16string_view text) {
  if (text.size() != kShape.size()) return std::nullopt;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    if (kShape[i] == u'.') {
      if (HexValue(text[i]) < 0) return std::nullopt;
    } else if (text[i] != kShape[i]) {
      return std::nullopt;
    }
  }
  Guid guid;
  for (std::size_t i = 0; i < 16; ++i) {
    const int high = HexValue(text[kDigitAt[i]]), low = HexValue(text[kDigitAt[i] + 1]);
    guid.bytes[kMemoryIndex[i]] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return guid;
}

ds_string GuidText(const Guid& guid) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  ds_string text(kShape);
  for (std::size_t i = 0; i < 16; ++i) {
    const std::uint8_t byte = guid.bytes[kMemoryIndex[i]];
    text[kDigitAt[i]] = kDigits[byte >> 4];
    text[kDigitAt[i] + 1] = kDigits[byte & 0xF];
  }
  return text;
}

Guid NewGuid() {
  Guid guid;
  SystemRandomBytes(guid.bytes.data(), guid.bytes.size());
  guid.bytes[7] = static_cast<std::uint8_t>((guid.bytes[7] & 0x0F) | 0x40);  // version 4 (Data3's high nibble)
  guid.bytes[8] = static_cast<std::uint8_t>((guid.bytes[8] & 0x3F) | 0x80);  // the variant of RFC 4122
  return guid;
}
