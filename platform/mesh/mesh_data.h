// The CPU side of a mesh entry: what the mesh loader of the document layer keeps of an X-format mesh,
// before its vertices and indices go into device buffers.
//
// LoadXMesh gives what Direct3D's X loader, a clone to XYZ | NORMAL | TEX1, a normal recomputation and
// a compaction gave: every mesh of the file merged into one, frame transforms applied, faces as fans of
// triangles, a vertex used with two different file normals split in two; position, normal and one
// texture coordinate pair per vertex; normals recomputed; vertices no face uses dropped; the bounding
// sphere of what remains. The file's vertex order is kept (split copies follow each mesh's vertices).
//
// Why not assimp: its .x importer trusts the file's counts and indices (a normal index is never checked,
// a face index equal to the vertex count passes, every count is allocated up front), so a damaged file
// can read out of bounds or ask for gigabytes. This reader checks every count and index first.
//
// Left-handed, as the file is: no axis, texture v or winding is changed.
//
// Does not: optimise vertex order for a cache, sort faces by material, or touch the device.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/math/d3dx_math.h"
#include "platform/mesh/x_file.h"

// The 32-byte vertex of XYZ | NORMAL | TEX1.
struct MeshVertex {
  D3DXVECTOR3 position;
  D3DXVECTOR3 normal;  // unit length, or zero for a vertex of degenerate faces only
  float tu = 0.0f, tv = 0.0f;
};
static_assert(sizeof(MeshVertex) == 32, "the vertex layout the device buffers expect");

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;  // three per face (triangle lists), each < vertices.size()
  D3DXVECTOR3 centre;                  // of the bounding sphere: the mean of the vertex positions
  float radius = 0.0f;                 // largest distance of a vertex from the centre
  std::string error;                   // why the mesh is empty; empty when it loaded

  std::uint32_t VertexCount() const { return static_cast<std::uint32_t>(vertices.size()); }
  std::uint32_t FaceCount() const { return static_cast<std::uint32_t>(indices.size() / 3); }
  bool empty() const { return vertices.empty(); }
};

// The mesh of X-format bytes. A file that does not read, holds no faces, or needs more than
// kMaxMeshVertices vertices gives an empty mesh whose `error` says why.
MeshData LoadXMesh(std::span<const std::uint8_t> bytes);

// The same from meshes already read.
MeshData BuildMesh(const std::vector<XFileMesh>& meshes);

// Direct3D's normal rule: each triangle's unit normal (v1 − v0) × (v2 − v0), which faces a viewer who sees
// the corners clockwise, added to each of its vertices weighted by the triangle's angle at that vertex;
// sums normalised. Vertices are shared only through equal indices.
void ComputeVertexNormals(std::span<MeshVertex> vertices, std::span<const std::uint16_t> indices);

// Centre = mean of the positions, radius = largest distance from it; zero for no vertices.
void ComputeBoundingSphere(std::span<const MeshVertex> vertices, D3DXVECTOR3& centre, float& radius);
