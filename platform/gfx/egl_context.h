// Headless OpenGL 3.3 core context: EGL on Mesa's surfaceless platform (EGL_PLATFORM_SURFACELESS_MESA),
// a context without a config and without a surface. Needs no X server; runs on llvmpipe.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/gl_context.h"

// The context is current on return. Null when EGL or GL 3.3 core is not available; `error` (optional)
// says why.
std::unique_ptr<GlContext> CreateHeadlessContext(std::string* error = nullptr);
