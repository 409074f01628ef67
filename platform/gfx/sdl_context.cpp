/*
 * Makes an OpenGL 3.3 core context on an SDL window, a new one or one wrapped around a foreign X11
 * window, and ties both lifetimes to one object. CreateSdlContext fills that object step by step;
 * when a step fails it returns null and the destructor undoes what was already made. Afterwards
 * the object forwards to SDL, except that a foreign window's size comes from the X server.
 */
#include "platform/gfx/sdl_context.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

// SDL_GetError is read while the return expression is evaluated, before the half-built context is
// destroyed and its clean-up calls can replace the message.
std::unique_ptr<SdlContext> Fail(std::string* error, const char* what) {
  if (error) *error = std::string(what) + ": " + SDL_GetError();
  return nullptr;
}

}  // namespace

SdlContext::~SdlContext() {
  if (glContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
  // For a foreign window SDL only lets go of it; the owner keeps it.
  if (window_) SDL_DestroyWindow(window_);
  // Balances the SDL_InitSubSystem in CreateSdlContext, which makes the object only after that
  // call succeeded.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlContext::MakeCurrent() {
  return SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(glContext_)) == 0;
}

void SdlContext::DrawableSize(UINT* width, UINT* height) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (foreign_) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks this version, so it must be filled in first. If either query
    // fails, SDL's own size stands.
    SDL_VERSION(&info.version);
    XWindowAttributes attributes;
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11 &&
        XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) {
      w = attributes.width;
      h = attributes.height;
    }
  }
  *width = static_cast<UINT>(w > 0 ? w : 0);
  *height = static_cast<UINT>(h > 0 ? h : 0);
}

void SdlContext::SwapBuffers() { SDL_GL_SwapWindow(window_); }

std::unique_ptr<SdlContext> CreateSdlContext(const SdlWindowDesc& desc, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(error, "SDL: cannot start video");
  std::unique_ptr<SdlContext> result(new SdlContext);
  // SDL reads these attributes when it creates the window and the context, so they are set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  if (desc.foreignWindow != 0) {
    // Without this hint SDL refuses GL on a window it did not make ("isn't an OpenGL window").
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    result->window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(desc.foreignWindow));
    result->foreign_ = true;
  } else {
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (desc.borderless) flags |= SDL_WINDOW_BORDERLESS;
    flags |= desc.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // Any negative coordinate centres the window on that axis, not only -1.
    const int x = desc.x < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : desc.x;
    const int y = desc.y < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : desc.y;
    result->window_ = SDL_CreateWindow(desc.title, x, y, desc.width, desc.height, flags);
  }
  if (!result->window_) return Fail(error, "SDL: cannot make the window");

  result->glContext_ = SDL_GL_CreateContext(result->window_);
  if (!result->glContext_) return Fail(error, "SDL: cannot make an OpenGL 3.3 core context");
  if (!result->MakeCurrent()) return Fail(error, "SDL: cannot make the context current");
  // No vsync is common (Xvfb has none); the frame pacing of the host does not depend on it.
  SDL_GL_SetSwapInterval(desc.vsync ? 1 : 0);
  return result;
}
