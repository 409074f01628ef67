#include "platform/audio/track_check.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <climits>

#include "platform/audio/sound_header.h"

std::string TrackProblem(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return "no sound in it";
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return "too large for the player";
  if (std::string why = SoundHeaderProblem(bytes); !why.empty()) return why;
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");  // decoding needs an open mixer, not a sound device
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::string("cannot start the decoders: ") + SDL_GetError();
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC);
  std::string why;
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    why = std::string("cannot start the decoders: ") + Mix_GetError();
  } else {
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Music* music = source ? Mix_LoadMUS_RW(source, 1) : nullptr;
    if (music == nullptr) {
      why = std::string("not a sound track the player can decode (") + Mix_GetError() + ")";
    } else {
      Mix_FreeMusic(music);
    }
    Mix_CloseAudio();
  }
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return why;
}
