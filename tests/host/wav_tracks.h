// Music tracks made in the tests: WAV files of a sine of known frequency and amplitude, at the player's
// output rate, so that nothing resamples and each track can be told apart in the mixed output.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace music_test {

inline constexpr int kRate = 44100;  // the player's output rate; tracks use it too, so nothing resamples

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}
inline void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A mono 16-bit WAV file: a sine of `hz` at `amplitude` (0 … 1 of full scale) for `seconds`.
inline std::vector<std::uint8_t> SineWav(double hz, double amplitude, double seconds) {
  const auto frames = static_cast<std::uint32_t>(seconds * kRate);
  std::vector<std::uint8_t> out;
  out.reserve(44 + std::size_t{frames} * 2);
  PutTag(out, "RIFF");
  PutU32(out, 36 + frames * 2);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, kRate);
  PutU32(out, kRate * 2);
  PutU16(out, 2);
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, frames * 2);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const double s = amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / kRate);
    PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s))));
  }
  return out;
}

}  // namespace music_test
