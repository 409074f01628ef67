// The General MIDI sound font that MIDI tracks play with.
//
// Looked for, in this order:
//   1. the file in the environment variable TESSALOOM_SOUNDFONT, when it is set and not empty;
//   2. Debian's default General MIDI font, /usr/share/sounds/sf2/default-GM.sf2 (an alternatives link
//      to the best installed one);
//   3. /usr/share/sounds/sf2/TimGM6mb.sf2 (package timgm6mb-soundfont), then FluidR3_GM.sf2
//      (fluid-soundfont-gm).
// A font named in the variable that does not exist is not replaced by another: the user asked for it.
#pragma once

#include <optional>
#include <string>

inline constexpr const char* kSoundFontVariable = "TESSALOOM_SOUNDFONT";

// The font's path, or nothing when none is there (then MIDI tracks are skipped).
std::optional<std::string> FindSoundFont();
