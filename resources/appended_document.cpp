/*
 * Writes and reads the trailer that marks a document at the end of a file. Both readers find the
 * trailer, check its size against the file, and then compare the checksum before handing out any
 * bytes. ReadAppendedDocument copies the document into memory, while MapAppendedDocument points
 * into a mapping. A result with present set and error filled means a damaged document, not a
 * missing one.
 */
#include "resources/appended_document.h"

#include "platform/files/mapped_file.h"
#include "resources/trailer_end.h"

#include <array>
#include <fstream>

namespace {

constexpr TrailerMagic kMagic = {'T', 'L', 'D', 'O', 'C', 'E', 'N', 'D'};
static_assert(kAppendedTrailerSize == kTrailerEndSize, "the document's trailer is the shared end alone");

}  // namespace

// Table-driven CRC-32, low bit first. The table is built once, on first use. Empty input gives 0,
// since the start value and the final inversion cancel out; the ASCII digits "123456789" give
// 0xCBF43926.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> AppendedDocumentTrailer(std::span<const std::uint8_t> document) {
  std::vector<std::uint8_t> trailer;
  AppendTrailerEnd(trailer, {document.size(), Crc32(document)}, kMagic);
  return trailer;
}

namespace {

// The trailer at the end of the open file, when the file ends with the magic; `fileSize` gets the size.
std::optional<TrailerEnd> ReadTrailer(std::ifstream& in, std::streamoff& fileSize) {
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  fileSize = in.tellg();
  // Without this a shorter file would give a negative seek position below.
  if (fileSize < static_cast<std::streamoff>(kAppendedTrailerSize)) return std::nullopt;
  in.seekg(fileSize - static_cast<std::streamoff>(kAppendedTrailerSize));
  std::array<std::uint8_t, kAppendedTrailerSize> trailer{};
  if (!in.read(reinterpret_cast<char*>(trailer.data()), trailer.size())) return std::nullopt;
  return ReadTrailerEnd(trailer, kMagic);
}

}  // namespace

bool CarriesAppendedDocument(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::streamoff fileSize = 0;
  return ReadTrailer(in, fileSize).has_value();
}

AppendedDocument ReadAppendedDocument(const std::filesystem::path& file) {
  AppendedDocument result;
  std::ifstream in(file, std::ios::binary);
  std::streamoff fileSize = 0;
  const std::optional<TrailerEnd> trailer = ReadTrailer(in, fileSize);
  if (!trailer) return result;
  result.present = true;
  const std::uint64_t size = trailer->size;
  // The bytes in front of the trailer. In a file of 1020 bytes room is 1000, and a document of 300
  // starts at offset 700.
  const auto room = static_cast<std::uint64_t>(fileSize) - kAppendedTrailerSize;
  // The size comes from the file, so it is checked before it sets an allocation and before room -
  // size, which would wrap around if size were larger.
  if (size == 0 || size > room) {
    result.error = "the appended document's size does not fit the file";
    return result;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(static_cast<std::streamoff>(room - size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    result.error = "the appended document cannot be read";
    return result;
  }
  if (Crc32(bytes) != trailer->crc) {
    result.error = "the appended document is damaged (checksum mismatch)";
    return result;
  }
  // Reached only after the checksum matched; on the error paths bytes stays empty.
  result.bytes = std::move(bytes);
  return result;
}

MappedAppendedDocument MapAppendedDocument(const std::filesystem::path& file) {
  MappedAppendedDocument result;
  const std::shared_ptr<const MappedFile> mapped = MappedFile::Map(file);
  if (!mapped) return result;
  const std::span<const std::uint8_t> all = mapped->Bytes();
  const std::optional<TrailerEnd> trailer = ReadTrailerEnd(all, kMagic);
  if (!trailer) return result;
  result.present = true;
  const std::uint64_t size = trailer->size;
  const std::uint64_t room = all.size() - kAppendedTrailerSize;
  if (size == 0 || size > room) {
    result.error = "the appended document's size does not fit the file";
    return result;
  }
  const std::span<const std::uint8_t> bytes = all.subspan(static_cast<std::size_t>(room - size), static_cast<std::size_t>(size));
  if (Crc32(bytes) != trailer->crc) {
    result.error = "the appended document is damaged (checksum mismatch)";
    return result;
  }
  result.bytes = bytes;
  // Shares ownership of the mapping, so the span outlives this function for as long as the caller
  // keeps owner.
  result.owner = mapped;
  return result;
}
