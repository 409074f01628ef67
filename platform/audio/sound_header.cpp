#include "platform/audio/sound_header.h"

#include <cmath>
#include <cstring>

namespace {

constexpr std::uint32_t kMaxChannels = 8;       // the most the player mixes down
constexpr double kMaxRate = 1000000.0;          // far above any real track's

std::uint32_t Le16(const std::uint8_t* p) { return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8); }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }
std::uint32_t Be16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t Be32(const std::uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }

bool Tag(std::span<const std::uint8_t> bytes, std::size_t at, const char* tag) {
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// The format chunk of a RIFF WAVE file; chunks are little-endian and padded to an even size.
std::string WavProblem(std::span<const std::uint8_t> bytes) {
  for (std::size_t at = 12; bytes.size() >= at + 8;) {
    const std::uint32_t size = Le32(&bytes[at + 4]);
    if (Tag(bytes, at, "fmt ")) {
      if (size < 16 || bytes.size() < at + 8 + 16) return {};  // the mixer refuses it by itself
      const std::uint8_t* fmt = &bytes[at + 8];
      const std::uint32_t channels = Le16(fmt + 2), rate = Le32(fmt + 4), block = Le16(fmt + 12);
      if (channels == 0 || channels > kMaxChannels) return "a WAV track of " + std::to_string(channels) + " channels";
      if (rate == 0 || rate > kMaxRate) return "a WAV track at " + std::to_string(rate) + " Hz";
      if (block == 0) return "a WAV track whose blocks have no size";
      return {};
    }
    at += std::size_t{8} + size + (size & 1u);
  }
  return {};
}

// The COMM chunk of an AIFF or AIFF-C file; chunks are big-endian and padded to an even size. The rate
// is an 80-bit extended float: sign and 15-bit exponent, then a 64-bit mantissa with its integer bit.
std::string AiffProblem(std::span<const std::uint8_t> bytes) {
  for (std::size_t at = 12; bytes.size() >= at + 8;) {
    const std::uint32_t size = Be32(&bytes[at + 4]);
    if (Tag(bytes, at, "COMM")) {
      if (size < 18 || bytes.size() < at + 8 + 18) return {};
      const std::uint8_t* comm = &bytes[at + 8];
      const std::uint32_t channels = Be16(comm), bits = Be16(comm + 6);
      const int exponent = static_cast<int>(Be16(comm + 8) & 0x7FFF) - 16383;
      const double mantissa = static_cast<double>(Be32(comm + 10)) * 4294967296.0 + Be32(comm + 14);
      const bool negative = (comm[8] & 0x80) != 0;
      const double rate = negative || exponent > 64 ? -1.0 : std::ldexp(mantissa, exponent - 63);
      if (channels == 0 || channels > kMaxChannels) return "an AIFF track of " + std::to_string(channels) + " channels";
      if (!(rate >= 1.0 && rate <= kMaxRate)) return "an AIFF track whose rate is out of range";
      if (bits == 0 || bits > 32) return "an AIFF track of " + std::to_string(bits) + "-bit samples";
      return {};
    }
    at += std::size_t{8} + size + (size & 1u);
  }
  return {};
}

}  // namespace

std::string SoundHeaderProblem(std::span<const std::uint8_t> bytes) {
  if (Tag(bytes, 0, "RIFF") && Tag(bytes, 8, "WAVE")) return WavProblem(bytes);
  if (Tag(bytes, 0, "FORM") && (Tag(bytes, 8, "AIFF") || Tag(bytes, 8, "AIFC"))) return AiffProblem(bytes);
  return {};
}
