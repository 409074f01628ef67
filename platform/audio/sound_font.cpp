/*
 * Checks candidate paths in order on each call and returns the first regular file, without opening
 * it or checking its contents.
 */
#include "platform/audio/sound_font.h"

#include <cstdlib>
#include <filesystem>

namespace {

bool IsFile(const std::string& path) {
  // Passing an error code makes a missing or unreadable path come back as false instead of
  // throwing.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);  // follows the alternatives link
}

}  // namespace

std::optional<std::string> FindSoundFont() {
  if (const char* chosen = std::getenv(kSoundFontVariable); chosen != nullptr && *chosen != '\0') {
    if (IsFile(chosen)) return std::string(chosen);
    return std::nullopt;
  }
  for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                           "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
    if (IsFile(path)) return std::string(path);
  }
  return std::nullopt;
}
