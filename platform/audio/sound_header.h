// A look at the format header of a WAV or AIFF track before a decoder opens it.
//
// A track that says it has no channels, hundreds of them, no rate or blocks of no size is refused here
// with the reason, before any decoder sizes its buffers by those numbers (one such track once ended the
// player with a division by zero as it was opened). Other formats are left to their decoders.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Empty when the bytes are not WAV or AIFF, or when their format is one the player takes: 1 to 8
// channels, a rate above zero and below 1 MHz, and (WAV) a block size, (AIFF) a sample size of 1 to 32
// bits. Otherwise why not.
std::string SoundHeaderProblem(std::span<const std::uint8_t> bytes);
