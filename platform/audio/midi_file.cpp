#include "platform/audio/midi_file.h"

#include <cstring>

namespace {

constexpr std::uint32_t kMaxTracks = 128;  // the most the synthesiser's player takes

std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

bool Tag(std::span<const std::uint8_t> bytes, std::size_t at, const char* tag) {
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// The data chunk of a RIFF RMID file; empty when there is none whole.
std::span<const std::uint8_t> RmidData(std::span<const std::uint8_t> bytes) {
  for (std::size_t at = 12; bytes.size() >= at + 8;) {
    const std::uint32_t size = Le32(&bytes[at + 4]);
    if (size > bytes.size() - at - 8) return {};
    if (Tag(bytes, at, "data")) return bytes.subspan(at + 8, size);
    at += std::size_t{8} + size + (size & 1u);
  }
  return {};
}

// Reads a variable-length number of at most four bytes below `end`; false when it runs past `end` or
// goes on beyond four bytes.
bool ReadVarLen(std::span<const std::uint8_t> smf, std::size_t& at, std::size_t end, std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (at >= end) return false;
    const std::uint8_t byte = smf[at++];
    value = (value << 7) | (byte & 0x7Fu);
    if ((byte & 0x80u) == 0) return true;
  }
  return false;
}

// The events of one track chunk, [at, end): every length inside the chunk, and running status only
// after a channel message.
std::string TrackProblem(std::span<const std::uint8_t> smf, std::size_t at, std::size_t end) {
  std::uint8_t running = 0;
  while (at < end) {
    std::uint32_t delta = 0, length = 0;
    if (!ReadVarLen(smf, at, end, delta)) return "a MIDI event's time runs past its track";
    if (at >= end) return "a MIDI track ends inside an event";
    std::uint8_t status = smf[at];
    if (status & 0x80u) {
      ++at;
    } else if (running == 0) {
      return "a MIDI event without a status";
    } else {
      status = running;
    }
    if (status == 0xFF) {
      if (at >= end) return "a MIDI track ends inside an event";
      const std::uint8_t type = smf[at++];
      if (!ReadVarLen(smf, at, end, length) || length > end - at) return "a MIDI event longer than its track";
      if (type == 0x2F) return {};  // end of track; what follows in the chunk is not read
      at += length;
    } else if (status == 0xF0 || status == 0xF7) {
      if (!ReadVarLen(smf, at, end, length) || length > end - at) return "a MIDI event longer than its track";
      at += length;
      running = 0;
    } else if (status >= 0xF0) {
      return "a MIDI file with a real-time message in a track";
    } else {
      running = status;
      const std::size_t data = (status & 0xF0u) == 0xC0u || (status & 0xF0u) == 0xD0u ? 1 : 2;
      if (data > end - at) return "a MIDI track ends inside an event";
      at += data;
    }
  }
  return {};
}

std::string SmfProblem(std::span<const std::uint8_t> smf) {
  if (smf.size() > kMaxMidiFileSize) return "a MIDI file of more than " + std::to_string(kMaxMidiFileSize >> 20) + " MB";
  // The synthesiser reads a header of exactly six bytes: format, track count, division.
  if (smf.size() < 14 || !Tag(smf, 0, "MThd") || Be32(&smf[4]) != 6) return "a damaged MIDI header";
  const std::uint32_t tracks = (std::uint32_t{smf[10]} << 8) | smf[11];
  if (tracks == 0 || tracks > kMaxTracks) return "a MIDI file of " + std::to_string(tracks) + " tracks";
  if (smf[12] & 0x80u) return "a MIDI file timed in SMPTE frames, which the synthesiser does not play";
  std::size_t at = 14;
  for (std::uint32_t track = 0; track < tracks;) {
    if (smf.size() < at + 8) return "a MIDI file with fewer tracks than its header says";
    const std::uint32_t size = Be32(&smf[at + 4]);
    if (size > smf.size() - at - 8) return "a MIDI chunk longer than the file";
    for (std::size_t i = 0; i < 4; ++i) {
      if (smf[at + i] < 0x20 || smf[at + i] > 0x7E) return "a damaged MIDI chunk";
    }
    if (Tag(smf, at, "MTrk")) {
      if (std::string why = TrackProblem(smf, at + 8, at + 8 + size); !why.empty()) return why;
      ++track;
    }
    at += std::size_t{8} + size;
  }
  return {};
}

}  // namespace

bool LooksLikeMidi(std::span<const std::uint8_t> bytes) {
  return Tag(bytes, 0, "MThd") || (Tag(bytes, 0, "RIFF") && Tag(bytes, 8, "RMID"));
}

std::string CheckMidiFile(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t>* smf) {
  const std::span<const std::uint8_t> file = Tag(bytes, 0, "RIFF") ? RmidData(bytes) : bytes;
  std::string why = SmfProblem(file);
  if (why.empty() && smf != nullptr) *smf = file;
  return why;
}
