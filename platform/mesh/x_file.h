// The meshes of a DirectX .x file (text, binary, or either compressed): what Direct3D's mesh loader
// takes from it. Every Mesh object, at the top level or inside Frames, with its positions carried into
// file space by the transforms of the frames around it, its faces, the normal index of each face corner
// (which decides where vertices are split) and its texture coordinates.
//
// Does not read: materials, textures, skinning, animation, DeclData/FVFData vertex streams, or
// references to objects by name (`{ Name }`); all are stepped over.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/d3dx_math.h"
#include "platform/mesh/x_tokens.h"

struct XFileMesh {
  std::vector<D3DXVECTOR3> positions;          // file space (frame transforms applied)
  std::vector<D3DXVECTOR2> uvs;                // one per position, or none
  std::vector<std::uint32_t> face_sizes;       // corners of each face, in file order
  std::vector<std::uint32_t> corner_positions;  // position index of every corner, face after face
  std::vector<std::uint32_t> corner_normals;    // normal index of every corner, or none without MeshNormals
};

// Frames nested deeper than this are taken as damage (and would otherwise cost stack).
inline constexpr int kMaxXFrameDepth = 32;
// Direct3D's 16-bit meshes keep index 0xFFFF free ("no vertex"), so a mesh may use 65535 vertices.
inline constexpr std::uint32_t kMaxMeshVertices = 65535;

// All meshes in file order. Throws XFormatError when the bytes are not a well-formed .x file: every
// count is read before what it counts and every index is checked against what it indexes.
std::vector<XFileMesh> ParseXFile(std::span<const std::uint8_t> bytes);
