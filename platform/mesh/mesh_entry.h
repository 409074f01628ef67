// The mesh entry of the document layer: a mesh's vertices and indices in managed device buffers, with
// the counts and bounding sphere that the 3D objects scale and place it by.
//
// Ownership: the buffers are shared handles; the entry (and whoever copies it) keeps them alive.
// Failure: an empty entry (no buffers, counts 0) and one "mesh:" line on stderr; never an exception.
#pragma once

#include <cstdint>
#include <span>

#include "platform/gfx/device.h"
#include "platform/mesh/mesh_data.h"

// The vertex format of mesh buffers: position, normal, one texture coordinate pair (32 bytes).
inline constexpr DWORD kMeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

struct MeshEntry {
  IndexBufferPtr index_buffer;    // 16-bit indices, 6 bytes per face; null when empty
  VertexBufferPtr vertex_buffer;  // vertex_size bytes per vertex; null when empty
  std::uint32_t vertex_count = 0;
  std::uint32_t face_count = 0;
  float radius = 0.0f;  // of the bounding sphere
  D3DXVECTOR3 centre;   // of the bounding sphere

  bool empty() const { return vertex_count == 0; }
};

// Write-only managed buffers holding the mesh. Each vertex takes `vertex_size` bytes in the buffer: the
// first min(vertex_size, 32) bytes of its 32-byte vertex, the rest zero. A plain copy of vertex_size ×
// count bytes from the 32-byte vertices would agree only for 32 (the size every caller passes) and read
// past the mesh above it; copying per vertex never does. Empty for an empty mesh or vertex_size 0.
MeshEntry MakeMeshEntry(Device& device, const MeshData& mesh, std::uint32_t vertex_size = sizeof(MeshVertex));

// LoadXMesh then MakeMeshEntry; a file that does not load gives an empty entry.
MeshEntry MeshFromX(Device& device, std::span<const std::uint8_t> bytes,
                    std::uint32_t vertex_size = sizeof(MeshVertex));
