// tessaloom-doc pack: a copy of the player that carries a document of one's own (appended to the
// executable file, resources/appended_document.h), made without build tools. The player itself is
// only read. Every resource library in the data folders whose name the document holds goes along whole
// (resources/carried_libraries.h), so the copy runs from any folder without the program's data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

struct PackOptions {
  std::filesystem::path document;  // the document to carry
  std::filesystem::path output;    // the program to write
  std::filesystem::path player;    // the player to copy; empty: the tessaloom beside this program
};

// Whether the bytes are an ELF executable (a player) rather than a document.
inline bool IsExecutableFile(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F';
}

// Writes the packed copy: to a temporary file in the output's folder, made executable, then renamed,
// so that a failure leaves nothing behind. A document that does not load, a player that is not an
// executable, or an output that is the player itself is refused before anything is written. Returns
// the exit code; on failure one line on standard error says why.
int PackPlayer(const PackOptions& options);
