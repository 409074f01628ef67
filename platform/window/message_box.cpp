/*
 * Writes the message to standard error first, because the SDL box blocks until the user dismisses
 * it.
 */
#include "platform/window/message_box.h"

#include <SDL2/SDL.h>

#include <cstdio>

void ShowMessageBox(const std::string& title, const std::string& text, MessageIcon icon) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  const Uint32 flags = icon == MessageIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), nullptr);
}
