// A drift of tumbling 3D objects (falling leaves and the like): one mesh with one texture, both stored
// in the document as file records, drawn at many child frames, each moved by its own DS_LeafFallAnim.
//
// Stored as "DS_3D_in_2D_array_Constructor" version 1: name, count, mesh file, texture file, size,
// speed, sway, sway rate, spin, flow direction, then the constructor section. The number of objects is
// settled when the runtime object is made (at most kMax3DInstances).
#pragma once

#include <memory>
#include <vector>

#include "document/archive.h"
#include "layers/mesh_instance_set.h"
#include "objects3d/stream_anim.h"
#include "scene/ds_abobj.h"

class DS_3D_in_2D_array;

class DS_3D_in_2D_array_Constructor final : public DS_ABObj_Constructor {
 public:
  DS_3D_in_2D_array_Constructor() = default;
  // The copy a runtime object keeps: every stored value, no runtime object yet.
  DS_3D_in_2D_array_Constructor(const DS_3D_in_2D_array_Constructor& other);

  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;
  std::unique_ptr<DS_ABObj> CreateObject() override;

  DS_3D_in_2D_array* runtimeObject = nullptr;  // not stored
  ResourceRecord meshFile;                     // bytes of a mesh file
  ResourceRecord textureFile;                  // bytes of a picture file
  MediaParamT<unsigned int> count{0};
  FlowParameters flow;
};

class DS_3D_in_2D_array final : public DS_ABObj {
 public:
  explicit DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> copy);
  ~DS_3D_in_2D_array() override;

  void Render(DS_2D_Light& layer) override;
  // Publishes `time` as the animation time, then moves every object.
  void Update(float time) override;
  void Reposition() override {}

  const DS_Frame& Node() const { return node_; }
  const MeshPart& Part() const { return set_.parts.front(); }

 private:
  DS_3D_in_2D_array_Constructor* copy_;  // owned by DS_ABObj::constructor
  DS_Frame node_;                        // the mesh node; its children are the objects
  std::vector<std::unique_ptr<DS_Frame>> objects_;
  MeshInstanceSet set_;                  // one part, drawn at the objects
};
