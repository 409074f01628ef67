/*
 * Picks a decoder by content: the header check comes first, then sampled formats branch off, and
 * MIDI is validated before a synth is made.
 */
#include "platform/audio/track_decoder.h"

#include "platform/audio/midi_file.h"
#include "platform/audio/midi_synth.h"
#include "platform/audio/sampled_track.h"
#include "platform/audio/sound_header.h"

std::unique_ptr<TrackDecoder> OpenTrack(std::span<const std::uint8_t> bytes, std::unique_ptr<MidiSynth>& synth,
                                        std::string* why) {
  auto fail = [&](const std::string& reason) -> std::unique_ptr<TrackDecoder> {
    if (why) *why = reason;
    return nullptr;
  };
  if (bytes.empty()) return fail("no sound in it");
  if (std::string problem = SoundHeaderProblem(bytes); !problem.empty()) return fail(problem);
  if (!LooksLikeMidi(bytes)) return OpenSampledTrack(bytes, why);
  std::span<const std::uint8_t> smf;
  if (std::string problem = CheckMidiFile(bytes, &smf); !problem.empty()) return fail(problem);
  // A synth left by an earlier MIDI track is reused; after a failed creation it stays null, so the
  // next one tries again.
  if (!synth) synth = MidiSynth::Create(why);
  return synth ? synth->Open(smf, why) : nullptr;
}
