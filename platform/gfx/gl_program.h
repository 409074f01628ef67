// GLSL program building and the conventions every program of the device shares: attribute locations,
// the built-in uniforms an effect pass receives, and the step from Direct3D clip space to GL's.
// Internal to platform/gfx.
#pragma once

#include <epoxy/gl.h>

#include <string>

// Vertex attribute locations, the same in the fixed-function program and in effect programs.
inline constexpr GLuint kAttribPosition = 0;  // vec4: x, y, z and 1, or x, y, z, rhw when pre-transformed
inline constexpr GLuint kAttribNormal = 1;    // vec3; (0, 0, 0) when the format has none
inline constexpr GLuint kAttribDiffuse = 2;   // vec4 RGBA; opaque white when the format has none
inline constexpr GLuint kAttribTex0 = 3;      // vec2
inline constexpr GLuint kAttribTex1 = 4;      // vec2

// Texture uploads bind on this unit, which no draw samples from, so that an upload between an effect's
// BeginPass and its draw leaves the pass's textures alone.
inline constexpr GLenum kUploadTextureUnit = GL_TEXTURE0 + 15;

// What the device fills in before drawing with an effect pass's program. -1: the program has no such
// uniform.
struct ProgramBinding {
  GLuint program = 0;
  GLint worldViewProj = -1;   // mat4 tl_WorldViewProj: the device's world × view × projection
  GLint targetSize = -1;      // vec2 tl_TargetSize: the render target in pixels
  GLint preTransformed = -1;  // bool tl_PreTransformed: positions are x, y in pixels, z, rhw
};

// GLSL functions every vertex stage gets:
//   vec4 tl_ToGlClip(vec4 d3dClip)  Direct3D clip space (y up, 0 ≤ z ≤ w) to GL's (-w ≤ z ≤ w). Every
//     target is a framebuffer object whose row 0 is the top of the picture, so y is mirrored too.
//   vec4 tl_PixelToD3DClip(vec4 xyzrhw, vec2 targetSize)  a pre-transformed vertex in Direct3D clip
//     space: pixel x, y of the current target, depth z, w = 1 / rhw.
extern const char* const kClipSpaceGlsl;

// Compiles and links; 0 on failure with the compiler's messages in `log` (optional). Binds the
// attribute names aPosition, aNormal, aDiffuse, aTexCoord0, aTexCoord1 to the locations above and the
// output fragColor to colour 0.
GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string* log);
