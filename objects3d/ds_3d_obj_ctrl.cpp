/*
 * Keeps an array of 3D instances in step with the control's count, and moves and draws them. The
 * array works on a clone of the control: the clone fills the mesh parts once, makes each instance,
 * and after every change of the count lists the frames to draw in the parts. Update advances the
 * clone's clock and then the frame trees, and Render draws whatever the parts list.
 */
#include "objects3d/ds_3d_obj_ctrl.h"

#include <algorithm>

#include "document/ds_iof_item.h"
#include "layers/ds_2d_light.h"

namespace {
constexpr std::uint32_t kObjectVersion = 1;
}  // namespace

// The frames are held by pointer, so the returned reference and the root's plain pointers stay
// valid when children_ grows.
DS_Frame& FrameTree::AddChild() {
  children_.push_back(std::make_unique<DS_Frame>());
  root_->children.push_back(children_.back().get());
  return *children_.back();
}

void LoadPart(MeshPart& part, const DS_MeshFile& mesh, const DS_ImageFileLink& texture) {
  part.SetGeometry(mesh.GetMesh(sizeof(MeshVertex)));
  const FrameSet& image = texture.GetImage();
  part.texture = image.frames.empty() ? nullptr : image.frames.front();
}

DS_3D_Obj_Ctrl::DS_3D_Obj_Ctrl(const DS_3D_Obj_Ctrl& other)
    : DS_ViewObjCtrl(other), count(other.count.Get()), size(other.size.Get()) {
  texture.Assign(other.texture);
  mesh.Assign(other.mesh);
}

DS_3D_Obj_Ctrl::~DS_3D_Obj_Ctrl() = default;

std::unique_ptr<DS_ABObj> DS_3D_Obj_Ctrl::CreateObject() { return std::make_unique<DS_3DObjArray>(Clone()); }

void DS_3D_Obj_Ctrl::ReadObjectSection(DS_IOF_Virtual& ar) {
  ReadSectionVersion(ar);  // one layout
  count.Read(ar);
  size.Read(ar);
  texture.Read(ar);
  mesh.Read(ar);
  ReadViewSection(ar);
}

void DS_3D_Obj_Ctrl::WriteObjectSection(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_3D_Obj_Ctrl", kObjectVersion);
  count.Write(ar);
  size.Write(ar);
  texture.Write(ar);
  mesh.Write(ar);
  WriteViewSection(ar);
}

DS_3DObjArray::DS_3DObjArray(std::unique_ptr<DS_3D_Obj_Ctrl> clone)
    : DS_ABObj(std::move(clone)), control_(static_cast<DS_3D_Obj_Ctrl*>(constructor.get())) {
  // The parts must exist before SetCount, which attaches the first instances to them.
  control_->BuildParts(set_.parts);
  countBinding_ = BindMethod<unsigned>(control_->count, *this, &DS_3DObjArray::SetCount);
  SetCount(control_->count.Get());
}

// Instances go before the binding and the clone their animators point into.
DS_3DObjArray::~DS_3DObjArray() {
  instances_.clear();
  set_.parts.clear();
  countBinding_.reset();
}

// Shrinking drops from the front: going from 5 to 3 destroys the two oldest. The list leaves the
// remaining instances at their addresses. The attach at the end is needed even then, because the
// parts still point at frames of the dropped instances.
void DS_3DObjArray::SetCount(unsigned n) {
  n = std::min(n, kMax3DInstances);
  while (instances_.size() < n) control_->CreateInstance(instances_.emplace_back());
  while (instances_.size() > n) instances_.pop_front();
  control_->AttachInstances(instances_, set_.parts);
}

void DS_3DObjArray::Render(DS_2D_Light& layer) { layer.DrawMeshInstances(set_); }

void DS_3DObjArray::Update(float time) {
  // The clock goes first, so that the animators work with this frame's step and not the last
  // one's.
  control_->Advance(time);
  for (FrameTree& instance : instances_) instance.Root().UpdateMatrices(nullptr);
}
