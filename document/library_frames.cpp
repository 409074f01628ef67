/*
 * Turns a frame archive into delays and records and back; both functions go through the fields in
 * the same order and must change together.
 */
#include "document/library_frames.h"

#include "document/archive_reader.h"
#include "document/archive_writer.h"

LibraryFrames ReadLibraryFrames(std::span<const std::uint8_t> bytes) {
  ResourceBuffer buffer(bytes);
  ArchiveReader ar(buffer);
  LibraryFrames frames;
  std::uint32_t count = 0;
  ar.ReadDword(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    float delay = 0.0f;
    ar.ReadFloat(delay);
    // The list grows with what was really read, so a damaged count fails when the bytes run out
    // instead of first claiming memory for that many delays.
    frames.delays.push_back(delay);
  }
  ar.ReadDword(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    ResourceRecord record;
    ar.ReadRecord(record);
    frames.records.push_back(std::move(record));
  }
  return frames;
}

std::vector<std::uint8_t> WriteLibraryFrames(const LibraryFrames& frames) {
  ArchiveWriter ar;
  ar.WriteDword(static_cast<std::uint32_t>(frames.delays.size()));
  for (const float delay : frames.delays) ar.WriteFloat(delay);
  ar.WriteDword(static_cast<std::uint32_t>(frames.records.size()));
  for (const ResourceRecord& record : frames.records) ar.WriteRecord(record);
  return ar.TakeBytes();
}
