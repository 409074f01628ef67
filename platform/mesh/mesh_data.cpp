// Building the mesh entry from the meshes of a .x file.
#include "platform/mesh/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace {

// Turns parsed file meshes into one indexed triangle list with normals and a bounding sphere.
// LoadXMesh parses the bytes and hands the meshes to BuildMesh, which has AppendMesh add them to a
// shared vertex list with 32-bit indices, then drops unused vertices and narrows the indices to 16
// bits. Normals and sphere come last because they must cover only the vertices that remain. kUnset
// marks a slot not yet filled, both for a position's first normal and for a vertex's new index.
constexpr std::uint32_t kUnset = std::numeric_limits<std::uint32_t>::max();

MeshData Failed(std::string why) {
  MeshData mesh;
  mesh.error = std::move(why);
  return mesh;
}

// Appends one file mesh: its vertices in file order, then the copies needed where a vertex is used
// with more than one normal, then its faces as triangle fans (v0, vk, vk+1).
void AppendMesh(const XFileMesh& in, std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& triangles) {
  // File indices count from 0 within their own mesh; adding base moves them to this mesh's part of
  // the shared list.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  for (std::size_t i = 0; i < in.positions.size(); ++i) {
    MeshVertex v;
    v.position = in.positions[i];
    if (!in.uvs.empty()) v.tu = in.uvs[i].x, v.tv = in.uvs[i].y;
    vertices.push_back(v);
  }

  std::vector<std::uint32_t> first_normal(in.positions.size(), kUnset);
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> copies;  // (position, normal) → vertex
  auto vertex_of_corner = [&](std::size_t corner) -> std::uint32_t {
    const std::uint32_t p = in.corner_positions[corner];
    if (in.corner_normals.empty()) return base + p;
    const std::uint32_t n = in.corner_normals[corner];
    // The first normal met at a position keeps the original vertex, and a different one gets a
    // single copy. Position 2 used with normals 5, 7, 7 gives base + 2, a new vertex at the end,
    // then that same new vertex.
    if (first_normal[p] == kUnset) first_normal[p] = n;
    if (first_normal[p] == n) return base + p;
    auto [it, added] = copies.try_emplace({p, n}, static_cast<std::uint32_t>(vertices.size()));
    if (added) vertices.push_back(vertices[base + p]);
    return it->second;
  };

  std::size_t corner = 0;
  for (const std::uint32_t size : in.face_sizes) {
    if (size >= 3) {
      const std::uint32_t v0 = vertex_of_corner(corner);
      std::uint32_t previous = vertex_of_corner(corner + 1);
      for (std::uint32_t k = 2; k < size; ++k) {
        const std::uint32_t next = vertex_of_corner(corner + k);
        triangles.insert(triangles.end(), {v0, previous, next});
        previous = next;
      }
    }
    // Faces of fewer than three corners draw nothing but must still be counted, or later faces
    // would start at the wrong corner.
    corner += size;
  }
}

D3DXVECTOR3 Normalized(D3DXVECTOR3 v) {
  D3DXVec3Normalize(&v, &v);
  return v;
}

}  // namespace

void ComputeVertexNormals(std::span<MeshVertex> vertices, std::span<const std::uint16_t> indices) {
  for (MeshVertex& v : vertices) v.normal = {};
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const std::uint16_t i[3] = {indices[t], indices[t + 1], indices[t + 2]};
    const D3DXVECTOR3 p[3] = {vertices[i[0]].position, vertices[i[1]].position, vertices[i[2]].position};
    D3DXVECTOR3 face;
    const D3DXVECTOR3 e1 = p[1] - p[0], e2 = p[2] - p[0];
    D3DXVec3Cross(&face, &e1, &e2);
    face = Normalized(face);
    for (int k = 0; k < 3; ++k) {
      const D3DXVECTOR3 a = Normalized(p[(k + 1) % 3] - p[k]), b = Normalized(p[(k + 2) % 3] - p[k]);
      // Rounding can carry the dot product of two unit vectors just past 1, where acos returns
      // NaN.
      const float angle = std::acos(std::clamp(D3DXVec3Dot(&a, &b), -1.0f, 1.0f));
      vertices[i[k]].normal += face * angle;
    }
  }
  for (MeshVertex& v : vertices) v.normal = Normalized(v.normal);
}

void ComputeBoundingSphere(std::span<const MeshVertex> vertices, D3DXVECTOR3& centre, float& radius) {
  centre = {};
  radius = 0.0f;
  if (vertices.empty()) return;
  for (const MeshVertex& v : vertices) centre += v.position;
  centre = centre / static_cast<float>(vertices.size());
  for (const MeshVertex& v : vertices) {
    const D3DXVECTOR3 d = v.position - centre;
    radius = std::max(radius, D3DXVec3Length(&d));
  }
}

MeshData BuildMesh(const std::vector<XFileMesh>& meshes) {
  std::vector<MeshVertex> all;
  std::vector<std::uint32_t> triangles;
  for (const XFileMesh& m : meshes) AppendMesh(m, all, triangles);
  if (triangles.empty()) return Failed("no faces");

  // Keep only the vertices some face uses, in their order (what compacting the mesh does).
  std::vector<std::uint32_t> remap(all.size(), kUnset);
  // Marks the used vertices with 0; the loop below replaces each mark by the new index. With 0, 2
  // and 4 used out of five, they become 0, 1 and 2.
  for (const std::uint32_t v : triangles) remap[v] = 0;
  MeshData mesh;
  for (std::size_t v = 0; v < all.size(); ++v) {
    if (remap[v] == kUnset) continue;
    // Tested after unused vertices are skipped, so they do not count. The highest index is 65534,
    // which fits the 16-bit cast below.
    if (mesh.vertices.size() >= kMaxMeshVertices) {
      return Failed("more than " + std::to_string(kMaxMeshVertices) + " vertices for 16-bit indices");
    }
    remap[v] = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back(all[v]);
  }
  mesh.indices.reserve(triangles.size());
  for (const std::uint32_t v : triangles) mesh.indices.push_back(static_cast<std::uint16_t>(remap[v]));

  ComputeVertexNormals(mesh.vertices, mesh.indices);
  ComputeBoundingSphere(mesh.vertices, mesh.centre, mesh.radius);
  return mesh;
}

MeshData LoadXMesh(std::span<const std::uint8_t> bytes) {
  try {
    return BuildMesh(ParseXFile(bytes));
  } catch (const XFormatError& e) {
    return Failed(e.what());
  }
}
