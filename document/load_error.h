// The one error a document load ends with. The host shows it as "Could not load required media.".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// Host code of a document that cannot be loaded.
inline constexpr std::uint32_t ErrMediaLoad = 0x8200000B;

// Thrown by the archive reader, the class registries and the readers of document classes. The message
// says what was wrong, for the log; the user sees the text of ErrMediaLoad.
class MediaLoadError : public std::runtime_error {
 public:
  explicit MediaLoadError(const std::string& what) : std::runtime_error(what) {}
  std::uint32_t code() const { return ErrMediaLoad; }
};
