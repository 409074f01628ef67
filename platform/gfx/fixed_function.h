// The fixed-function pipeline as one GLSL program, specialised by the few states that change its
// structure (the key) and built once per key. Everything else (matrices, colours, the bump matrix,
// the light) arrives as uniforms. Internal to platform/gfx.
//
// What it emulates, and nothing more:
//   vertices   XYZ (transformed by world × view × projection) or XYZRHW (pixels of the target);
//              a vertex without DIFFUSE is opaque white; lighting off passes the vertex colour on.
//   lighting   one directional light, Gouraud: emissive + ambient + diffuse·max(N·L, 0), and with
//              SPECULARENABLE the Blinn-Phong term (N·H)^power (H towards the eye point when
//              LOCALVIEWER, else along -z), added after the texture stages. Normals go through the
//              inverse transpose of world × view without being normalised, as with NORMALIZENORMALS off.
//   stages     0 and 1: DISABLE, SELECTARG1, MODULATE, and BUMPENVMAP on stage 0; arguments DIFFUSE,
//              CURRENT, TEXTURE, TFACTOR (anything else reads as CURRENT; an unknown operation acts
//              as SELECTARG1). A stage whose operation reads its texture while none is bound passes
//              CURRENT on unchanged, as Direct3D 9 drivers do.
//   bump       stage 0 BUMPENVMAP: (du, dv) = the signed texel of stage 0; stage 1 samples at
//              (u + M00·du + M10·dv, v + M01·du + M11·dv); the stage's colour is CURRENT.
//   coords     TEXCOORDINDEX picks the vertex pair, or TCI_CAMERASPACEPOSITION the camera-space
//              position; TEXTURETRANSFORMFLAGS COUNT2 applies the stage's texture matrix, no divide.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>

enum class StageOp : std::uint8_t { Disable, SelectArg1, Modulate, BumpEnvMap };
enum class StageArg : std::uint8_t { Diffuse, Current, Texture, Factor };
enum class CoordSource : std::uint8_t { Set0, Set1, CameraPosition };

struct FixedFunctionKey {
  struct Stage {
    StageOp colorOp = StageOp::Disable;
    StageArg colorArg1 = StageArg::Texture, colorArg2 = StageArg::Current;
    StageOp alphaOp = StageOp::Disable;
    StageArg alphaArg1 = StageArg::Texture, alphaArg2 = StageArg::Current;
    CoordSource coords = CoordSource::Set0;
    bool transformed = false;  // texture matrix applies
  };
  bool preTransformed = false;
  bool lighting = false;
  bool light0 = false;             // light 0 is on (lighting only)
  bool specular = false;           // SPECULARENABLE (lighting only)
  bool localViewer = false;
  bool diffuseFromVertex = false;  // the material's diffuse colour is the vertex colour
  Stage stages[2];

  std::uint64_t Packed() const;
};

struct FixedFunctionProgram {
  GLuint program = 0;
  GLint worldView = -1, projection = -1, normalMatrix = -1, targetSize = -1;
  GLint textureMatrix[2] = {-1, -1};
  GLint bumpMatrix = -1, textureFactor = -1;
  GLint materialDiffuse = -1, materialAmbient = -1, materialSpecular = -1, materialEmissive = -1;
  GLint materialPower = -1, ambient = -1;
  GLint lightDirection = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1;
};

std::string FixedFunctionVertexSource(const FixedFunctionKey& key);
std::string FixedFunctionFragmentSource(const FixedFunctionKey& key);

struct FixedFunctionCache {
  // The program for `key`, built on first use; null when it does not build.
  const FixedFunctionProgram* Get(const FixedFunctionKey& key);
  // Deletes every program (the context must be current).
  void Release();

  std::unordered_map<std::uint64_t, FixedFunctionProgram> programs;
};
