// MIDI tracks played by FluidSynth with a General MIDI sound font (sound_font.h), rendered straight
// into the player's output format; nothing of it goes to a sound device of its own.
//
// The synthesiser with its loaded font is made once and serves one track at a time: loading the font
// takes a good part of a second, so the player keeps it for the next MIDI track.
//
// Does not: read a MIDI file that midi_file.h has not passed, play SMPTE-timed files, keep FluidSynth's
// messages (they are silenced; the player says in one line why a track did not play).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/track_decoder.h"

class MidiSynth {
 public:
  // Null with why in `why` when there is no sound font or it does not load.
  static std::unique_ptr<MidiSynth> Create(std::string* why);
  ~MidiSynth();
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  // A decoder of `smf`, a standard MIDI file that CheckMidiFile passed, from its start. The synth must
  // outlive it, and the previous decoder on this synth must be gone. Null with why when the file
  // makes no sound at all.
  std::unique_ptr<TrackDecoder> Open(std::span<const std::uint8_t> smf, std::string* why);

 private:
  struct Parts;
  explicit MidiSynth(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};
