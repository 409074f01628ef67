// Sampled music tracks decoded by FFmpeg's libraries from memory: WMA (versions 1 and 2, in ASF), MP3
// (and MPEG layers 1, 2), Ogg Vorbis and Opus, FLAC, WAV (PCM, float, A-law, µ-law, Microsoft and IMA
// ADPCM, GSM 6.10), AIFF and AU, resampled to the player's output (track_decoder.h).
//
// Bounded against damaged and hostile bytes: only the containers and codecs above are tried; tracks of
// more than 8 channels or of rates outside 4 kHz … 384 kHz are refused; no single allocation of the
// libraries exceeds 64 MB; the bytes are read at most a few times over and a run of packets that
// yields no sound ends the track, so a damaged track ends instead of spinning. A packet that does not
// decode is passed over.
//
// Does not: seek, read a second stream (the first sound stream plays), keep FFmpeg's messages (they are
// silenced; the player says in one line why a track did not play).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/track_decoder.h"

// A decoder positioned at the first sound of `bytes`, which must outlive it; null with why in `why`.
std::unique_ptr<TrackDecoder> OpenSampledTrack(std::span<const std::uint8_t> bytes, std::string* why);
