#include "platform/audio/audio_player.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/midi_synth.h"
#include "platform/audio/track_decoder.h"
#include "platform/window/host_events.h"

namespace {

constexpr int kMaxVolume = 128;
constexpr Uint16 kBufferFrames = 2048;

std::atomic<bool> g_playerExists{false};

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card, ALSA's library writes a dozen lines of its own to standard error
// while SDL tries it; the player says in one line that it plays without music instead. SDL opens the
// same library, so a handler set here holds for SDL's attempt too. No ALSA, nothing to quiet.
void QuietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (alsa == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsaMessage);
  // The library stays loaded: SDL uses it, and the handler must outlive every call into it.
}

}  // namespace

int VolumeToMillibels(std::uint32_t volume, bool muted) {
  if (muted) return -10000;
  const auto steps = static_cast<int>(std::min<std::uint32_t>(volume, 100)) - 100;
  // 0.4 dB per step, in hundredths, truncated toward zero; 0.4f is a little above 0.4, so this is
  // exactly steps × 40.
  const auto level = static_cast<int>(static_cast<float>(steps * 100) * 0.4f);
  return std::clamp(level, -10000, 0);
}

int MixerMusicVolume(int millibels) {
  if (millibels <= -10000) return 0;
  const double gain = std::pow(10.0, std::min(millibels, 0) / 2000.0);
  return static_cast<int>(std::lround(gain * kMaxVolume));
}

// The audio device and the track its thread decodes. The host's thread changes the track only while
// it holds the device's lock, and frees a track only once it is out of the thread's reach.
struct AudioPlayer::Output {
  SDL_AudioDeviceID device = 0;
  std::unique_ptr<TrackDecoder> decoder;  // the track that plays, if any
  std::shared_ptr<const void> owner;      // keeps the bytes it decodes alive
  std::atomic<bool> ended{false};         // the track played to its end
  std::atomic<int> volume{kMaxVolume};    // 0 … 128
  std::vector<float> decoded;             // the thread's buffer

  // The device's callback, on the audio thread: the next stretch of the track at the volume, or
  // silence. The end of a track is posted once; the host's thread then starts the next.
  static void Fill(void* self, Uint8* stream, int length) {
    auto* out = static_cast<Output*>(self);
    const std::size_t samples = static_cast<std::size_t>(length) / sizeof(Sint16) / 2 * 2;
    std::memset(stream, 0, static_cast<std::size_t>(length));
    if (!out->decoder || out->ended) return;
    out->decoded.resize(samples);
    const std::size_t frames = out->decoder->Read(out->decoded);
    if (frames * 2 < samples) {
      out->ended = true;
      PostUserEvent(kPlaybackComplete);
    }
    const float scale = static_cast<float>(out->volume.load()) / kMaxVolume * 32768.0f;
    auto* pcm = reinterpret_cast<Sint16*>(stream);
    for (std::size_t i = 0; i < frames * 2; ++i) {
      pcm[i] = static_cast<Sint16>(std::lrint(std::clamp(out->decoded[i] * scale, -32768.0f, 32767.0f)));
    }
  }
};

AudioPlayer::AudioPlayer(std::unique_ptr<Output> output) : output_(std::move(output)) {}

std::unique_ptr<AudioPlayer> AudioPlayer::Start(std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<AudioPlayer> {
    if (error) *error = why;
    return nullptr;
  };
  if (g_playerExists.exchange(true)) return fail("a music player already exists");
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
    g_playerExists = false;
    return fail(std::string("no audio: ") + SDL_GetError());
  }
  auto output = std::make_unique<Output>();
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = &Output::Fill;
  want.userdata = output.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device takes.
  output->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (output->device == 0) {
    const std::string why = std::string("no audio output: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
    g_playerExists = false;
    return fail(why);
  }
  output->decoded.reserve(std::size_t{have.samples} * 2);
  SDL_PauseAudioDevice(output->device, 0);
  return std::unique_ptr<AudioPlayer>(new AudioPlayer(std::move(output)));
}

AudioPlayer::~AudioPlayer() {
  Stop();
  SDL_CloseAudioDevice(output_->device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
  g_playerExists = false;
}

bool AudioPlayer::Play(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner, std::string* why) {
  Stop();  // the synth serves one track at a time, and the old one must be gone before the next opens
  std::unique_ptr<TrackDecoder> decoder = OpenTrack(bytes, synth_, why);
  if (!decoder) return false;
  SDL_LockAudioDevice(output_->device);
  output_->decoder = std::move(decoder);
  output_->owner = std::move(owner);
  output_->ended = false;
  SDL_UnlockAudioDevice(output_->device);
  return true;
}

void AudioPlayer::SetVolume(int millibels) { output_->volume = MixerMusicVolume(millibels); }

bool AudioPlayer::Playing() const { return output_->decoder != nullptr && !output_->ended; }

void AudioPlayer::Stop() {
  SDL_LockAudioDevice(output_->device);
  std::unique_ptr<TrackDecoder> decoder = std::move(output_->decoder);
  std::shared_ptr<const void> owner = std::move(output_->owner);
  output_->ended = false;
  SDL_UnlockAudioDevice(output_->device);
  decoder.reset();  // out of the thread's reach; freed before the bytes it reads
}
