#include "platform/audio/midi_synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/audio/sound_font.h"

namespace {

// Enough for a dense General MIDI song; a file that asks for more voices loses its oldest notes
// instead of taking the audio thread's time.
constexpr int kVoices = 128;
// What is rendered while a track is opened, to learn whether the synthesiser's player took the file.
constexpr std::size_t kPrimeFrames = 256;

void SilenceFluidSynth() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = 0; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
  });
}

class MidiDecoder final : public TrackDecoder {
 public:
  MidiDecoder(fluid_synth_t* synth, fluid_player_t* player) : synth_(synth), player_(player) {}
  ~MidiDecoder() override {
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    fluid_synth_system_reset(synth_);  // no note of this track sounds on in the next one
  }

  // Renders the first frames; false when the player is already done with the file, which it then did
  // not take.
  bool Prime() {
    primed_.resize(kPrimeFrames * 2);
    Render(primed_);
    return fluid_player_get_status(player_) != FLUID_PLAYER_DONE;
  }

  std::size_t Read(std::span<float> stereo) override {
    const std::size_t frames = stereo.size() / 2;
    std::size_t written = std::min(frames, (primed_.size() - primedAt_) / 2);
    std::copy_n(primed_.begin() + static_cast<std::ptrdiff_t>(primedAt_), written * 2, stereo.begin());
    primedAt_ += written * 2;
    // The player is done once every track has ended and the last notes have died away.
    if (written < frames && fluid_player_get_status(player_) != FLUID_PLAYER_DONE) {
      Render(stereo.subspan(written * 2, (frames - written) * 2));
      written = frames;
    }
    return written;
  }

 private:
  void Render(std::span<float> stereo) {
    fluid_synth_write_float(synth_, static_cast<int>(stereo.size() / 2), stereo.data(), 0, 2, stereo.data(), 1, 2);
  }

  fluid_synth_t* synth_;
  fluid_player_t* player_;
  std::vector<float> primed_;
  std::size_t primedAt_ = 0;
};

}  // namespace

struct MidiSynth::Parts {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  ~Parts() {
    if (synth != nullptr) delete_fluid_synth(synth);
    if (settings != nullptr) delete_fluid_settings(settings);
  }
};

MidiSynth::MidiSynth(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
MidiSynth::~MidiSynth() = default;

std::unique_ptr<MidiSynth> MidiSynth::Create(std::string* why) {
  auto fail = [&](const std::string& reason) -> std::unique_ptr<MidiSynth> {
    if (why) *why = reason;
    return nullptr;
  };
  const std::optional<std::string> font = FindSoundFont();
  if (!font) {
    return fail(std::string("a MIDI track, and no General MIDI sound font (install timgm6mb-soundfont, or name one in ") +
                kSoundFontVariable + ")");
  }
  SilenceFluidSynth();
  auto parts = std::make_unique<Parts>();
  parts->settings = new_fluid_settings();
  if (parts->settings == nullptr) return fail("the MIDI synthesiser does not start");
  fluid_settings_setnum(parts->settings, "synth.sample-rate", kOutputRate);
  fluid_settings_setint(parts->settings, "synth.polyphony", kVoices);
  // The player's clock is the rendered samples, not the wall clock: the track plays at the pace its
  // frames are taken.
  fluid_settings_setstr(parts->settings, "player.timing-source", "sample");
  parts->synth = new_fluid_synth(parts->settings);
  if (parts->synth == nullptr) return fail("the MIDI synthesiser does not start");
  if (fluid_synth_sfload(parts->synth, font->c_str(), 1) == FLUID_FAILED) {
    return fail("a MIDI track, and the sound font " + *font + " does not load");
  }
  return std::unique_ptr<MidiSynth>(new MidiSynth(std::move(parts)));
}

std::unique_ptr<TrackDecoder> MidiSynth::Open(std::span<const std::uint8_t> smf, std::string* why) {
  fluid_player_t* player = new_fluid_player(parts_->synth);
  if (player == nullptr) {
    if (why) *why = "the MIDI synthesiser does not start";
    return nullptr;
  }
  // The player keeps a copy of the file and reads it when it starts.
  if (fluid_player_add_mem(player, smf.data(), smf.size()) != FLUID_OK || fluid_player_play(player) != FLUID_OK) {
    delete_fluid_player(player);
    if (why) *why = "a MIDI file the synthesiser does not take";
    return nullptr;
  }
  auto decoder = std::make_unique<MidiDecoder>(parts_->synth, player);
  if (!decoder->Prime()) {
    if (why) *why = "a MIDI file without sound";
    return nullptr;
  }
  return decoder;
}
