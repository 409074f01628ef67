// What the layer draws for 3D objects: mesh parts, each a mesh with a texture and the frames at which
// to draw it. A 3D object array hands the layer all its parts at once; a drift of tumbling objects
// hands it one part whose frames are its objects.
#pragma once

#include <cstdint>
#include <vector>

#include "layers/ds_frame.h"
#include "platform/gfx/device.h"
#include "platform/mesh/mesh_entry.h"

struct MeshPart {
  // Geometry: 32-byte vertices (kMeshFvf), 16-bit indices, a triangle list.
  VertexBufferPtr vertexBuffer;  // null: the part draws nothing
  IndexBufferPtr indexBuffer;
  int vertexCount = 0;
  int primitiveCount = 0;
  float radius = 0.0f;           // bounding sphere of the mesh
  D3DXVECTOR3 centre;
  TexturePtr texture;            // stage 0; null draws the untextured mesh
  bool twoSided = false;         // drawn with both windings, alpha blended
  std::vector<DS_Frame*> frames;  // NOTE: not owned; where the part is drawn

  // Takes the buffers, counts and bounding sphere of a mesh entry (an empty entry empties the part).
  void SetGeometry(const MeshEntry& mesh) {
    vertexBuffer = mesh.vertex_buffer;
    indexBuffer = mesh.index_buffer;
    vertexCount = static_cast<int>(mesh.vertex_count);
    primitiveCount = static_cast<int>(mesh.face_count);
    radius = mesh.radius;
    centre = mesh.centre;
  }
  bool HasGeometry() const { return vertexBuffer && indexBuffer && vertexCount > 0 && primitiveCount > 0; }
};

struct MeshInstanceSet {
  std::vector<MeshPart> parts;  // drawn in order
};
