// A frame archive: an animated picture kept as one "DDS" resource of a library, which
// DS_DocResManager::GetLibraryImage reads. Archive encodings throughout:
//
//   delay count (DWORD), that many delays (float, seconds), record count (DWORD), that many records
//
// Each record carries the bytes of one frame's picture.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/archive.h"

struct LibraryFrames {
  std::vector<float> delays;
  std::vector<ResourceRecord> records;
};

// Bounded by the resource's size: bytes that end early throw MediaLoadError.
LibraryFrames ReadLibraryFrames(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> WriteLibraryFrames(const LibraryFrames& frames);
