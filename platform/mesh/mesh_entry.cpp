// Copying a mesh into device buffers.
#include "platform/mesh/mesh_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Puts a loaded mesh into managed device buffers. MeshFromX parses the bytes and passes the result
// to MakeMeshEntry, which needs both buffers to exist before it locks either, fills the vertices,
// then the indices, and sets the counts last. A failure on the way returns a fresh empty entry,
// and the half-built local one lets go of its buffer handles.
MeshEntry MakeMeshEntry(Device& device, const MeshData& mesh, std::uint32_t vertex_size) {
  if (mesh.empty() || vertex_size == 0) return {};
  const std::size_t vertex_bytes = std::size_t{vertex_size} * mesh.VertexCount();
  const std::size_t index_bytes = mesh.indices.size() * sizeof(std::uint16_t);

  MeshEntry entry;
  entry.vertex_buffer = device.CreateVertexBuffer(static_cast<UINT>(vertex_bytes), D3DUSAGE_WRITEONLY, kMeshFvf,
                                                  D3DPOOL_MANAGED);
  entry.index_buffer =
      device.CreateIndexBuffer(static_cast<UINT>(index_bytes), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED);
  void* vertices = nullptr;
  void* indices = nullptr;
  if (!entry.vertex_buffer || !entry.index_buffer || FAILED(entry.vertex_buffer->Lock(0, 0, &vertices, 0))) {
    std::fprintf(stderr, "mesh: the device made no buffers for %u vertices\n", mesh.VertexCount());
    return {};
  }
  // A vertex_size of 24 takes position and normal and leaves out the texture pair; 40 takes all 32
  // bytes and leaves the last 8 at the zero set by memset.
  const std::size_t copied = std::min<std::size_t>(vertex_size, sizeof(MeshVertex));
  auto* out = static_cast<std::uint8_t*>(vertices);
  std::memset(out, 0, vertex_bytes);
  for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
    std::memcpy(out + v * vertex_size, &mesh.vertices[v], copied);
  }
  entry.vertex_buffer->Unlock();
  if (FAILED(entry.index_buffer->Lock(0, 0, &indices, 0))) {
    std::fprintf(stderr, "mesh: the index buffer does not lock\n");
    return {};
  }
  std::memcpy(indices, mesh.indices.data(), index_bytes);
  entry.index_buffer->Unlock();

  entry.vertex_count = mesh.VertexCount();
  entry.face_count = mesh.FaceCount();
  entry.radius = mesh.radius;
  entry.centre = mesh.centre;
  return entry;
}

MeshEntry MeshFromX(Device& device, std::span<const std::uint8_t> bytes, std::uint32_t vertex_size) {
  const MeshData mesh = LoadXMesh(bytes);
  // Tested here so that the parser's reason is printed; MakeMeshEntry returns an empty entry for
  // an empty mesh without a message.
  if (mesh.empty()) {
    std::fprintf(stderr, "mesh: %s\n", mesh.error.c_str());
    return {};
  }
  return MakeMeshEntry(device, mesh, vertex_size);
}
