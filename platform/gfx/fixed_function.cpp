/*
 * Turns a description of Direct3D fixed-function state into GLSL and caches the linked programs.
 * One FixedFunctionKey drives both generators: the vertex source does transform, lighting and
 * texture coordinates, and the fragment source runs up to two texture stages and then adds
 * specular. The two are joined by varyings of the same name, so a change to one side's outputs
 * needs the same change in the other's inputs. FixedFunctionCache::Get looks a program up by the
 * packed key, builds it on a miss and records its uniform locations for the caller to fill.
 */
#include "platform/gfx/fixed_function.h"

#include <cstdio>

#include "platform/gfx/gl_program.h"

// Shifts each field in from the right, so the first ends up highest: six one-bit flags, then 15
// bits per stage. put() does not mask, so an enum that grows past four values needs a wider field
// here; otherwise its bits run into the neighbouring field and two different keys could share one
// program.
std::uint64_t FixedFunctionKey::Packed() const {
  std::uint64_t bits = 0;
  auto put = [&bits](std::uint64_t value, int width) { bits = (bits << width) | value; };
  put(preTransformed, 1);
  put(lighting, 1);
  put(light0, 1);
  put(specular, 1);
  put(localViewer, 1);
  put(diffuseFromVertex, 1);
  for (const Stage& s : stages) {
    put(static_cast<std::uint64_t>(s.colorOp), 2);
    put(static_cast<std::uint64_t>(s.colorArg1), 2);
    put(static_cast<std::uint64_t>(s.colorArg2), 2);
    put(static_cast<std::uint64_t>(s.alphaOp), 2);
    put(static_cast<std::uint64_t>(s.alphaArg1), 2);
    put(static_cast<std::uint64_t>(s.alphaArg2), 2);
    put(static_cast<std::uint64_t>(s.coords), 2);
    put(s.transformed, 1);
  }
  return bits;
}

namespace {

const char* CoordInput(CoordSource source) {
  switch (source) {
    case CoordSource::Set0: return "aTexCoord0";
    case CoordSource::Set1: return "aTexCoord1";
    case CoordSource::CameraPosition: return "camera.xyz";
  }
  return "aTexCoord0";
}

// Vertex coordinates enter the texture matrix as (u, v, 1, 0), so a 2D translation sits in its third
// row; camera-space positions enter as (x, y, z, 1).
std::string CoordExpression(const FixedFunctionKey::Stage& stage, int index) {
  const std::string input = CoordInput(stage.coords);
  // The varyings are vec2, so an untransformed camera position keeps just its x and y.
  if (!stage.transformed) return stage.coords == CoordSource::CameraPosition ? "camera.xy" : input;
  const std::string matrix = "uTextureMatrix" + std::to_string(index);
  if (stage.coords == CoordSource::CameraPosition) return "(" + matrix + " * vec4(camera.xyz, 1.0)).xy";
  // Stage 0 reading Set1 gives "(uTextureMatrix0 * vec4(aTexCoord1, 1.0, 0.0)).xy": the matrix
  // follows the stage, the input follows the coordinate source.
  return "(" + matrix + " * vec4(" + input + ", 1.0, 0.0)).xy";
}

std::string Arg(StageArg arg, int stage) {
  switch (arg) {
    case StageArg::Diffuse: return "diffuse";
    case StageArg::Current: return "current";
    case StageArg::Texture: return "tex" + std::to_string(stage);
    case StageArg::Factor: return "uTextureFactor";
  }
  return "current";
}

// Gives the GLSL for one half of a stage, colour or alpha by swizzle. Modulate of Texture and
// Diffuse in stage 0 with ".rgb" becomes "tex0.rgb * diffuse.rgb". Disable and BumpEnvMap pass the
// current value through.
std::string Combine(StageOp op, StageArg arg1, StageArg arg2, int stage, const char* swizzle) {
  switch (op) {
    case StageOp::SelectArg1: return Arg(arg1, stage) + swizzle;
    case StageOp::Modulate: return Arg(arg1, stage) + swizzle + " * " + Arg(arg2, stage) + swizzle;
    case StageOp::Disable:
    case StageOp::BumpEnvMap: break;
  }
  return std::string("current") + swizzle;
}

// Must agree with Combine: an argument counts only when its operation uses it, so SelectArg1
// ignores the second one. If this answered false while Combine named tex0 or tex1, the shader
// would use an undeclared variable. BumpEnvMap counts although Combine names no texture for it,
// because its texel shifts the next stage's coordinates.
bool ReadsTexture(const FixedFunctionKey::Stage& s) {
  auto texture = [](StageArg a) { return a == StageArg::Texture; };
  bool reads = s.colorOp == StageOp::BumpEnvMap;
  if (s.colorOp == StageOp::SelectArg1) reads |= texture(s.colorArg1);
  if (s.colorOp == StageOp::Modulate) reads |= texture(s.colorArg1) || texture(s.colorArg2);
  if (s.alphaOp == StageOp::SelectArg1) reads |= texture(s.alphaArg1);
  if (s.alphaOp == StageOp::Modulate) reads |= texture(s.alphaArg1) || texture(s.alphaArg2);
  return reads;
}

}  // namespace

std::string FixedFunctionVertexSource(const FixedFunctionKey& key) {
  std::string s = "#version 330 core\n";
  s += "in vec4 aPosition;\nin vec3 aNormal;\nin vec4 aDiffuse;\nin vec2 aTexCoord0;\nin vec2 aTexCoord1;\n";
  s += "uniform mat4 uWorldView;\nuniform mat4 uProjection;\nuniform mat4 uNormalMatrix;\n";
  s += "uniform vec2 uTargetSize;\nuniform mat4 uTextureMatrix0;\nuniform mat4 uTextureMatrix1;\n";
  s += "uniform vec4 uMaterialDiffuse, uMaterialAmbient, uMaterialSpecular, uMaterialEmissive;\n";
  s += "uniform float uMaterialPower;\nuniform vec3 uAmbient;\n";
  s += "uniform vec3 uLightDirection;\nuniform vec3 uLightDiffuse, uLightSpecular, uLightAmbient;\n";
  s += "out vec4 vDiffuse;\nout vec3 vSpecular;\nout vec2 vTex0;\nout vec2 vTex1;\n";
  s += kClipSpaceGlsl;
  s += "void main() {\n";
  if (key.preTransformed) {
    s += "  vec4 camera = vec4(aPosition.xyz, 1.0);\n";
    s += "  gl_Position = tl_ToGlClip(tl_PixelToD3DClip(aPosition, uTargetSize));\n";
  } else {
    s += "  vec4 camera = uWorldView * vec4(aPosition.xyz, 1.0);\n";
    s += "  gl_Position = tl_ToGlClip(uProjection * camera);\n";
  }
  // Needed even with specular on: without light0 nothing below assigns vSpecular, yet the fragment
  // stage still adds it.
  s += "  vSpecular = vec3(0.0);\n";
  if (key.lighting) {
    s += key.diffuseFromVertex ? "  vec4 materialDiffuse = aDiffuse;\n" : "  vec4 materialDiffuse = uMaterialDiffuse;\n";
    s += "  vec3 color = uMaterialEmissive.rgb + uMaterialAmbient.rgb * uAmbient;\n";
    if (key.light0) {
      // w = 0 keeps any translation out of the normal. The result is not normalised, so the
      // brightness depends on the length that aNormal and uNormalMatrix give it.
      s += "  vec3 n = (uNormalMatrix * vec4(aNormal, 0.0)).xyz;\n";
      s += "  vec3 l = uLightDirection;\n";
      s += "  color += uMaterialAmbient.rgb * uLightAmbient;\n";
      s += "  color += materialDiffuse.rgb * uLightDiffuse * max(dot(n, l), 0.0);\n";
      if (key.specular) {
        // The eye is the origin of camera space, so a local viewer needs the vertex position;
        // otherwise one fixed direction towards -z serves every vertex.
        s += key.localViewer ? "  vec3 toEye = normalize(-camera.xyz);\n" : "  vec3 toEye = vec3(0.0, 0.0, -1.0);\n";
        s += "  float nh = dot(n, normalize(l + toEye));\n";
        // GLSL leaves pow undefined for a negative base, hence the test on nh.
        s += "  if (nh > 0.0) vSpecular = clamp(uMaterialSpecular.rgb * uLightSpecular * pow(nh, uMaterialPower), 0.0, 1.0);\n";
      }
    }
    s += "  vDiffuse = vec4(clamp(color, 0.0, 1.0), materialDiffuse.a);\n";
  } else {
    s += "  vDiffuse = aDiffuse;\n";
  }
  s += "  vTex0 = " + CoordExpression(key.stages[0], 0) + ";\n";
  s += "  vTex1 = " + CoordExpression(key.stages[1], 1) + ";\n";
  s += "}\n";
  return s;
}

std::string FixedFunctionFragmentSource(const FixedFunctionKey& key) {
  std::string s = "#version 330 core\n";
  s += "in vec4 vDiffuse;\nin vec3 vSpecular;\nin vec2 vTex0;\nin vec2 vTex1;\n";
  s += "uniform sampler2D uTexture0;\nuniform sampler2D uTexture1;\n";
  s += "uniform vec4 uTextureFactor;\nuniform vec4 uBumpMatrix;  // 00, 01, 10, 11\n";
  s += "out vec4 fragColor;\n";
  s += "void main() {\n  vec4 diffuse = vDiffuse;\n  vec4 current = diffuse;\n";
  const FixedFunctionKey::Stage& s0 = key.stages[0];
  const FixedFunctionKey::Stage& s1 = key.stages[1];
  // A disabled colour operation in stage 0 ends the chain: its alpha operation and all of stage 1
  // are skipped, and the diffuse colour comes out.
  if (s0.colorOp != StageOp::Disable) {
    if (ReadsTexture(s0)) s += "  vec4 tex0 = texture(uTexture0, vTex0);\n";
    s += "  current = vec4(" + Combine(s0.colorOp, s0.colorArg1, s0.colorArg2, 0, ".rgb") + ", " +
         Combine(s0.alphaOp, s0.alphaArg1, s0.alphaArg2, 0, ".a") + ");\n";
    if (s1.colorOp != StageOp::Disable) {
      s += "  vec2 coord1 = vTex1;\n";
      if (s0.colorOp == StageOp::BumpEnvMap) {
        // With uBumpMatrix (0.1, 0, 0, 0.1) and a texel of r = 0.5, g = 0.2, the coordinates of
        // stage 1 move by (0.05, 0.02).
        s += "  coord1 += vec2(uBumpMatrix.x * tex0.r + uBumpMatrix.z * tex0.g,\n";
        s += "                 uBumpMatrix.y * tex0.r + uBumpMatrix.w * tex0.g);\n";
      }
      if (ReadsTexture(s1)) s += "  vec4 tex1 = texture(uTexture1, coord1);\n";
      s += "  current = vec4(" + Combine(s1.colorOp, s1.colorArg1, s1.colorArg2, 1, ".rgb") + ", " +
           Combine(s1.alphaOp, s1.alphaArg1, s1.alphaArg2, 1, ".a") + ");\n";
    }
  }
  s += "  current = clamp(current, 0.0, 1.0);\n";
  // Added after the stages, so textures do not darken the highlight. Alpha is left alone.
  if (key.lighting && key.specular) s += "  current.rgb = min(current.rgb + vSpecular, vec3(1.0));\n";
  s += "  fragColor = current;\n}\n";
  return s;
}

// Needs a current GL context. The pointer refers to an entry of the cache, so it must not be used
// after Release(). A miss leaves the new program bound while a hit binds nothing, so callers must
// bind the result themselves.
const FixedFunctionProgram* FixedFunctionCache::Get(const FixedFunctionKey& key) {
  const std::uint64_t packed = key.Packed();
  auto found = programs.find(packed);
  if (found != programs.end()) return found->second.program ? &found->second : nullptr;

  std::string log;
  FixedFunctionProgram p;
  p.program = BuildProgram(FixedFunctionVertexSource(key), FixedFunctionFragmentSource(key), &log);
  if (!p.program) {
    std::fprintf(stderr, "gfx: the fixed-function program does not build: %s\n", log.c_str());
    programs.emplace(packed, p);  // remembered as failed, so the message comes once
    return nullptr;
  }
  // A uniform that the linker dropped as unused gets location -1, which glUniform calls silently
  // ignore, so callers can set them all whatever the key.
  auto at = [&p](const char* name) { return glGetUniformLocation(p.program, name); };
  p.worldView = at("uWorldView");
  p.projection = at("uProjection");
  p.normalMatrix = at("uNormalMatrix");
  p.targetSize = at("uTargetSize");
  p.textureMatrix[0] = at("uTextureMatrix0");
  p.textureMatrix[1] = at("uTextureMatrix1");
  p.bumpMatrix = at("uBumpMatrix");
  p.textureFactor = at("uTextureFactor");
  p.materialDiffuse = at("uMaterialDiffuse");
  p.materialAmbient = at("uMaterialAmbient");
  p.materialSpecular = at("uMaterialSpecular");
  p.materialEmissive = at("uMaterialEmissive");
  p.materialPower = at("uMaterialPower");
  p.ambient = at("uAmbient");
  p.lightDirection = at("uLightDirection");
  p.lightDiffuse = at("uLightDiffuse");
  p.lightSpecular = at("uLightSpecular");
  p.lightAmbient = at("uLightAmbient");
  // glUniform1i acts on the bound program. The sampler units stay stored in the program, so
  // setting them once here is enough.
  glUseProgram(p.program);
  glUniform1i(at("uTexture0"), 0);
  glUniform1i(at("uTexture1"), 1);
  return &programs.emplace(packed, p).first->second;
}

// The context that holds the programs must be current. Clearing the map also forgets failed
// builds, so the next Get with such a key tries again.
void FixedFunctionCache::Release() {
  for (auto& [key, p] : programs) {
    if (p.program) glDeleteProgram(p.program);
  }
  programs.clear();
}
