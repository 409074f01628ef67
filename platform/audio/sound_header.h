// A look at the format header of a WAV or AIFF track before the mixer opens it.
//
// SDL2_mixer hands a WAV or AIFF file's channel count and rate to SDL's audio conversion as they stand,
// and SDL divides by them: a track that says it has no channels ended the player with a division by
// zero while the track was being opened. The player skips such a track instead (music_playlist.h). Other
// formats are left to their decoders.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Empty when the bytes are not WAV or AIFF, or when their format is one SDL can convert from: 1 to 8
// channels, a rate above zero and below 1 MHz, and (WAV) a block size, (AIFF) a sample size of 1 to 32
// bits. Otherwise why not.
std::string SoundHeaderProblem(std::span<const std::uint8_t> bytes);
