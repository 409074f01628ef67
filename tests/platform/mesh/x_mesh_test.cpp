// X-format meshes to the mesh entry: values and winding as in the file, frames applied, Direct3D's normal
// rule, vertex splits and compaction, the bounding sphere, every encoding, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/mesh/mesh_data.h"
#include "tests/platform/mesh/x_fixtures.h"

using xfix::Bytes;
using xfix::FromText;

namespace {

constexpr float kTol = 1e-5f;

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, kTol) << what;
  EXPECT_NEAR(a.y, b.y, kTol) << what;
  EXPECT_NEAR(a.z, b.z, kTol) << what;
}

std::vector<D3DXVECTOR3> Positions(const MeshData& m) {
  std::vector<D3DXVECTOR3> p;
  for (const MeshVertex& v : m.vertices) p.push_back(v.position);
  return p;
}

// A quad seen from −z with its corners clockwise (bottom left, top left, top right, bottom right),
// wrapped in what real files carry around a mesh: a template, a header, comments, a material list with
// a texture name that holds a brace.
const char* kQuadFile = R"(xof 0303txt 0032
template Mesh {
 <3D82AB44-62DA-11cf-AB39-0020AF71E433>
 DWORD nVertices;
 array Vector vertices[nVertices];
 [...]
}
Header { 1; 0; 1; }
// a comment with a { brace
# another comment }
Mesh Quad {
  4;
  0.0;0.0;0.0;,
  0.0;1.0;0.0;,
  1.0;1.0;0.0;,
  1.0;0.0;0.0;;
  1;
  4;0,1,2,3;;
  MeshMaterialList { 1; 1; 0;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;
    TextureFilename { "pic}{.jpg"; } } }
  MeshTextureCoords { 4; 0.0;1.0;, 0.0;0.0;, 1.0;0.0;, 1.0;1.0;; }
}
)";

}  // namespace

TEST(XMesh, TextMeshKeepsTheFileValuesAndWinding) {
  const MeshData m = LoadXMesh(FromText(kQuadFile));
  ASSERT_FALSE(m.empty()) << m.error;
  EXPECT_EQ(m.VertexCount(), 4u);
  EXPECT_EQ(m.FaceCount(), 2u);
  // The quad becomes the fan (0 1 2) (0 2 3): same winding, so the same side faces the viewer.
  EXPECT_EQ(m.indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
  const std::vector<D3DXVECTOR3> expected = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    ExpectNear(m.vertices[std::size_t(i)].position, expected[std::size_t(i)], "position");
    EXPECT_EQ(m.vertices[std::size_t(i)].tu, uv[i][0]);
    EXPECT_EQ(m.vertices[std::size_t(i)].tv, uv[i][1]);  // v as stored, not flipped
    ExpectNear(m.vertices[std::size_t(i)].normal, {0, 0, -1}, "faces the viewer at −z");
  }
  ExpectNear(m.centre, {0.5f, 0.5f, 0}, "centre");
  EXPECT_NEAR(m.radius, std::sqrt(0.5f), kTol);
}

TEST(XMesh, FramesCarryMeshesIntoFileSpaceAndAllMeshesMerge) {
  // Inner's mesh: translate by (1, 0, 0), then Outer scales by 2 (Outer's matrix written last still
  // applies to all of Outer). Outer's own mesh is only scaled; the top-level mesh stays as written.
  const char* file = R"(xof 0303txt 0032
Frame Outer {
  Frame Inner {
    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; }
    Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }
  }
  Mesh { 3; 0;0;5;, 0;1;5;, 1;0;5;; 1; 3;0,1,2;; }
  FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }
}
Mesh { 3; 0;0;9;, 0;1;9;, 1;0;9;; 1; 3;0,1,2;; }
)";
  const MeshData m = LoadXMesh(FromText(file));
  ASSERT_FALSE(m.empty()) << m.error;
  const std::vector<D3DXVECTOR3> expected = {{2, 0, 0},  {2, 2, 0},  {4, 0, 0},  {0, 0, 10}, {0, 2, 10},
                                             {2, 0, 10}, {0, 0, 9},  {0, 1, 9},  {1, 0, 9}};
  const std::vector<D3DXVECTOR3> actual = Positions(m);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) ExpectNear(actual[i], expected[i], "vertex " + std::to_string(i));
  EXPECT_EQ(m.indices, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(XMesh, NormalsFollowDirect3dsAngleWeightingAndFileNormalSplits) {
  // Two triangles share vertex 0 (and 1): one in the plane z = 0 facing −z, one in x = 0 facing −x.
  struct Case {
    const char* name;
    const char* mesh_body;
    std::vector<std::uint16_t> indices;
    std::vector<D3DXVECTOR3> normals;
  };
  const float r2 = 1.0f / std::sqrt(2.0f), r5 = 1.0f / std::sqrt(5.0f);
  const std::vector<Case> cases = {
      // Angles at vertex 0: 90° in the first face, 45° in the second (equal areas), so the sum is
      // π/2·(0,0,−1) + π/4·(−1,0,0), i.e. (−1, 0, −2)/√5. Area or equal weights would give (−1, 0, −1)/√2.
      {"angle weighted",
       "5; 0;0;0;, 0;1;0;, 1;0;0;, 0;0;1;, 0;1;1;; 2; 3;0,1,2;, 3;0,3,4;;",
       {0, 1, 2, 0, 3, 4},
       {{-r5, 0, -2 * r5}, {0, 0, -1}, {0, 0, -1}, {-1, 0, 0}, {-1, 0, 0}}},
      // Shared edge 0–1 between faces at right angles: both faces have 90° at vertex 0 and 45° at 1.
      {"shared edge, no file normals",
       "4; 0;0;0;, 0;1;0;, 1;0;0;, 0;0;1;; 2; 3;0,1,2;, 3;0,3,1;;",
       {0, 1, 2, 0, 3, 1},
       {{-r2, 0, -r2}, {-r2, 0, -r2}, {0, 0, -1}, {-1, 0, 0}}},
      // The same with a normal per face: vertices 0 and 1 are used with two normals, so the second
      // face gets copies of them (appended after the file's vertices) and both faces stay flat.
      {"shared edge, split by file normals",
       "4; 0;0;0;, 0;1;0;, 1;0;0;, 0;0;1;; 2; 3;0,1,2;, 3;0,3,1;;"
       " MeshNormals { 2; 0;0;-1;, -1;0;0;; 2; 3;0,0,0;, 3;1,1,1;; }",
       {0, 1, 2, 4, 3, 5},
       {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
  };
  for (const Case& c : cases) {
    const MeshData m = LoadXMesh(FromText(std::string("xof 0303txt 0032\nMesh {") + c.mesh_body + "}"));
    ASSERT_FALSE(m.empty()) << c.name << ": " << m.error;
    EXPECT_EQ(m.indices, c.indices) << c.name;
    ASSERT_EQ(m.vertices.size(), c.normals.size()) << c.name;
    for (std::size_t i = 0; i < c.normals.size(); ++i) {
      ExpectNear(m.vertices[i].normal, c.normals[i], std::string(c.name) + " normal " + std::to_string(i));
    }
  }
}

TEST(XMesh, UnusedVerticesAreDroppedBeforeTheBoundingSphere) {
  // Vertex 1 is used by no face; what remains is (0,0,0), (3,0,0), (0,3,0): centre (1,1,0), radius √5.
  const MeshData m = LoadXMesh(FromText(
      "xof 0303txt 0032\nMesh { 4; 0;0;0;, 100;100;100;, 3;0;0;, 0;3;0;; 1; 3;0,3,2;; }"));
  ASSERT_FALSE(m.empty()) << m.error;
  EXPECT_EQ(m.VertexCount(), 3u);
  EXPECT_EQ(m.indices, (std::vector<std::uint16_t>{0, 2, 1}));
  ExpectNear(m.centre, {1, 1, 0}, "centre");
  EXPECT_NEAR(m.radius, std::sqrt(5.0f), kTol);
}

TEST(XMesh, BinaryAndCompressedFilesGiveTheSameMesh) {
  // The frame-and-quad scene of the text file below, token by token.
  const char* text = R"(xof 0303txt 0032
Frame F {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
  Mesh Quad { 4; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;; 1; 4;0,1,2,3;;
    MeshTextureCoords { 4; 0;1;, 0;0;, 1;0;, 1;1;; } }
}
)";
  auto binary = [](bool doubles) {
    xfix::Binary b(doubles);
    b.Name("Frame").Name("F").Open();
    b.Name("FrameTransformMatrix").Open().Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}).Close();
    b.Name("Mesh").Name("Quad").Open().Ints({4}).Floats({0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0});
    b.Ints({1, 4, 0, 1, 2, 3});
    b.Name("MeshTextureCoords").Open().Ints({4}).Floats({0, 1, 0, 0, 1, 0, 1, 1}).Close();
    b.Close().Close();
    return b.File();
  };
  const MeshData reference = LoadXMesh(FromText(text));
  ASSERT_FALSE(reference.empty()) << reference.error;
  ExpectNear(reference.vertices[2].position, {11, 1, 0}, "frame applied");

  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"binary", binary(false)},
      {"binary with 64-bit floats", binary(true)},
      {"compressed text", xfix::Compress(FromText(text))},
      {"compressed binary", xfix::Compress(binary(false), 20)},
      {"compressed text in one block", xfix::Compress(FromText(text), 32768)},
  };
  for (const Case& c : cases) {
    const MeshData m = LoadXMesh(c.file);
    ASSERT_FALSE(m.empty()) << c.name << ": " << m.error;
    EXPECT_EQ(m.indices, reference.indices) << c.name;
    ASSERT_EQ(m.vertices.size(), reference.vertices.size()) << c.name;
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
      ExpectNear(m.vertices[i].position, reference.vertices[i].position, c.name);
      ExpectNear(m.vertices[i].normal, reference.vertices[i].normal, c.name);
      EXPECT_EQ(m.vertices[i].tu, reference.vertices[i].tu) << c.name;
      EXPECT_EQ(m.vertices[i].tv, reference.vertices[i].tv) << c.name;
    }
  }
}

TEST(XMesh, SixteenBitIndicesLimitTheVertexCount) {
  // n vertices on a line of triangles that use every one of them.
  auto file = [](std::uint32_t n) {
    std::string s = "xof 0303txt 0032\nMesh {\n" + std::to_string(n) + ";\n";
    for (std::uint32_t i = 0; i < n; ++i) s += std::to_string(i) + ";" + std::to_string(i % 2) + ";0;,\n";
    const std::uint32_t faces = (n + 2) / 3;
    s += std::to_string(faces) + ";\n";
    for (std::uint32_t f = 0; f < faces; ++f) {
      const std::uint32_t a = std::min(3 * f, n - 3);
      s += "3;" + std::to_string(a) + "," + std::to_string(a + 1) + "," + std::to_string(a + 2) + ";,\n";
    }
    return FromText(s + ";}\n");
  };
  const MeshData fits = LoadXMesh(file(65535));
  ASSERT_FALSE(fits.empty()) << fits.error;
  EXPECT_EQ(fits.VertexCount(), 65535u);
  EXPECT_EQ(fits.indices.back(), 65534);

  const MeshData too_many = LoadXMesh(file(65536));
  EXPECT_TRUE(too_many.empty());
  EXPECT_EQ(too_many.FaceCount(), 0u);
  EXPECT_NE(too_many.error.find("65536 vertices"), std::string::npos) << too_many.error;
}

TEST(XMesh, FilesThatDoNotLoadGiveAnEmptyEntryWithAReason) {
  const std::string head = "xof 0303txt 0032\n";
  const std::string tri = "3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;";
  std::string deep = head;
  for (int i = 0; i < 40; ++i) deep += "Frame {";
  deep += "Mesh {" + tri + "}";
  for (int i = 0; i < 40; ++i) deep += "}";
  Bytes bad_mark = xfix::Compress(FromText(head + "Mesh {" + tri + "}"));
  bad_mark[16 + 4 + 4] = 'X';
  const Bytes whole = xfix::Compress(FromText(head + "Mesh {" + tri + "}"));
  const Bytes cut_block(whole.begin(), whole.end() - 3);

  struct Case {
    const char* name;
    Bytes file;
    const char* reason;
  };
  const Case cases[] = {
      {"no bytes", {}, "not a .x file"},
      {"a picture", FromText("\x89PNG\r\n\x1a\n0000000000000000"), "not a .x file"},
      {"unknown format", FromText("xof 0303zip 0032 Mesh {}"), "unknown .x format"},
      {"unknown float size", FromText("xof 0303txt 0016 Mesh {}"), "float size"},
      {"face index past the vertices", FromText(head + "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,3;; }"),
       "face index 3"},
      {"normal index past the normals",
       FromText(head + "Mesh {" + tri + " MeshNormals { 1; 0;0;-1;; 1; 3;0,0,1;; } }"), "normal index 1"},
      {"normal faces differ", FromText(head + "Mesh {" + tri + " MeshNormals { 1; 0;0;-1;; 2; 3;0,0,0;, 3;0,0,0;; } }"),
       "face count"},
      {"texture coordinates differ", FromText(head + "Mesh {" + tri + " MeshTextureCoords { 2; 0;0;, 1;1;; } }"),
       "MeshTextureCoords"},
      {"negative count", FromText(head + "Mesh { -3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }"), "not a count"},
      {"letters for a number", FromText(head + "Mesh { 3; 0;zero;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }"),
       "not a number"},
      {"file ends inside a mesh", FromText(head + "Mesh {" + tri), "ends inside a Mesh"},
      {"file ends inside the vertices", FromText(head + "Mesh { 3; 0;0;0;, 0;1;"), "end of file"},
      {"no faces", FromText(head + "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 0;; }"), "no faces"},
      {"only lines", FromText(head + "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 2;0,1;; }"), "no faces"},
      {"no meshes at all", FromText(head + "Header { 1; 0; 1; }"), "no faces"},
      {"unterminated string", FromText(head + "Material { \"abc }"), "unterminated string"},
      {"frames nested 40 deep", FromText(deep), "nested too deeply"},
      {"compressed block without its mark", bad_mark, "CK"},
      {"compressed block cut short", cut_block, "cut short"},
      {"binary token unknown", [] {
         xfix::Binary b;
         b.Name("Mesh").Open().Word(0x99);
         return b.File();
       }(), "unknown binary token"},
      {"binary list longer than the file", [] {
         xfix::Binary b;
         b.Name("Mesh").Open().Word(0x06).Dword(0x40000000);
         return b.File();
       }(), "end of file"},
  };
  for (const Case& c : cases) {
    const MeshData m = LoadXMesh(c.file);
    EXPECT_TRUE(m.empty()) << c.name;
    EXPECT_TRUE(m.indices.empty()) << c.name;
    EXPECT_NE(m.error.find(c.reason), std::string::npos) << c.name << ": " << m.error;
  }
}
