// The .x reader is bounded: every truncation and every single-bit flip of small text, binary and
// compressed files either fails with a reason or gives a mesh whose indices stay inside its vertices.
// No crash, no hang, no allocation beyond what the bytes hold (run under the sanitizer build to check
// memory).
#include <gtest/gtest.h>

#include <string>

#include "platform/mesh/mesh_data.h"
#include "tests/platform/mesh/x_fixtures.h"

using xfix::Bytes;

namespace {

void ExpectWellFormedOrEmpty(const Bytes& bytes, const std::string& what) {
  const MeshData m = LoadXMesh(bytes);
  if (m.empty()) {
    EXPECT_FALSE(m.error.empty()) << what;
    EXPECT_TRUE(m.indices.empty()) << what;
    return;
  }
  EXPECT_LE(m.VertexCount(), kMaxMeshVertices) << what;
  EXPECT_EQ(m.indices.size() % 3, 0u) << what;
  for (std::uint16_t i : m.indices) ASSERT_LT(i, m.VertexCount()) << what;
}

std::vector<std::pair<std::string, Bytes>> Fixtures() {
  const std::string text = R"(xof 0303txt 0032
Frame F {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
  Mesh Box { 5; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;, 0;0;1;; 2; 4;0,1,2,3;, 3;0,4,1;;
    MeshNormals { 2; 0;0;-1;, -1;0;0;; 2; 4;0,0,0,0;, 3;1,1,1;; }
    MeshTextureCoords { 5; 0;1;, 0;0;, 1;0;, 1;1;, 0.5;0.5;; } }
}
)";
  xfix::Binary b;
  b.Name("Frame").Name("F").Open();
  b.Name("FrameTransformMatrix").Open().Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}).Close();
  b.Name("Mesh").Open().Ints({5}).Floats({0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 1});
  b.Ints({2, 4, 0, 1, 2, 3, 3, 0, 4, 1});
  b.Name("MeshNormals").Open().Ints({2}).Floats({0, 0, -1, -1, 0, 0}).Ints({2, 4, 0, 0, 0, 0, 3, 1, 1, 1}).Close();
  b.Close().Close();
  return {{"text", xfix::FromText(text)},
          {"binary", b.File()},
          {"compressed text", xfix::Compress(xfix::FromText(text), 50)},
          {"compressed binary", xfix::Compress(b.File(), 40)}};
}

}  // namespace

TEST(DamagedXBytes, EveryTruncationFailsOrStaysInBounds) {
  for (const auto& [name, bytes] : Fixtures()) {
    ASSERT_FALSE(LoadXMesh(bytes).empty()) << name << " fixture itself: " << LoadXMesh(bytes).error;
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      ExpectWellFormedOrEmpty(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)), name + " cut to " + std::to_string(n));
    }
  }
}

TEST(DamagedXBytes, BitFlipsFailOrStayInBounds) {
  for (const auto& [name, bytes] : Fixtures()) {
    for (std::size_t bit = 0; bit < bytes.size() * 8; ++bit) {  // every bit: the files are small
      Bytes flipped = bytes;
      flipped[bit / 8] ^= std::uint8_t(1u << (bit % 8));
      ExpectWellFormedOrEmpty(flipped, name + " with bit " + std::to_string(bit) + " flipped");
    }
  }
}
