/*
 * Holds a link's name and number and resolves them through whichever resource store is current at
 * the time of the call. A change made through Set notifies the controls, which is how the undo
 * mirror follows the link. The getters cache nothing, so a later call may reach another store.
 */
#include "document/file_link.h"

#include "document/current.h"
#include "document/ds_doc_res_manager.h"

namespace {

// What a link resolves to when no store is current: nothing to draw.
const FrameSet kNoImage{};
// Needs static storage, because GetMesh returns a reference that outlives the call.
const MeshEntry kNoMesh{};

}  // namespace

void DS_FileLink3::Set(const ds_string& name, std::int64_t number) {
  if (name == name_ && number == number_) return;
  name_ = name;
  number_ = number;
  NotifyChanged(nullptr);
}

void DS_FileLink3::Read(DS_IOF_Virtual& ar) {
  ds_string name;  // a fresh string: an empty stored one leaves the destination as it was
  ar.ReadString(name);
  ar.ReadInt64(number_);
  // Moved in last, so the old name stays if reading the new name or the number throws.
  name_ = std::move(name);
}

void DS_FileLink3::Write(DS_IOF_Virtual& ar) const {
  ar.WriteString(name_);
  ar.WriteInt64(number_);
}

void DS_ImageFileLink::UndoImage::OnChanged(MediaControl*) {
  if (param_ == nullptr) return;
  if (param_->Name() != current_.name || param_->Number() != current_.number) current_ = param_->Key();
}

const FrameSet& DS_ImageFileLink::GetImage() const {
  DS_DocResManager* store = CurrentResourceManager();
  return store ? store->GetImage(*this) : kNoImage;
}

const FrameSet& DS_ImageFileLink::GetLibraryImage() const {
  DS_DocResManager* store = CurrentResourceManager();
  return store ? store->GetLibraryImage(*this) : kNoImage;
}

EffectPtr DS_HLSLEffectFile::GetEffect() const {
  DS_DocResManager* store = CurrentResourceManager();
  return store ? store->GetEffect(*this) : nullptr;
}

const MeshEntry& DS_MeshFile::GetMesh(std::uint32_t vertex_size) const {
  DS_DocResManager* store = CurrentResourceManager();
  return store ? store->GetMesh(*this, vertex_size) : kNoMesh;
}
