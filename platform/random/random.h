// The process-wide random generator of the scene code.
//
// Scene formulas divide its results by 32767, take them modulo small counts and test their parity, so
// they need the 15-bit range of the C library generator the scenes were written against, and the same
// sequence: state 1 at process start, s = s × 214013 + 2531011 (mod 2³²), result (s >> 16) & 0x7FFF.
// std::rand() does not give that here (glibc's range is 31 bits), so nothing uses it.
//
// One generator serves every render unit, layer and object, so the order in which they draw values is
// part of the motion. GUIDs come from elsewhere and never shift this sequence.
//
// Does not: seed itself from the time, lock (scene code runs on the host's thread only).
#pragma once

#include <cstddef>
#include <cstdint>

// The next value, 0 … 32767.
int SceneRand();

// Largest value SceneRand() returns.
inline constexpr int kSceneRandMax = 0x7FFF;

// Fills `out` with bytes from the system's random source (never from the scene generator, whose sequence
// they would shift). False when the system gives none.
bool SystemRandomBytes(std::uint8_t* out, std::size_t size);

// Puts the generator back to its start state (state 1), as at process start. For tests that need a
// known sequence; the player never calls it.
void ResetSceneRand(std::uint32_t state = 1);
