/*
 * Opens a track for its failure reason alone; the temporary decoder dies before the synth.
 */
#include "platform/audio/track_check.h"

#include "platform/audio/midi_synth.h"
#include "platform/audio/track_decoder.h"

std::string TrackProblem(std::span<const std::uint8_t> bytes) {
  std::unique_ptr<MidiSynth> synth;
  std::string why;
  return OpenTrack(bytes, synth, &why) ? std::string() : why;
}
