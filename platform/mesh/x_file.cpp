// Reading the frame hierarchy and meshes of a .x file.
#include "platform/mesh/x_file.h"

#include <cstring>
#include <string>

#include "platform/mesh/x_mszip.h"

namespace {

using Kind = XToken::Kind;

// Recursive descent over the token stream. Its only state is the reader's position, so each method
// must consume its object through the closing brace before it returns, or the caller would take
// the rest of the body for its own.
class XFileParser {
 public:
  explicit XFileParser(XTokenReader& reader) : in_(reader) {}

  std::vector<XFileMesh> File() {
    std::vector<XFileMesh> meshes;
    for (;;) {
      XToken t = in_.Next();
      if (t.kind == Kind::End) break;
      if (t.kind == Kind::Separator) continue;
      // The brace is already consumed, so skipping the body ends just after the matching close
      // brace.
      if (t.kind == Kind::OpenBrace) {  // a reference to a named object
        in_.SkipObjectBody();
      } else if (t.kind == Kind::Name && t.text == "Frame") {
        Append(meshes, Frame(1));
      } else if (t.kind == Kind::Name && t.text == "Mesh") {
        meshes.push_back(Mesh());
      } else if (t.kind == Kind::Name) {  // templates, headers, materials, animation sets …
        // An unknown object needs only balanced braces to be passed over, so its contents are
        // never interpreted.
        in_.ReadObjectOpening();
        in_.SkipObjectBody();
      } else {
        Fail("unexpected token at the top level");
      }
    }
    return meshes;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    // The body starts after the 16-byte header, so 16 is added to give a file position. For a
    // compressed file the number counts in the inflated body instead.
    throw XFormatError(what + " near byte " + std::to_string(in_.Offset() + 16));
  }

  static void Append(std::vector<XFileMesh>& to, std::vector<XFileMesh>&& from) {
    for (XFileMesh& m : from) to.push_back(std::move(m));
  }

  // The meshes of a frame and its children, in the space of the frame's parent. The frame's own
  // transform applies to everything inside it, wherever in the body it is written.
  std::vector<XFileMesh> Frame(int depth) {
    // File starts at depth 1, so 32 nested frames are accepted and the 33rd throws.
    if (depth > kMaxXFrameDepth) Fail("frames nested too deeply");
    in_.ReadObjectOpening();
    D3DXMATRIX local;
    // A frame without a FrameTransformMatrix leaves its meshes where they are.
    D3DXMatrixIdentity(&local);
    std::vector<XFileMesh> meshes;
    for (;;) {
      XToken t = in_.Next();
      if (t.kind == Kind::CloseBrace) break;
      if (t.kind == Kind::Separator) continue;
      if (t.kind == Kind::OpenBrace) {
        in_.SkipObjectBody();
      } else if (t.kind == Kind::Name && t.text == "FrameTransformMatrix") {
        in_.ReadObjectOpening();
        // Sixteen floats, row by row. A second matrix in the same frame replaces the first.
        for (auto& row : local.m) {
          for (float& v : row) v = in_.ReadFloat();
        }
        in_.ExpectCloseBrace();
      } else if (t.kind == Kind::Name && t.text == "Frame") {
        Append(meshes, Frame(depth + 1));
      } else if (t.kind == Kind::Name && t.text == "Mesh") {
        meshes.push_back(Mesh());
      } else if (t.kind == Kind::Name) {
        in_.ReadObjectOpening();
        in_.SkipObjectBody();
      } else {
        Fail(t.kind == Kind::End ? "file ends inside a Frame" : "unexpected token in a Frame");
      }
    }
    // Runs once the whole body is read, so the matrix may follow the meshes it moves. Meshes from
    // child frames already carry the child's transform, so a mesh two frames deep gets the inner
    // matrix first, then the outer.
    for (XFileMesh& mesh : meshes) {
      for (D3DXVECTOR3& p : mesh.positions) D3DXVec3TransformCoord(&p, &p, &local);
    }
    return meshes;
  }

  // Positions and faces come first and in fixed order; the optional child objects after them are
  // checked against those counts, which is why they can only be read in the second half.
  XFileMesh Mesh() {
    in_.ReadObjectOpening();
    XFileMesh mesh;
    const std::uint32_t vertices = in_.ReadUInt();
    // The limit holds for each mesh alone, unused vertices included: 65535 passes, 65536 throws.
    // BuildMesh applies it again to the merged result.
    if (vertices > kMaxMeshVertices) Fail("mesh of " + std::to_string(vertices) + " vertices");
    for (std::uint32_t i = 0; i < vertices; ++i) {
      // Declarators in one declaration are evaluated left to right, so x, y and z keep file order.
      // Three reads as function arguments would have no such guarantee.
      const float x = in_.ReadFloat(), y = in_.ReadFloat(), z = in_.ReadFloat();
      mesh.positions.push_back({x, y, z});
    }
    // Vectors grow as values are read, never by a count, so damaged counts cost no memory.
    const std::uint32_t faces = in_.ReadUInt();
    for (std::uint32_t f = 0; f < faces; ++f) {
      const std::uint32_t corners = in_.ReadUInt();
      mesh.face_sizes.push_back(corners);
      for (std::uint32_t c = 0; c < corners; ++c) {
        const std::uint32_t index = in_.ReadUInt();
        // Later code uses these indices to address positions without another check. In a mesh of
        // no vertices, any index fails.
        if (index >= vertices) Fail("face index " + std::to_string(index) + " past the vertices");
        mesh.corner_positions.push_back(index);
      }
    }
    for (;;) {
      XToken t = in_.Next();
      if (t.kind == Kind::CloseBrace) break;
      if (t.kind == Kind::Separator) continue;
      if (t.kind == Kind::OpenBrace) {
        in_.SkipObjectBody();
      } else if (t.kind == Kind::Name && t.text == "MeshNormals") {
        Normals(mesh);
      } else if (t.kind == Kind::Name && t.text == "MeshTextureCoords") {
        TextureCoords(mesh);
      } else if (t.kind == Kind::Name) {
        in_.ReadObjectOpening();
        in_.SkipObjectBody();
      } else {
        Fail(t.kind == Kind::End ? "file ends inside a Mesh" : "unexpected token in a Mesh");
      }
    }
    return mesh;
  }

  // Only the normal index of each corner is kept: the normals themselves are recomputed.
  void Normals(XFileMesh& mesh) {
    in_.ReadObjectOpening();
    const std::uint32_t normals = in_.ReadUInt();
    // The product is taken in 64 bits: 1431655766 normals times 3 would wrap to 2 in 32 bits, and
    // the reader would go on in the middle of the list.
    for (std::uint64_t i = 0; i < std::uint64_t{normals} * 3; ++i) in_.ReadFloat();
    const std::uint32_t faces = in_.ReadUInt();
    if (faces != mesh.face_sizes.size()) Fail("MeshNormals face count differs from the Mesh");
    // A second MeshNormals replaces the first rather than adding to it, which would break the one
    // index per corner.
    mesh.corner_normals.clear();
    for (std::uint32_t f = 0; f < faces; ++f) {
      // Equal sizes face by face keep corner_normals parallel to corner_positions, so AppendMesh
      // can use one corner number for both.
      if (in_.ReadUInt() != mesh.face_sizes[f]) Fail("MeshNormals face size differs from the Mesh");
      for (std::uint32_t c = 0; c < mesh.face_sizes[f]; ++c) {
        const std::uint32_t index = in_.ReadUInt();
        if (index >= normals) Fail("normal index " + std::to_string(index) + " past the normals");
        mesh.corner_normals.push_back(index);
      }
    }
    in_.ExpectCloseBrace();
  }

  void TextureCoords(XFileMesh& mesh) {
    in_.ReadObjectOpening();
    const std::uint32_t count = in_.ReadUInt();
    // AppendMesh reads uvs at each position's index, so the two lists must have the same length.
    if (count != mesh.positions.size()) Fail("MeshTextureCoords count differs from the vertices");
    mesh.uvs.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
      const float u = in_.ReadFloat(), v = in_.ReadFloat();
      mesh.uvs.push_back({u, v});
    }
    in_.ExpectCloseBrace();
  }

  XTokenReader& in_;
};

}  // namespace

// Checks the header, inflates the body if needed, then parses it. A header with nothing after it
// gives an empty list, not an error.
std::vector<XFileMesh> ParseXFile(std::span<const std::uint8_t> bytes) {
  // "xof " 4-digit version, 4-character format, 4-digit float size in bits.
  if (bytes.size() < 16 || std::memcmp(bytes.data(), "xof ", 4) != 0) throw XFormatError("not a .x file");
  const std::string format(reinterpret_cast<const char*>(bytes.data() + 8), 4);
  const std::string float_bits(reinterpret_cast<const char*>(bytes.data() + 12), 4);
  if (float_bits != "0032" && float_bits != "0064") throw XFormatError("unknown .x float size " + float_bits);
  const std::uint32_t float_bytes = float_bits == "0064" ? 8 : 4;

  const bool binary = format == "bin " || format == "bzip";
  const bool compressed = format == "tzip" || format == "bzip";
  if (!binary && !compressed && format != "txt ") throw XFormatError("unknown .x format " + format);

  // Declared outside the branch because body, and the reader built on it, point into this storage
  // until parsing ends.
  std::vector<std::uint8_t> inflated;
  std::span<const std::uint8_t> body = bytes.subspan(16);
  if (compressed) {
    inflated = InflateMsZip(body);
    body = inflated;
  }
  XTokenReader reader(body, binary, float_bytes);
  return XFileParser(reader).File();
}
