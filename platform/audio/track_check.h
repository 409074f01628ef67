// Whether the music player could play a track, asked by tools that have no audio device: the mixer is
// opened on SDL's dummy audio driver for the check and closed again.
//
// Does not: run beside an AudioPlayer in the same process (it opens and closes the mixer itself).
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Empty when the mixer recognises and opens the bytes as a track (MP3, OGG, WAV, FLAC …) whose format
// the player accepts (sound_header.h); otherwise why not, in a few words.
std::string TrackProblem(std::span<const std::uint8_t> bytes);
