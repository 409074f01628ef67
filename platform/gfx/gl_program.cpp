/*
 * Turns a pair of GLSL sources into a linked program, or 0. Each stage is compiled on its own,
 * then both are attached, the shared attribute and output names are pinned, and the program is
 * linked. On failure the driver's messages are appended to the caller's log behind the name of the
 * step, and the GL objects made so far are deleted.
 */
#include "platform/gfx/gl_program.h"

#include <vector>

// With w = 1, depth 0 becomes -1 and depth 1 stays 1. Pixel x = 320 on a target 640 wide becomes
// 0. An rhw of 0.5 gives w = 2, and x, y and z are multiplied by it so that the later divide
// restores them; an rhw of 0 counts as w = 1.
const char* const kClipSpaceGlsl = R"(
vec4 tl_ToGlClip(vec4 c) { return vec4(c.x, -c.y, 2.0 * c.z - c.w, c.w); }
vec4 tl_PixelToD3DClip(vec4 p, vec2 targetSize) {
  float w = p.w != 0.0 ? 1.0 / p.w : 1.0;
  vec2 ndc = vec2(2.0 * p.x / targetSize.x - 1.0, 1.0 - 2.0 * p.y / targetSize.y);
  return vec4(ndc * w, p.z * w, w);
}
)";

namespace {

GLuint Compile(GLenum kind, const std::string& source, std::string* log) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  if (log) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text_log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text_log.data());
    *log += kind == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ";
    *log += text_log.data();
  }
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string* log) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, log);
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragmentSource, log) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Bindings take effect at link time, so they must precede glLinkProgram.
  glBindAttribLocation(program, kAttribPosition, "aPosition");
  glBindAttribLocation(program, kAttribNormal, "aNormal");
  glBindAttribLocation(program, kAttribDiffuse, "aDiffuse");
  glBindAttribLocation(program, kAttribTex0, "aTexCoord0");
  glBindAttribLocation(program, kAttribTex1, "aTexCoord1");
  glBindFragDataLocation(program, 0, "fragColor");
  glLinkProgram(program);
  // The shaders are still attached, so GL only marks them and frees them with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  if (log) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, length, nullptr, text.data());
    *log += "link: ";
    *log += text.data();
  }
  glDeleteProgram(program);
  return 0;
}
