// DS_DocResManager: the resource store, the last object of every document. Objects carry only file links
// (a name and a number); the bytes of every linked file travel once, in the store's tables, keyed the
// same way. Reading the store turns every stored picture and brush mask into textures at once (pictures
// decoded in parallel, uploaded on the host's thread); effects and meshes stay bytes until an object asks
// for them, and are then made once and cached.
//
// How the loader reads it (after the slide show):
//   ObjectHeader header = ReadObjectHeader(ar);          // "DS_DocResManager", version
//   auto store = std::make_unique<DS_DocResManager>();   // on CurrentDevice()
//   store->Read(ar, header.version);                     // MediaLoadError on damaged bytes
//   SetCurrentResourceManager(store.get());
// and how a tool writes one: fill ImageFiles(), FrameDelays(), OtherFiles(), BrushMasks(), then Write().
//
// One store per loaded document, so per render unit. Everything it makes is made on the device it was
// given and belongs to this store alone (its texture cache included).
//
// Device loss: ReleaseVolatileResources() when the device is lost, RestoreDeviceResources() after a
// reset; textures and meshes are in the managed pool and survive, effects and brush targets do not.
//
// Does not: resolve anything while the document is read, write files, or look a library up anywhere but
// the program's data folders (data_folders.h).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/brush_record.h"
#include "document/brush_targets.h"
#include "document/current.h"
#include "document/ds_iof_item.h"
#include "document/file_key.h"
#include "document/file_link.h"
#include "document/frame_set.h"
#include "document/picture_residency.h"
#include "document/resource_cache.h"
#include "document/stored_resources.h"

// Part of a brush mask, in fractions of its width and height.
struct MaskBounds {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  bool Empty() const { return !(left < right && top < bottom); }
};

// The size every brush mask has.
inline constexpr std::uint32_t kBrushMaskSize = 512;

class DS_DocResManager final : public DS_IOF_Item {
 public:
  // Everything is made on `device` (not owned; null makes nothing, for tools that only read or write).
  explicit DS_DocResManager(Device* device = CurrentDevice());
  ~DS_DocResManager() override;

  // The fields after the object header, as `version` stores them. The pictures whose keys are in
  // `photographs` (the slides' own pictures) are not decoded here: their entries get the picture's size
  // from its header and one frame that stays null until the picture is resident (photograph operations
  // below). A stored picture that is animated, or whose header gives no size, is made as any other.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version, const std::set<FileKey>& photographs = {});
  // Header "DS_DocResManager" version 3, then ImageFiles, FrameDelays, OtherFiles and BrushMasks.
  void Write(DS_IOF_Virtual& ar) const override;

  // [SECTION] Pictures
  // The frame set of a link: the stored picture, or for a library link (".dll" in any case) the
  // library's picture. No frames when nothing could be made.
  const FrameSet& GetImage(const DS_FileLink3& link);
  // The frame set of a link whose library resource holds a frame archive (library_frames.h).
  const FrameSet& GetLibraryImage(const DS_FileLink3& link);
  // Registers a picture made from a record and returns a new link to it.
  std::unique_ptr<DS_ImageFileLink> AddImage(const ResourceRecord& record);
  // Registers an animated picture, one record per frame, keyed by its first record. An empty list
  // registers nothing and gives a link to nothing.
  std::unique_ptr<DS_ImageFileLink> AddFrameSet(const std::vector<ResourceRecord>& records,
                                                const std::vector<float>& delays);
  TextureInfo MakeTexture(const ResourceRecord& record) { return cache_.MakeTexture(record); }
  // The program's own picture of type "DDS" with that id; null when the program has none.
  TexturePtr GetOwnTexture(int id) { return cache_.GetOwnTexture(id); }

  // [SECTION] Photographs
  // A slide's picture held on the device only while its slide, or the next one, is shown. The size every
  // user of the frame set reads stays the picture's own; only the texture is smaller (PictureDecodeSize).
  bool IsPhotograph(const FileKey& key) const { return photographs_.count(key) != 0; }
  // Starts decoding a photograph at width × height on the worker thread; nothing when it is here already.
  void WantPhotograph(const FileKey& key, std::uint32_t width, std::uint32_t height);
  // Every frame: up to `budget` bytes of decoded rows go to the device; a picture whose last rows went up
  // becomes its entry's frame.
  void UploadPhotographs(std::size_t budget);
  // Whether a photograph can be shown: resident, or failed (then its frame stays null, as a stored
  // picture that does not decode leaves it).
  bool PhotographReady(const FileKey& key);
  // Waits for a photograph and uploads it whole: the first slide's, before the first frame.
  void FinishPhotograph(const FileKey& key);
  // The photograph leaves the device (its frame becomes null) once its users let go of the texture.
  void ReleasePhotograph(const FileKey& key);
  // A photograph kept on disk rather than in the store (a folder's picture): read from `file` by the
  // worker when WantPhotograph asks for it, decoded at the size `fit` gives for its own. Its entry has no
  // size until the picture is resident, and then the picture's own.
  void AddPhotographFile(const FileKey& key, std::filesystem::path file, PictureResidency::DecodeFit fit);
  // Whether a photograph was tried and could not be shown, and why (empty when it could).
  bool PhotographFailed(const FileKey& key) const { return residency_.Failed(key); }
  std::string PhotographError(const FileKey& key) const { return residency_.Error(key); }
  // Forgets a photograph of AddPhotographFile altogether, so that a folder's tour leaves nothing behind.
  void ForgetPhotographFile(const FileKey& key);
  // Holds the background decoding while true (tests that need a picture not ready yet).
  void PausePhotographDecoding(bool paused) { residency_.Pause(paused); }

  // [SECTION] Meshes and effects
  // The mesh of a link, built from the first record of its key on the first request (vertex_size bytes
  // per vertex); empty when the bytes do not load.
  const MeshEntry& GetMesh(const DS_FileLink3& link, std::uint32_t vertex_size);
  MeshEntry MakeMesh(const ResourceRecord& record, std::uint32_t vertex_size) {
    return cache_.MakeMesh(record, vertex_size);
  }
  // The effect of a link, made from the last record of its key on the first request. Bytes that are not
  // an effect of ours give way to the library's effect with the same id when the link names a library.
  // Null when nothing could be made; the next request tries again.
  EffectPtr GetEffect(const DS_FileLink3& link);

  // [SECTION] Brush masks
  // The mask texture of a brush, made when the store was read; the entry is created (empty) when absent.
  // A stored mask that is not a 512 × 512 A8 picture makes no texture; a V8U8 picture (a lake's bump
  // map, kept in the same table) makes one of its own format.
  TexturePtr& GetMaskTexture(const BrushRecord& record) { return maskTextures_[record]; }
  // Where a brush's mask is not zero, as fractions of the mask (left, top, right, bottom), found when
  // the mask was made; empty (left ≥ right) for a mask that is zero everywhere or missing.
  MaskBounds GetMaskBounds(const BrushRecord& record) const;
  // Writes `message` to stderr the first time a brush of this document cannot draw; later ones stay
  // quiet, so a damaged document says so once.
  void WarnBrushOnce(const std::string& message);
  // The working targets of a brush; created empty when absent and filled by RestoreDeviceResources.
  BrushTargets& GetBrushTextures(const BrushRecord& record) { return brushTextures_[record]; }

  // [SECTION] Device loss
  // Effects hear that the device is lost; brush targets are released.
  void ReleaseVolatileResources();
  // Effects hear that the device was reset; brush targets are made again and hold their brush's mask.
  void RestoreDeviceResources();

  // [SECTION] Tables
  RecordTable& OtherFiles() { return stored_.otherFiles; }
  RecordTable& ImageFiles() { return stored_.imageFiles; }
  DelayTable& FrameDelays() { return stored_.frameDelays; }
  MaskBlobTable& BrushMasks() { return stored_.brushMasks; }
  const StoredResources& Stored() const { return stored_; }
  const std::map<FileKey, FrameSet>& Images() const { return images_; }
  const std::map<FileKey, MeshEntry>& Meshes() const { return meshes_; }
  const std::map<FileKey, EffectPtr>& Effects() const { return effects_; }
  const RecordTable& FileRecords() const { return fileRecords_; }
  const std::map<BrushRecord, TexturePtr, BrushRecordLess>& MaskTextures() const { return maskTextures_; }
  const std::map<BrushRecord, BrushTargets, BrushRecordLess>& BrushTextures() const { return brushTextures_; }
  ResourceCache& Cache() { return cache_; }

 private:
  void MakeStoredImages(const std::set<FileKey>& photographs);
  // The frame of a photograph's entry from the residency.
  void TakePhotograph(const FileKey& key);
  void MakeMaskTextures();
  // Appends the library record of a link's key to FileRecords when the key has none, and gives the key's
  // records.
  std::vector<ResourceRecord>& RecordsOrLibrary(const FileKey& key, std::string_view type);

  ResourceCache cache_;  // first, so that it goes last, after every table holding what it made
  StoredResources stored_;  // OtherFiles, ImageFiles, FrameDelays, BrushMasks as the document stores them
  std::map<FileKey, FrameSet> images_;
  std::map<FileKey, MeshEntry> meshes_;
  std::map<BrushRecord, BrushTargets, BrushRecordLess> brushTextures_;
  std::map<FileKey, EffectPtr> effects_;
  RecordTable fileRecords_;  // the bytes of every file the store knows
  std::map<BrushRecord, TexturePtr, BrushRecordLess> maskTextures_;
  std::map<BrushRecord, MaskBounds, BrushRecordLess> maskBounds_;
  bool brushWarned_ = false;
  std::set<FileKey> photographs_;  // keys whose picture is held per slide
  struct PhotographFile {
    std::filesystem::path file;
    PictureResidency::DecodeFit fit;
  };
  std::map<FileKey, PhotographFile> photographFiles_;  // photographs read from disk (AddPhotographFile)
  PictureResidency residency_;     // last: its worker stops before the records it reads go
};
