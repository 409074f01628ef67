/*
 * Creates an OpenGL 3.3 core context that has neither window nor surface and wraps it as a
 * GlContext. The factory checks what EGL supports, opens the display, selects desktop GL, creates
 * the context and makes it current; a step that fails reports through Fail and returns null. The
 * wrapper owns the context but not the display.
 */
#include "platform/gfx/egl_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>

namespace {

class EglContext final : public GlContext {
 public:
  EglContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
  ~EglContext() override {
    // Unbound first, because EGL only marks a context that is still current for deletion and frees
    // it later.
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    // The display stays initialised: other contexts of the process share it, and eglTerminate would end
    // them too.
  }

  bool MakeCurrent() override {
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
  }
  bool HasWindow() const override { return false; }
  void DrawableSize(UINT* width, UINT* height) override {
    *width = 0;
    *height = 0;
  }
  // There is no surface to present, so a frame ends by waiting until GL has finished the commands
  // issued so far.
  void SwapBuffers() override { glFinish(); }

 private:
  EGLDisplay display_;
  EGLContext context_;
};

// eglGetError reports the latest EGL call of this thread and resets the code, so call this right
// after the failing one. A missing extension may show 0x3000, which is EGL's code for success.
void Fail(std::string* error, const char* what) {
  if (!error) return;
  char code[32];
  std::snprintf(code, sizeof code, " (EGL error 0x%X)", static_cast<unsigned>(eglGetError()));
  *error = std::string(what) + code;
}

}  // namespace

std::unique_ptr<GlContext> CreateHeadlessContext(std::string* error) {
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!clientExtensions || !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    Fail(error, "EGL: the surfaceless platform is not available");
    return nullptr;
  }
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
    Fail(error, "EGL: cannot initialise the surfaceless display");
    return nullptr;
  }
  if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context") &&
      !epoxy_has_egl_extension(display, "EGL_MESA_configless_context")) {
    Fail(error, "EGL: contexts without a config are not supported");
    return nullptr;
  }
  // The bound API is per thread and starts as OpenGL ES, so this must come before
  // eglCreateContext.
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
    Fail(error, "EGL: desktop OpenGL is not available");
    return nullptr;
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3,
                               EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) {
    Fail(error, "EGL: cannot create an OpenGL 3.3 core context");
    return nullptr;
  }
  // From here the wrapper owns the context, so the failure return below destroys it.
  auto result = std::make_unique<EglContext>(display, context);
  if (!result->MakeCurrent()) {
    Fail(error, "EGL: cannot make the context current");
    return nullptr;
  }
  return result;
}
