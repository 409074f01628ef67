#include "platform/audio/audio_player.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

#include "platform/audio/sound_header.h"
#include "platform/window/host_events.h"

namespace {

// The mixer's finished hook takes no context, so its state is process-wide. Armed while a track that
// should report its end plays; the hook disarms it, so one track posts at most one completion, and
// halting a track (a replacement or Stop) disarms first, so only a natural end is reported.
std::atomic<bool> g_completionArmed{false};
std::atomic<bool> g_playerExists{false};

void OnMusicFinished() {
  if (g_completionArmed.exchange(false)) PostUserEvent(kPlaybackComplete);
}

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
  return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME));
}

struct AudioPlayer::Track {
  Mix_Music* music = nullptr;
  std::shared_ptr<const void> owner;  // keeps the bytes the mixer reads alive
};

AudioPlayer::AudioPlayer() = default;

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
  // Decoders that are missing only make their formats undecodable; the others still play.
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    const std::string why = std::string("no audio output: ") + Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
    g_playerExists = false;
    return fail(why);
  }
  g_completionArmed = false;
  Mix_HookMusicFinished(OnMusicFinished);
  return std::unique_ptr<AudioPlayer>(new AudioPlayer());
}

AudioPlayer::~AudioPlayer() {
  Stop();
  Mix_HookMusicFinished(nullptr);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
  g_playerExists = false;
}

void AudioPlayer::FreeTrack() {
  if (!track_) return;
  Mix_FreeMusic(track_->music);
  track_.reset();
}

bool AudioPlayer::Play(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner) {
  Stop();
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
  // SDL would divide by a WAV or AIFF track's channel count or rate as they stand.
  if (!SoundHeaderProblem(bytes).empty()) return false;
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (source == nullptr) return false;
  Mix_Music* music = Mix_LoadMUS_RW(source, 1);  // closes the source, also on failure
  if (music == nullptr) return false;
  track_ = std::make_unique<Track>(Track{music, std::move(owner)});
  Mix_VolumeMusic(mixerVolume_);
  // Armed before the start: a very short track may end before Mix_PlayMusic returns.
  g_completionArmed = true;
  if (Mix_PlayMusic(music, 1) != 0) {
    g_completionArmed = false;
    FreeTrack();
    return false;
  }
  return true;
}

void AudioPlayer::SetVolume(int millibels) {
  mixerVolume_ = MixerMusicVolume(millibels);
  Mix_VolumeMusic(mixerVolume_);
}

bool AudioPlayer::Playing() const { return track_ != nullptr && Mix_PlayingMusic() != 0; }

void AudioPlayer::Stop() {
  g_completionArmed = false;
  Mix_HaltMusic();
  FreeTrack();
}
