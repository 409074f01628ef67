/*
 * Turns a string into a packed pixel block in one pass: SDL_ttf opens a font and draws the wrapped
 * text to a surface, SDL converts that to one known pixel layout, and the rows are copied out.
 * Each failure returns the image still empty, with the reason in the optional error string.
 */
#include "platform/text/text_image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstring>

namespace {

const char* const kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
};

}  // namespace

TextImage RenderText(const std::string& text, int pointSize, int wrapWidth, std::uint32_t color, std::string* error) {
  TextImage image;
  if (text.empty()) return image;
  // SDL_ttf is started on the first call that has text; later calls find it running.
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
    if (error) *error = std::string("SDL_ttf: ") + TTF_GetError();
    return image;
  }
  TTF_Font* font = nullptr;
  // The first path that opens wins, so the order is the preference.
  for (const char* path : kFonts) {
    if ((font = TTF_OpenFont(path, pointSize)) != nullptr) break;
  }
  if (font == nullptr) {
    if (error) *error = "no DejaVu Sans font (package fonts-dejavu-core)";
    return image;
  }
  TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
  // Splits 0xAARRGGBB: 0xFF102030 gives r 0x10, g 0x20, b 0x30, a 0xFF.
  const SDL_Color c = {static_cast<Uint8>(color >> 16), static_cast<Uint8>(color >> 8), static_cast<Uint8>(color),
                       static_cast<Uint8>(color >> 24)};
  SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), c, static_cast<Uint32>(wrapWidth));
  TTF_CloseFont(font);
  if (rendered == nullptr) {
    if (error) *error = std::string("SDL_ttf: ") + TTF_GetError();
    return image;
  }
  // ARGB8888 is B, G, R, A in memory on a little-endian machine: Direct3D's A8R8G8B8.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (argb == nullptr) {
    if (error) *error = std::string("SDL: ") + SDL_GetError();
    return image;
  }
  image.width = static_cast<std::uint32_t>(argb->w);
  image.height = static_cast<std::uint32_t>(argb->h);
  image.bgra.resize(std::size_t{image.width} * image.height * 4);
  SDL_LockSurface(argb);
  // Copied row by row because a surface's pitch may exceed width * 4, while the result has no
  // padding.
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::memcpy(&image.bgra[std::size_t{y} * image.width * 4],
                static_cast<const std::uint8_t*>(argb->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(argb->pitch),
                std::size_t{image.width} * 4);
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return image;
}
