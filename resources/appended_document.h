// A document appended to a player executable: how `tessaloom-doc pack` makes a saver of one's own
// document without build tools, and how the player finds it again at start.
//
// Layout, at the very end of the executable file (integers little-endian):
//
//   the document's bytes      size bytes
//   size                      8 bytes
//   CRC-32 of the document    4 bytes (the zlib / PNG polynomial)
//   magic "TLDOCEND"          8 bytes, the last bytes of the file
//
// The ELF loader maps only what the program headers name, so bytes after the last section are never
// looked at by the system; the executable runs as before.
//
// A file whose last bytes are not the magic carries no appended document. One whose magic is there but
// whose size does not fit the file or whose checksum does not match is damaged: it is reported as such,
// never half used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr std::size_t kAppendedTrailerSize = 20;

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// The 20 bytes that follow `document` when it is appended to an executable.
std::vector<std::uint8_t> AppendedDocumentTrailer(std::span<const std::uint8_t> document);

struct AppendedDocument {
  bool present = false;             // the file ends with the magic
  std::vector<std::uint8_t> bytes;  // the document, when present and intact
  std::string error;                // why a present document is not usable; empty when it is
};

// Whether `file` ends with the magic (reads only the trailer): a saver made by pack, intact or not.
bool CarriesAppendedDocument(const std::filesystem::path& file);

// The appended document of `file` read in place: the file is mapped read-only and `bytes` lies inside
// the mapping, which `owner` keeps (the pages stay the file's; nothing is copied into the heap). Checked
// as ReadAppendedDocument checks it.
struct MappedAppendedDocument {
  bool present = false;
  std::span<const std::uint8_t> bytes;  // the document, when present and intact
  std::shared_ptr<const void> owner;    // keeps `bytes` valid
  std::string error;
};
MappedAppendedDocument MapAppendedDocument(const std::filesystem::path& file);

// Reads only the trailer and the document from the end of `file`. A file that cannot be read counts as
// carrying nothing.
AppendedDocument ReadAppendedDocument(const std::filesystem::path& file);
