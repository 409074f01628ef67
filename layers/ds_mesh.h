// Vertex formats and the vertex-buffer nodes the image layer draws: the picture quad, the borders, the
// slide show's fade quad, and the meshes objects hand to the layer's draw services.
//
// Buffers are managed and write-only: they survive a device reset and are never read back, so a node
// that must change its vertices later keeps its own copy (QuadMesh).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "layers/ds_frame.h"
#include "platform/gfx/device.h"

namespace DX_V {

// Position and one texture coordinate pair (D3DFVF_XYZ | D3DFVF_TEX1, 20 bytes).
struct PT {
  float x, y, z;
  float u, v;
  static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_TEX1;
};

// Position, colour, one texture coordinate pair (D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24 bytes).
struct PCT {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
  static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
};

// Pre-transformed (target pixels) with a colour (D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 20 bytes).
struct TLC {
  float x, y, z, rhw;
  D3DCOLOR color;
  static constexpr DWORD kFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
};

// Pre-transformed with a colour and a texture coordinate pair (D3DFVF_XYZRHW | D3DFVF_DIFFUSE |
// D3DFVF_TEX1, 28 bytes).
struct TLCT {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
  static constexpr DWORD kFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
};

static_assert(sizeof(PT) == 20 && sizeof(PCT) == 24 && sizeof(TLC) == 20 && sizeof(TLCT) == 28);

}  // namespace DX_V

// A frame with a vertex buffer drawn with DrawPrimitive.
template <class V>
class DS_SimpleMesh : public DS_Frame {
 public:
  // Makes the buffer for `count` vertices on `device`. False (and no buffer) when the device refuses.
  bool CreateVertices(Device& device, int count) {
    vertexBuffer = device.CreateVertexBuffer(static_cast<UINT>(count) * sizeof(V), D3DUSAGE_WRITEONLY, V::kFVF,
                                             D3DPOOL_MANAGED);
    vertexCount = vertexBuffer ? count : 0;
    return vertexBuffer != nullptr;
  }
  // Copies vertices into the start of the buffer. False when there is no buffer or it cannot be locked.
  bool WriteVertices(std::span<const V> vertices) {
    if (!vertexBuffer || vertices.size() > static_cast<std::size_t>(vertexCount)) return false;
    void* data = nullptr;
    if (FAILED(vertexBuffer->Lock(0, static_cast<UINT>(vertices.size_bytes()), &data, 0)) || data == nullptr) return false;
    std::memcpy(data, vertices.data(), vertices.size_bytes());
    vertexBuffer->Unlock();
    return true;
  }

  VertexBufferPtr vertexBuffer;                        // null when not made (no device, or refused)
  V* lockedVertices = nullptr;                         // set only between a caller's Lock and Unlock
  int vertexCount = 0;
  D3DPRIMITIVETYPE primitiveType = D3DPT_TRIANGLESTRIP;
  int primitiveCount = 0;                              // primitives drawn by DrawPrimitive
};

// Adds 16-bit indices, drawn with DrawIndexedPrimitive.
template <class V>
class DS_IndexedMesh : public DS_SimpleMesh<V> {
 public:
  IndexBufferPtr indexBuffer;
  int indexedPrimitiveCount = 0;
  std::uint16_t* lockedIndices = nullptr;
};

// A four-vertex strip with an optional texture, keeping its vertices so they can be changed and written
// again (the buffer itself is write-only).
template <class V>
class QuadMesh : public DS_SimpleMesh<V> {
 public:
  QuadMesh() { this->primitiveCount = 2; }

  // Makes the buffer on `device` when there is none yet, then writes `vertices` into it. Without a device
  // only the copy changes.
  void Store(Device* device) {
    if (device != nullptr && !this->vertexBuffer) this->CreateVertices(*device, 4);
    this->WriteVertices(vertices);
  }

  std::array<V, 4> vertices{};  // the strip, in drawing order
  TexturePtr texture;           // stage 0 texture, or null
};
