// Whether the music player could play a track, asked by tools: the track is opened by the player's own
// decoders up to its first sound, without a sound device.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Empty when a decoder takes the bytes (WMA, MP3, WAV, MIDI, Ogg, FLAC …, track_decoder.h) and
// decodes their first sound; otherwise why not, in a few words.
std::string TrackProblem(std::span<const std::uint8_t> bytes);
