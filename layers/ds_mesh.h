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

// Position and colour (D3DFVF_XYZ | D3DFVF_DIFFUSE, 16 bytes): the authoring tool's outline markers.
struct PC {
  float x, y, z;
  D3DCOLOR color;
  static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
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

static_assert(sizeof(PT) == 20 && sizeof(PC) == 16 && sizeof(PCT) == 24 && sizeof(TLC) == 20 && sizeof(TLCT) == 28);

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

// Quads laid out in the two buffers: quad k is vertices 4k … 4k + 3 (bottom-left, top-left,
// bottom-right, top-right with upright axes) and the triangles (4k, 4k + 1, 4k + 2), (4k + 2, 4k + 1,
// 4k + 3). The owner writes the vertices; the indices never change for a quad count.
template <class V>
class DS_SpriteArrayT : public DS_IndexedMesh<V> {
 public:
  // Makes both buffers anew for `quads` quads (at most 16384, which 16-bit indices reach) and writes the
  // indices. Without a device, or when the device refuses, the buffers stay null and nothing draws.
  void MakeQuadBuffers(Device* device, unsigned quads) {
    this->vertexBuffer.reset();
    this->indexBuffer.reset();
    this->vertexCount = 0;
    this->primitiveType = D3DPT_TRIANGLELIST;
    this->primitiveCount = 0;
    this->indexedPrimitiveCount = 0;
    if (device == nullptr || quads == 0 || quads > 16384) return;
    this->vertexBuffer = device->CreateVertexBuffer(4 * quads * sizeof(V), D3DUSAGE_WRITEONLY, V::kFVF, D3DPOOL_MANAGED);
    this->indexBuffer = device->CreateIndexBuffer(6 * quads * sizeof(std::uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                  D3DPOOL_MANAGED);
    void* data = nullptr;
    if (!this->vertexBuffer || !this->indexBuffer || FAILED(this->indexBuffer->Lock(0, 0, &data, 0)) || data == nullptr) {
      this->vertexBuffer.reset();
      this->indexBuffer.reset();
      return;
    }
    auto* indices = static_cast<std::uint16_t*>(data);
    for (unsigned k = 0; k < quads; ++k) {
      const auto a = static_cast<std::uint16_t>(4 * k);
      const std::uint16_t quad[6] = {a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 2),
                                     static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a + 1),
                                     static_cast<std::uint16_t>(a + 3)};
      std::memcpy(indices + 6 * k, quad, sizeof quad);
    }
    this->indexBuffer->Unlock();
    this->vertexCount = static_cast<int>(4 * quads);
    this->indexedPrimitiveCount = static_cast<int>(2 * quads);
  }
};

// What the layer's DrawSpriteArray draws: the sprites' geometry (its world matrix composed into the
// layer's), their texture and an optional overlay drawn over them in a second pass.
struct SpriteArrayDraw {
  DS_SpriteArrayT<DX_V::PCT>* geometry = nullptr;
  TexturePtr texture;  // stage 0 in the first pass
  TexturePtr overlay;  // stage 0 in the second pass; none: one pass
  int blendMode = 0;   // 0 alpha blending; otherwise additive (the overlay only when the mode is 1)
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
