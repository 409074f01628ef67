/*
 * Packs libraries into blocks and finds them again in a player file. Since each block ends in its
 * own trailer, the walk starts at the end and steps back from block to block until something does
 * not fit. FindCarriedLibrary first locates the appended document, because the last block ends
 * where that begins.
 */
#include "resources/carried_libraries.h"

#include "platform/files/mapped_file.h"
#include "resources/appended_document.h"
#include "resources/trailer_end.h"

namespace {

constexpr TrailerMagic kMagic = {'T', 'L', 'L', 'I', 'B', 'E', 'N', 'D'};
static_assert(kCarriedLibraryTrailerSize == 4 + kTrailerEndSize, "the name's size, then the shared end");

// Folds A to Z only, whatever the locale; other bytes, including those of UTF-8 sequences, must
// match exactly.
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
  AppendTrailerEnd(block, {library.size(), Crc32(library)}, kMagic);
  return block;
}

std::vector<CarriedLibrary> ReadCarriedLibraries(std::span<const std::uint8_t> bytes, std::size_t* start) {
  std::vector<CarriedLibrary> found;
  std::size_t end = bytes.size();
  while (end >= kCarriedLibraryTrailerSize) {
    const std::optional<TrailerEnd> trailer = ReadTrailerEnd(bytes.first(end), kMagic);
    if (!trailer) break;
    const std::uint64_t nameSize = ReadLe(bytes.data() + end - kCarriedLibraryTrailerSize, 4);
    const std::uint64_t size = trailer->size;
    const std::uint64_t room = end - kCarriedLibraryTrailerSize;
    // size is tested before room - size is formed, so the unsigned subtraction cannot wrap.
    if (nameSize == 0 || nameSize > 255 || size > room || nameSize > room - size) break;
    // With end at 1000, room is 976; a name of 14 bytes starts at 962 and a library of 500 at 462,
    // which becomes the next end.
    const std::size_t nameAt = static_cast<std::size_t>(room - nameSize);
    const std::size_t libraryAt = static_cast<std::size_t>(nameAt - size);
    const std::span<const std::uint8_t> library = bytes.subspan(libraryAt, static_cast<std::size_t>(size));
    if (Crc32(library) != trailer->crc) break;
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
  // A damaged document yields no bytes, so its start, and with it the end of the last block, would
  // be unknown.
  if (!document.present || !document.error.empty()) return std::nullopt;
  std::span<const std::uint8_t> all = mapped->Bytes();
  const std::size_t documentAt = all.size() - kAppendedTrailerSize - document.bytes.size();
  for (const CarriedLibrary& library : ReadCarriedLibraries(all.first(documentAt))) {
    // Copied because the mapping is released on return. Of two libraries with the same name, the
    // one nearer the document wins.
    if (SameName(library.name, name)) return std::vector<std::uint8_t>(library.bytes.begin(), library.bytes.end());
  }
  return std::nullopt;
}
