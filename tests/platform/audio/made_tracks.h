// Music tracks made for the tests: sampled ones written by the ffmpeg program from a sine of a known
// frequency, and MIDI files written here byte by byte.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace made_tracks {

// `seconds` of a sine of `hz` at `rate`, at half of full scale, encoded by ffmpeg with `codec` into a
// file of type `extension` ("wma", "mp3", "wav"); empty when ffmpeg fails.
inline std::vector<std::uint8_t> FfmpegSine(double hz, int rate, double seconds, const std::string& codec,
                                            const std::string& extension) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("tessaloom-track-" + std::to_string(getpid()) + "-" + codec + "." + extension);
  const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=" + std::to_string(hz) +
                              ":sample_rate=" + std::to_string(rate) + ":duration=" + std::to_string(seconds) +
                              " -af volume=4 -c:a " + codec + " '" + file.string() + "'";
  std::vector<std::uint8_t> bytes;
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(file);
  return bytes;
}

inline void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A standard MIDI file of one track: piano, `note` held for `ticks` at 480 ticks a beat and the default
// 120 beats a minute (so 480 ticks are half a second), then the end of the track.
inline std::vector<std::uint8_t> MidiNote(std::uint8_t note, std::uint16_t ticks) {
  const std::vector<std::uint8_t> events = {0x00, 0xC0, 0x00,                     // program 0: piano
                                            0x00, 0x90, note, 100,                // note on
                                            static_cast<std::uint8_t>(0x80 | (ticks >> 7)),
                                            static_cast<std::uint8_t>(ticks & 0x7F), 0x80, note, 0,  // note off
                                            0x00, 0xFF, 0x2F, 0x00};              // end of track
  std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  PutBe32(out, static_cast<std::uint32_t>(events.size()));
  out.insert(out.end(), events.begin(), events.end());
  return out;
}

}  // namespace made_tracks
