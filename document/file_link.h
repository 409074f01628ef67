// File links: how a document object names a picture, an effect or a mesh. A link is a parameter
// holding a file key, a name and a 64-bit number (document/file_key.h), which the resource store of the
// render unit being served resolves. A link with an empty name links nothing.
//
// Stored form of every link kind: name (string), number (int64), with no object header. Reading assigns
// both without notifying the link's controls.
//
// Resolving: objects resolve their links when they make their device objects, never while the
// document is read (the store is read after the slides):
//   const FrameSet& picture = imageLink.GetImage();        // textures, delays, size, aspect
//   EffectPtr effect = effectLink.GetEffect();             // null when none could be made
//   const MeshEntry& mesh = meshLink.GetMesh(32);          // empty when none could be built
// Each goes to CurrentResourceManager(); without one it gives the empty result.
#pragma once

#include <cstdint>

#include "document/archive.h"
#include "document/file_key.h"
#include "document/frame_set.h"
#include "params/media_param.h"
#include "platform/gfx/effect.h"
#include "platform/mesh/mesh_entry.h"

class DS_FileLink3 : public MediaParam {
 public:
  DS_FileLink3() = default;
  DS_FileLink3(ds_string name, std::int64_t number) : name_(std::move(name)), number_(number) {}

  const ds_string& Name() const { return name_; }
  std::int64_t Number() const { return number_; }
  FileKey Key() const { return {name_, number_}; }
  bool Empty() const { return name_.empty(); }

  // Takes the new name and number and notifies the controls when either changed.
  void Set(const ds_string& name, std::int64_t number);
  void Set(const FileKey& key) { Set(key.name, key.number); }
  // Copies another link's value (an object's copy takes its links this way).
  void Assign(const DS_FileLink3& other) { Set(other.name_, other.number_); }

  void Read(DS_IOF_Virtual& ar);
  void Write(DS_IOF_Virtual& ar) const;

 private:
  ds_string name_;
  std::int64_t number_ = 0;
};

// A picture. Its undo control mirrors the link's value, as the authoring tool's history needs; the
// player only keeps the mirror.
class DS_ImageFileLink final : public DS_FileLink3 {
 public:
  class UndoImage final : public MediaControlT<DS_ImageFileLink> {
   public:
    explicit UndoImage(DS_ImageFileLink& link) : MediaControlT(link), current_(link.Key()) {}
    void OnChanged(MediaControl*) override;
    const FileKey& Current() const { return current_; }

   private:
    FileKey current_;
  };

  DS_ImageFileLink() = default;
  DS_ImageFileLink(ds_string name, std::int64_t number) : DS_FileLink3(std::move(name), number) {}

  const UndoImage& Undo() const { return undo_; }

  // DS_DocResManager::GetImage / GetLibraryImage of the current resource manager.
  const FrameSet& GetImage() const;
  const FrameSet& GetLibraryImage() const;

 private:
  UndoImage undo_{*this};  // the first control, attached as the link is made
};

// A compiled effect.
class DS_HLSLEffectFile final : public DS_FileLink3 {
 public:
  using DS_FileLink3::DS_FileLink3;
  // DS_DocResManager::GetEffect of the current resource manager.
  EffectPtr GetEffect() const;
};

// A mesh in X format.
class DS_MeshFile final : public DS_FileLink3 {
 public:
  using DS_FileLink3::DS_FileLink3;
  // DS_DocResManager::GetMesh of the current resource manager, with vertex_size bytes per vertex.
  const MeshEntry& GetMesh(std::uint32_t vertex_size) const;
};
