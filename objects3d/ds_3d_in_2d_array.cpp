/*
 * Stores the settings of a drift of objects and builds the runtime object that moves and draws
 * them. The runtime object works from its own copy of the settings and makes its frames once, when
 * it is constructed, so a later change of the count adds or removes nothing. Each frame is listed
 * twice by plain pointer: under the node, through which Update moves it, and in the mesh part,
 * through which Render draws it.
 */
#include "objects3d/ds_3d_in_2d_array.h"

#include <algorithm>

#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "document/ds_iof_item.h"
#include "layers/ds_2d_light.h"
#include "objects3d/ds_3d_obj_ctrl.h"
#include "objects3d/transforms.h"

namespace {
constexpr std::uint32_t kArrayVersion = 1;
}  // namespace

// The runtime pointer is left out of the copy on purpose: it stays null until a runtime object
// takes this copy over.
DS_3D_in_2D_array_Constructor::DS_3D_in_2D_array_Constructor(const DS_3D_in_2D_array_Constructor& other)
    : DS_ABObj_Constructor(other),
      meshFile(other.meshFile),
      textureFile(other.textureFile),
      count(other.count.Get()),
      flow(other.flow) {}

// The fields have no tags, so the order here must match Write exactly. The direction goes through
// SetDirection instead of straight into the field.
void DS_3D_in_2D_array_Constructor::Read(DS_IOF_Virtual& ar, std::uint32_t /*version*/) {
  ar.ReadString(name);
  count.Read(ar);
  ar.ReadRecord(meshFile);
  ar.ReadRecord(textureFile);
  flow.size.Read(ar);
  flow.speed.Read(ar);
  flow.sway.Read(ar);
  flow.swayRate.Read(ar);
  flow.spin.Read(ar);
  unsigned direction = 0;
  ar.ReadUInt(direction);
  flow.SetDirection(direction);
  ReadConstructorSection(ar);
}

void DS_3D_in_2D_array_Constructor::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_3D_in_2D_array_Constructor", kArrayVersion);
  ar.WriteString(name);
  count.Write(ar);
  ar.WriteRecord(meshFile);
  ar.WriteRecord(textureFile);
  flow.size.Write(ar);
  flow.speed.Write(ar);
  flow.sway.Write(ar);
  flow.swayRate.Write(ar);
  flow.spin.Write(ar);
  ar.WriteUInt(flow.direction);
  WriteConstructorSection(ar);
}

std::unique_ptr<DS_ABObj> DS_3D_in_2D_array_Constructor::CreateObject() {
  return std::make_unique<DS_3D_in_2D_array>(std::make_unique<DS_3D_in_2D_array_Constructor>(*this));
}

DS_3D_in_2D_array::DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> copy)
    : DS_ABObj(std::move(copy)), copy_(static_cast<DS_3D_in_2D_array_Constructor*>(constructor.get())) {
  MeshPart& part = set_.parts.emplace_back();
  part.twoSided = true;
  if (DS_DocResManager* store = CurrentResourceManager()) {
    part.texture = store->MakeTexture(copy_->textureFile).texture;
    part.SetGeometry(store->MakeMesh(copy_->meshFile, sizeof(MeshVertex)));
  }
  node_.radius = part.radius;
  node_.centre = part.centre;
  copy_->runtimeObject = this;
  // Settled here for good: a stored count of 5000 makes 4096 objects, and 0 makes none.
  const unsigned n = std::min(copy_->count.Get(), kMax3DInstances);
  for (unsigned i = 0; i < n; ++i) {
    auto object = std::make_unique<DS_Frame>();
    object->radius = node_.radius;
    object->centre = node_.centre;
    // Brings the middle of the mesh to the origin, so that a rotation applied after it turns the
    // object about its own middle. With a centre of (2, 0, 0), a vertex at (3, 0, 0) lands at (1,
    // 0, 0).
    object->local = Translation(-node_.centre.x, -node_.centre.y, -node_.centre.z);
    object->animator = std::make_unique<DS_LeafFallAnim>(copy_->flow);
    node_.children.push_back(object.get());
    part.frames.push_back(object.get());
    objects_.push_back(std::move(object));
  }
}

DS_3D_in_2D_array::~DS_3D_in_2D_array() {
  // The node and the part hold plain pointers to the frames, so both let go before objects_
  // destroys them.
  node_.children.clear();
  set_.parts.clear();
  objects_.clear();
}

void DS_3D_in_2D_array::Render(DS_2D_Light& layer) { layer.DrawTwoSidedInstances(set_); }

void DS_3D_in_2D_array::Update(float time) {
  SetAnimationTime(time);
  node_.UpdateMatrices(nullptr);
}
