#include "resources/resource_scan.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::size_t kMarkerSize = 48;
constexpr std::size_t kTypeField = 16;

std::uint64_t LittleEndian(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The marker's first 16 bytes. Made at run time from two halves, so that this program's own constant
// is not a marker that a scan of this program would stop at.
const std::array<std::uint8_t, 16>& Magic() {
  static const std::array<std::uint8_t, 16> magic = [] {
    std::array<std::uint8_t, 16> m{};
    std::memcpy(m.data(), "TESSALOOM-", 10);
    std::memcpy(m.data() + 10, "RSRC1", 5);  // the 16th byte stays NUL
    return m;
  }();
  return magic;
}

}  // namespace

std::optional<ScannedResource> ScanForResource(std::span<const std::uint8_t> file, std::string_view type, int id) {
  if (type.empty() || type.size() >= kTypeField) return std::nullopt;
  const auto& magic = Magic();
  auto at = file.begin();
  while (true) {
    at = std::search(at, file.end(), magic.begin(), magic.end());
    if (at == file.end() || static_cast<std::size_t>(file.end() - at) < kMarkerSize) return std::nullopt;
    const std::uint8_t* marker = &*at;
    const auto* typeField = reinterpret_cast<const char*>(marker + 16);
    const std::string_view storedType(typeField, strnlen(typeField, kTypeField));
    const auto storedId = static_cast<std::int64_t>(LittleEndian(marker + 32, 4));
    const std::uint64_t size = LittleEndian(marker + 40, 8);
    const auto offset = static_cast<std::size_t>(at - file.begin()) + kMarkerSize;
    if (storedType == type && storedId == id && size <= file.size() - offset) {
      return ScannedResource{offset, file.subspan(offset, static_cast<std::size_t>(size))};
    }
    ++at;
  }
}
