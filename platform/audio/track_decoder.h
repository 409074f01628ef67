// A music track decoded to what the player sends out: 44.1 kHz stereo frames of 32-bit float samples,
// interleaved left, right. Sampled formats (WMA, MP3, Ogg, FLAC, WAV, AIFF) go through FFmpeg's
// libraries (sampled_track.h), MIDI through FluidSynth (midi_synth.h); OpenTrack picks by content,
// never by a file name.
//
// A decoder reads the bytes it was opened on in place and for as long as it lives; the caller keeps
// them. It is used from one thread at a time (opened on the host's thread, read on the audio thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

inline constexpr int kOutputRate = 44100;

class TrackDecoder {
 public:
  virtual ~TrackDecoder() = default;
  // Writes up to `stereo.size() / 2` frames and returns how many; fewer than asked only at the end of
  // the track (a damaged part that cannot be decoded past ends it too).
  virtual std::size_t Read(std::span<float> stereo) = 0;
};

class MidiSynth;

// A decoder of `bytes` positioned at its first sound, or null with why not in `why` (a few words). MIDI
// tracks play on `synth`, made on the first MIDI track and kept for the next ones (loading the sound
// font takes a good part of a second); the synth serves one decoder at a time, so the previous
// decoder on it must be gone before another MIDI track is opened.
std::unique_ptr<TrackDecoder> OpenTrack(std::span<const std::uint8_t> bytes, std::unique_ptr<MidiSynth>& synth,
                                        std::string* why);
