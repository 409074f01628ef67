#include "resources/carried_libraries.h"

#include <cstring>

#include "platform/files/mapped_file.h"
#include "resources/appended_document.h"

namespace {

constexpr char kMagic[8] = {'T', 'L', 'L', 'I', 'B', 'E', 'N', 'D'};

std::uint64_t ReadLe(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

void WriteLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> CarriedLibraryBlock(std::string_view name, std::span<const std::uint8_t> library) {
  std::vector<std::uint8_t> block(library.begin(), library.end());
  block.insert(block.end(), name.begin(), name.end());
  WriteLe(block, name.size(), 4);
  WriteLe(block, library.size(), 8);
  WriteLe(block, Crc32(library), 4);
  block.insert(block.end(), std::begin(kMagic), std::end(kMagic));
  return block;
}

std::vector<CarriedLibrary> ReadCarriedLibraries(std::span<const std::uint8_t> bytes, std::size_t* start) {
  std::vector<CarriedLibrary> found;
  std::size_t end = bytes.size();
  while (end >= kCarriedLibraryTrailerSize) {
    const std::uint8_t* trailer = bytes.data() + end - kCarriedLibraryTrailerSize;
    if (std::memcmp(trailer + 16, kMagic, sizeof kMagic) != 0) break;
    const std::uint64_t nameSize = ReadLe(trailer, 4);
    const std::uint64_t size = ReadLe(trailer + 4, 8);
    const auto crc = static_cast<std::uint32_t>(ReadLe(trailer + 12, 4));
    const std::uint64_t room = end - kCarriedLibraryTrailerSize;
    if (nameSize == 0 || nameSize > 255 || size > room || nameSize > room - size) break;
    const std::size_t nameAt = static_cast<std::size_t>(room - nameSize);
    const std::size_t libraryAt = static_cast<std::size_t>(nameAt - size);
    const std::span<const std::uint8_t> library = bytes.subspan(libraryAt, static_cast<std::size_t>(size));
    if (Crc32(library) != crc) break;
    found.push_back({std::string(reinterpret_cast<const char*>(bytes.data() + nameAt), static_cast<std::size_t>(nameSize)),
                     library});
    end = libraryAt;
  }
  if (start != nullptr) *start = end;
  return found;
}

std::optional<std::vector<std::uint8_t>> FindCarriedLibrary(const std::filesystem::path& file, std::string_view name) {
  const std::shared_ptr<const MappedFile> mapped = MappedFile::Map(file);
  if (!mapped) return std::nullopt;
  const MappedAppendedDocument document = MapAppendedDocument(file);
  if (!document.present || !document.error.empty()) return std::nullopt;
  std::span<const std::uint8_t> all = mapped->Bytes();
  const std::size_t documentAt = all.size() - kAppendedTrailerSize - document.bytes.size();
  for (const CarriedLibrary& library : ReadCarriedLibraries(all.first(documentAt))) {
    if (SameName(library.name, name)) return std::vector<std::uint8_t>(library.bytes.begin(), library.bytes.end());
  }
  return std::nullopt;
}
