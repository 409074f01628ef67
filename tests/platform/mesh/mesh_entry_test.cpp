// Mesh entries in device buffers: a loaded mesh draws where its vertices and texture coordinates put it,
// the entry carries its counts and sphere, vertex sizes other than 32 never read past the mesh, and a
// file that does not load leaves the entry empty.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/mesh/mesh_entry.h"
#include "tests/platform/gfx/gl_test_util.h"
#include "tests/platform/mesh/x_fixtures.h"

namespace {

// The unit quad in the plane z = 0 with the picture's v running against y, as in the loader tests.
const char* kQuad = R"(xof 0303txt 0032
Mesh { 4; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;; 1; 4;0,1,2,3;;
  MeshTextureCoords { 4; 0;1;, 0;0;, 1;0;, 1;1;; } }
)";

// The first `size` bytes of a buffer, through a read-only lock.
std::vector<std::uint8_t> BufferBytes(BufferStorage& buffer, std::size_t size) {
  void* data = nullptr;
  std::vector<std::uint8_t> out;
  if (FAILED(buffer.Lock(0, 0, &data, D3DLOCK_READONLY))) return out;
  out.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  buffer.Unlock();
  return out;
}

class MeshEntryTest : public GlTest {};

}  // namespace

TEST_F(MeshEntryTest, AMeshDrawsWhereItsVerticesAndCoordinatesPutIt) {
  const MeshEntry entry = MeshFromX(*device_, xfix::FromText(kQuad));
  ASSERT_FALSE(entry.empty());
  // Scaled to 64 pixels and moved to (32, 16) under the image layer's camera, whose y grows downwards:
  // file y = 0 lands at the top, so the top edge carries v = 1 (the picture's bottom row) and the quad
  // shows the picture upside down: blue | yellow over red | green.
  SetScreenCamera(*device_, float(kWidth), float(kHeight));
  D3DXMATRIX scale, move;
  D3DXMatrixScaling(&scale, 64, 64, 1);
  D3DXMatrixTranslation(&move, 32, 16, 0);
  const D3DXMATRIX world = scale * move;
  device_->SetTransform(D3DTS_WORLD, &world);
  SetPictureStates();
  device_->SetTexture(0, MakeArgbTexture(*device_, 2, 2, {kRed, kGreen, kBlue, kYellow}));
  device_->SetFVF(kMeshFvf);
  device_->SetStreamSource(0, entry.vertex_buffer, 0, sizeof(MeshVertex));
  device_->SetIndices(entry.index_buffer);
  ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, entry.vertex_count, 0, entry.face_count), D3D_OK);

  const FramePixels frame = Frame();
  EXPECT_TRUE(ColorNear(frame.At(48, 32), kBlue)) << "top left";
  EXPECT_TRUE(ColorNear(frame.At(80, 32), kYellow)) << "top right";
  EXPECT_TRUE(ColorNear(frame.At(48, 64), kRed)) << "bottom left";
  EXPECT_TRUE(ColorNear(frame.At(80, 64), kGreen)) << "bottom right";
  EXPECT_TRUE(ColorNear(frame.At(28, 48), kBlack)) << "left of the mesh";
  EXPECT_TRUE(ColorNear(frame.At(64, 84), kBlack)) << "below the mesh";
}

TEST_F(MeshEntryTest, TheEntryHoldsCountsSphereAndBuffersForEachVertexSize) {
  const MeshData mesh = LoadXMesh(xfix::FromText(kQuad));
  ASSERT_FALSE(mesh.empty()) << mesh.error;
  for (const std::uint32_t size : {32u, 24u, 40u}) {
    SCOPED_TRACE("vertex size " + std::to_string(size));
    const MeshEntry entry = MakeMeshEntry(*device_, mesh, size);
    ASSERT_TRUE(entry.vertex_buffer && entry.index_buffer);
    EXPECT_EQ(entry.vertex_count, 4u);
    EXPECT_EQ(entry.face_count, 2u);
    EXPECT_NEAR(entry.radius, std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(entry.centre, (D3DXVECTOR3{0.5f, 0.5f, 0}));

    D3DVERTEXBUFFER_DESC vdesc;
    entry.vertex_buffer->GetDesc(&vdesc);
    EXPECT_EQ(vdesc.Size, 4 * size);
    EXPECT_EQ(vdesc.Pool, D3DPOOL_MANAGED);
    const std::vector<std::uint8_t> vertices = BufferBytes(*entry.vertex_buffer, vdesc.Size);
    ASSERT_EQ(vertices.size(), 4 * size);
    for (std::size_t v = 0; v < 4; ++v) {
      const std::size_t kept = std::min<std::size_t>(size, 32);
      EXPECT_EQ(std::memcmp(&vertices[v * size], &mesh.vertices[v], kept), 0) << "vertex " << v;
      for (std::size_t b = kept; b < size; ++b) EXPECT_EQ(vertices[v * size + b], 0) << "padding of vertex " << v;
    }
    D3DINDEXBUFFER_DESC idesc;
    entry.index_buffer->GetDesc(&idesc);
    ASSERT_EQ(idesc.Size, 12u);  // 6 bytes per face
    const std::vector<std::uint8_t> indices = BufferBytes(*entry.index_buffer, idesc.Size);
    EXPECT_EQ(std::memcmp(indices.data(), mesh.indices.data(), 12), 0);
  }
}

TEST_F(MeshEntryTest, AFileThatDoesNotLoadLeavesTheEntryEmpty) {
  for (const char* bytes : {"", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,7;; }"}) {
    const MeshEntry entry = MeshFromX(*device_, xfix::FromText(bytes));
    EXPECT_TRUE(entry.empty());
    EXPECT_FALSE(entry.vertex_buffer);
    EXPECT_FALSE(entry.index_buffer);
    EXPECT_EQ(entry.face_count, 0u);
  }
}
