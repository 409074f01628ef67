// Resource libraries carried by a packed player, so that a saver made by `tessaloom-doc pack` needs no
// data folder: they sit between the player's own bytes and its appended document, one block each
// (integers little-endian):
//
//   the library's bytes       size bytes
//   its file name, UTF-8      nameSize bytes ("common_res.dll")
//   nameSize                  4 bytes
//   size                      8 bytes
//   CRC-32 of the library     4 bytes (as the appended document's)
//   magic "TLLIBEND"          8 bytes
//
// They are read backwards from where the appended document begins. A block that does not fit, or whose
// checksum does not match, ends the walk: it and the blocks before it are not used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kCarriedLibraryTrailerSize = 24;

// The block that carries `library` under `name`.
std::vector<std::uint8_t> CarriedLibraryBlock(std::string_view name, std::span<const std::uint8_t> library);

struct CarriedLibrary {
  std::string name;
  std::span<const std::uint8_t> bytes;  // inside the span the blocks were read from
};

// The intact blocks that end at the end of `bytes` (the file up to its appended document), last first.
// `start` (optional) gets the offset where the first of them begins: the player's own bytes end there.
std::vector<CarriedLibrary> ReadCarriedLibraries(std::span<const std::uint8_t> bytes, std::size_t* start = nullptr);

// The bytes of the library `name` (compared blind to ASCII case) that the executable `file` carries;
// nothing when it carries none of that name.
std::optional<std::vector<std::uint8_t>> FindCarriedLibrary(const std::filesystem::path& file, std::string_view name);
