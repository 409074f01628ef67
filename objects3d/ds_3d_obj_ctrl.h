// The constructor base of the 3D objects drawn over a slide's picture (butterflies, the clock) and its
// runtime object, an array of instances.
//
// An instance is a tree of frames: a root frame with animators, and child frames (wings, hands) below
// it. The array keeps the instances in creation order and a short vector of mesh parts, each a mesh and
// texture with the frames at which the layer draws it. The class fills the parts (BuildParts), makes
// instances (CreateInstance) and tells the parts which frames to draw (AttachInstances, after every
// change of the instance count).
//
// Stored as the "DS_3D_Obj_Ctrl" section (version 1): count, size, texture link, mesh link, then the
// view section. A count larger than kMax3DInstances makes only that many instances.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "document/file_link.h"
#include "layers/mesh_instance_set.h"
#include "params/bound_control.h"
#include "particles/ds_view_obj_ctrl.h"

inline constexpr unsigned kMax3DInstances = 4096;

// One instance: its root frame and the frames below it, all owned here (frames keep their children as
// plain pointers).
class FrameTree {
 public:
  FrameTree() : root_(std::make_unique<DS_Frame>()) {}
  FrameTree(const FrameTree&) = delete;
  FrameTree& operator=(const FrameTree&) = delete;

  DS_Frame& Root() { return *root_; }
  const DS_Frame& Root() const { return *root_; }
  // A new frame appended to the root's children.
  DS_Frame& AddChild();

 private:
  std::unique_ptr<DS_Frame> root_;
  std::vector<std::unique_ptr<DS_Frame>> children_;
};

// The geometry of `mesh` and the first texture of `texture`, from the current resource manager. What
// does not resolve stays empty, and the part draws nothing (or untextured).
void LoadPart(MeshPart& part, const DS_MeshFile& mesh, const DS_ImageFileLink& texture);

class DS_3D_Obj_Ctrl : public DS_ViewObjCtrl {
 public:
  DS_3D_Obj_Ctrl() = default;
  ~DS_3D_Obj_Ctrl() override;

  // A new DS_3DObjArray on a clone.
  std::unique_ptr<DS_ABObj> CreateObject() override;

  // [SECTION] Operations appended to the view control's
  // Fills the part vector.
  virtual void BuildParts(std::vector<MeshPart>& parts) = 0;
  // Tells the parts which frames of the instances to draw; nothing here.
  virtual void AttachInstances(std::list<FrameTree>& /*instances*/, std::vector<MeshPart>& /*parts*/) {}
  // Fills a new instance's frames and animators.
  virtual void CreateInstance(FrameTree& instance) = 0;
  // The authoring tool's outline style: 0 here.
  virtual int OutlineFlag() const { return 0; }
  virtual std::unique_ptr<DS_3D_Obj_Ctrl> Clone() const = 0;

  MediaParamT<unsigned int> count{1};
  MediaParamT<unsigned int> size{50};  // picture pixels; each class's animator scales by it
  DS_ImageFileLink texture;            // of the main part
  DS_MeshFile mesh;                    // of the main part

 protected:
  DS_3D_Obj_Ctrl(const DS_3D_Obj_Ctrl& other);

  // The "DS_3D_Obj_Ctrl" section, which goes on to the view section.
  void ReadObjectSection(DS_IOF_Virtual& ar);
  void WriteObjectSection(DS_IOF_Virtual& ar) const;
};

class DS_3DObjArray final : public DS_ABObj {
 public:
  explicit DS_3DObjArray(std::unique_ptr<DS_3D_Obj_Ctrl> clone);
  ~DS_3DObjArray() override;

  void Render(DS_2D_Light& layer) override;
  // The effect clock to `time`, then every instance's frames.
  void Update(float time) override;
  void Reposition() override {}
  bool HitTest(float x, float y) override { return control_->HitTest(x, y); }

  DS_3D_Obj_Ctrl& Control() { return *control_; }
  const std::list<FrameTree>& Instances() const { return instances_; }
  std::vector<MeshPart>& Parts() { return set_.parts; }

 private:
  // Appends new instances or drops the oldest until there are n (at most kMax3DInstances), then lets
  // the class attach them to the parts.
  void SetCount(unsigned n);

  DS_3D_Obj_Ctrl* control_;        // the clone, owned by DS_ABObj::constructor
  std::list<FrameTree> instances_;  // oldest first
  MeshInstanceSet set_;
  std::unique_ptr<MediaControl> countBinding_;  // NOTE: owned; on the clone's count
};
