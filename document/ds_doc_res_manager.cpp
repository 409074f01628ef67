/*
 * Keeps a document's resources in maps keyed by file link: the bytes in fileRecords_, and the
 * textures, meshes and effects made from them in maps of their own. Read takes over the stored
 * tables, moves the picture bytes to fileRecords_ and makes pictures and masks at once. Later
 * requests look in the map first and build on a miss, going to a library when the key has no
 * bytes. Photographs take a longer path: a null frame holds their place while residency_ decodes,
 * then UploadPhotographs or FinishPhotograph puts the texture in.
 */
#include "document/ds_doc_res_manager.h"

#include <algorithm>
#include <cstdio>

#include "document/brush_targets.h"
#include "document/library_frames.h"
#include "document/load_error.h"
#include "platform/image/picture.h"

namespace {

// Where this runs once per frame of an animation, the last frame's size is the one the set keeps.
void TakeSize(FrameSet& set, const TextureInfo& info) {
  set.width = info.width;
  set.height = info.height;
  set.aspect = info.aspect;
}

// The record has no bytes yet: either the cache loads them by library and id, or RecordsOrLibrary
// fills them in.
ResourceRecord LibraryRecord(const FileKey& key) {
  ResourceRecord record;
  record.library = key.name;
  record.resourceId = static_cast<std::uint32_t>(key.number);
  return record;
}

// The pointers lead into `records`, so they hold only while that vector is neither resized nor
// destroyed.
std::vector<const ResourceRecord*> Pointers(const std::vector<ResourceRecord>& records) {
  std::vector<const ResourceRecord*> pointers;
  for (const ResourceRecord& record : records) pointers.push_back(&record);
  return pointers;
}

}  // namespace

DS_DocResManager::DS_DocResManager(Device* device) : cache_(device), residency_(device) {}

DS_DocResManager::~DS_DocResManager() = default;

// [SECTION] Reading and writing

void DS_DocResManager::Read(DS_IOF_Virtual& ar, std::uint32_t version, const std::set<FileKey>& photographs) {
  // Every table is read before anything is made, so a damaged store fails before any device work.
  StoredResources read = ReadStoredResources(ar, version);
  // Pictures and delays must both be in place before MakeStoredImages, which looks up each
  // animation's delays in stored_.
  stored_.imageFiles = std::move(read.imageFiles);
  stored_.frameDelays = std::move(read.frameDelays);
  MakeStoredImages(photographs);
  if (!StoresOtherFiles(version)) return;
  stored_.otherFiles = std::move(read.otherFiles);
  // Copied, not moved, so that OtherFiles stays whole for Write. A key that already has picture
  // records from MakeStoredImages keeps those.
  for (const auto& [key, records] : stored_.otherFiles) fileRecords_.try_emplace(key, records);
  if (!StoresBrushMasks(version)) return;
  stored_.brushMasks = std::move(read.brushMasks);
  MakeMaskTextures();
}

void DS_DocResManager::MakeStoredImages(const std::set<FileKey>& photographs) {
  // The slides' photographs wait for their slides; their sizes come from their headers.
  for (auto it = stored_.imageFiles.begin(); it != stored_.imageFiles.end();) {
    const std::vector<ResourceRecord>& records = it->second;
    // A width of 0 stands for "not a photograph": a key not asked for, an animation, no device to
    // show it on, or a header without a size. Such entries stay in the table for the loop below.
    const PictureExtent extent = records.size() == 1 && photographs.count(it->first) != 0 && cache_.GetDevice() != nullptr
                                     ? PictureHeaderSize(records.front().data)
                                     : PictureExtent{};
    if (extent.width == 0) {
      ++it;
      continue;
    }
    FrameSet& set = images_[it->first];
    // The one null frame makes the set non-empty, so GetImage returns it as it is and doesn't try
    // to make a texture.
    set.frames.assign(1, nullptr);
    set.width = extent.width;
    set.height = extent.height;
    // Aspect is height over width: 1600 x 1200 gives 0.75. The width is known not to be 0 here.
    set.aspect = static_cast<float>(extent.height) / static_cast<float>(extent.width);
    photographs_.insert(it->first);
    // The encoded bytes must outlive the table entry, because WantPhotograph decodes from
    // fileRecords_ each time the picture is wanted.
    fileRecords_[it->first] = std::move(it->second);
    it = stored_.imageFiles.erase(it);
  }

  // All other pictures of the store at once, so that they decode side by side.
  std::vector<const ResourceRecord*> all;
  for (const auto& [key, records] : stored_.imageFiles) {
    for (const ResourceRecord& record : records) all.push_back(&record);
  }
  const std::vector<TextureInfo> infos = cache_.MakeTextures(all);

  // Walks `infos` in the order `all` was filled, so both loops must visit the table alike: entries
  // of 1 and 3 records take infos 0, then 1 to 3.
  std::size_t next = 0;
  for (auto& [key, records] : stored_.imageFiles) {
    FrameSet& set = images_[key];
    set.frames.assign(records.size(), nullptr);
    for (std::size_t i = 0; i < records.size(); ++i) {
      set.frames[i] = infos[next].texture;
      TakeSize(set, infos[next]);
      ++next;
    }
    // A single picture gets no delays, even if the table holds some for its key.
    if (records.size() > 1) {
      const auto delays = stored_.frameDelays.find(key);
      set.delays = delays != stored_.frameDelays.end() ? delays->second : std::vector<float>{};
    }
    fileRecords_[key] = std::move(records);  // ImageFiles is emptied below, so its records move over
  }
  stored_.imageFiles.clear();
}

namespace {

// The bounds of the non-zero texels of level 0 of an A8 mask.
MaskBounds NonZeroBounds(const PictureLevel& level) {
  // The bounds start inside out, so a mask without a non-zero texel leaves left >= right and
  // returns empty. Right and bottom lie one past the last texel: in a 512 wide mask, texels 128 to
  // 383 give 128 and 384, thus 0.25 and 0.75.
  std::uint32_t left = level.width, right = 0, top = level.height, bottom = 0;
  for (std::uint32_t y = 0; y < level.height; ++y) {
    // Rows are stepped by pitch, which may be larger than the width.
    const std::uint8_t* row = level.bytes.data() + static_cast<std::size_t>(y) * level.pitch;
    for (std::uint32_t x = 0; x < level.width; ++x) {
      if (row[x] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (left >= right) return {};
  const auto w = static_cast<float>(level.width), h = static_cast<float>(level.height);
  return {static_cast<float>(left) / w, static_cast<float>(top) / h, static_cast<float>(right) / w,
          static_cast<float>(bottom) / h};
}

}  // namespace

void DS_DocResManager::MakeMaskTextures() {
  for (const auto& [record, mask] : stored_.brushMasks) {
    Picture picture = DecodePicture(mask.data);
    // A lake keeps its bump map (signed offsets, V8U8, any size) in this table too; it has no bounds.
    if (picture.ok() && picture.format == PictureFormat::V8U8) {
      maskTextures_.insert_or_assign(record, cache_.TextureFromPicture(std::move(picture)).texture);
      continue;
    }
    if (!picture.ok() || picture.format != PictureFormat::A8 || picture.width != kBrushMaskSize ||
        picture.height != kBrushMaskSize) {
      WarnBrushOnce("brush " + ToUtf8(GuidText(record.id)) + ": its mask is not a 512 x 512 A8 picture" +
                    (picture.ok() ? "" : " (" + picture.error + ")"));
      // The null entry records that the brush has a mask that cannot be used; its bounds stay
      // absent and so read as empty.
      maskTextures_.insert_or_assign(record, nullptr);
      continue;
    }
    // The bounds must be taken first, since the next line moves the picture away.
    maskBounds_.insert_or_assign(record, NonZeroBounds(picture.levels.front()));
    maskTextures_.insert_or_assign(record, cache_.TextureFromPicture(std::move(picture)).texture);
  }
  stored_.brushMasks.clear();
}

MaskBounds DS_DocResManager::GetMaskBounds(const BrushRecord& record) const {
  const auto it = maskBounds_.find(record);
  return it == maskBounds_.end() ? MaskBounds{} : it->second;
}

// One flag serves the whole store, so the first message from any brush silences those of all
// others.
void DS_DocResManager::WarnBrushOnce(const std::string& message) {
  if (brushWarned_) return;
  brushWarned_ = true;
  std::fprintf(stderr, "%s (brushes that cannot draw are left out)\n", message.c_str());
}

// Only stored_ is written. Pictures registered by AddImage or AddFrameSet live in fileRecords_ and
// are not part of it.
void DS_DocResManager::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, kDocResManagerClass, kDocResManagerVersion);
  WriteStoredResources(ar, stored_, kDocResManagerVersion);
}

// [SECTION] Pictures

const FrameSet& DS_DocResManager::GetImage(const DS_FileLink3& link) {
  const FileKey key = link.Key();
  // An unknown key gets an empty entry. Map entries do not move, so the returned reference stays
  // good until ForgetPhotographFile erases the key.
  FrameSet& set = images_[key];
  // A name that is no library has no other source than the store, so its set stays without frames.
  if (!set.frames.empty() || !NamesLibrary(key.name)) return set;

  const ResourceRecord record = LibraryRecord(key);
  // Kept once: a library that is missing now is asked again on the next request.
  std::vector<ResourceRecord>& records = fileRecords_[key];
  if (records.empty()) records.push_back(record);
  const TextureInfo info = cache_.MakeTexture(record);
  // No texture, no frame: a library that cannot be loaded or lacks the picture gives a set without frames.
  if (info.texture) {
    set.frames.assign(1, info.texture);
    TakeSize(set, info);
  }
  return set;
}

const FrameSet& DS_DocResManager::GetLibraryImage(const DS_FileLink3& link) {
  const FileKey key = link.Key();
  FrameSet& set = images_[key];
  if (!set.frames.empty()) return set;

  const std::span<const std::uint8_t> bytes =
      cache_.LibraryResource(key.name, kResourceTypeDds, static_cast<std::uint32_t>(key.number));
  if (bytes.empty()) return set;
  LibraryFrames frames;
  try {
    frames = ReadLibraryFrames(bytes);
  } catch (const MediaLoadError& error) {
    std::fprintf(stderr, "library: frames %u of %s: %s\n", LibraryResourceId(key.number), ToUtf8(key.name).c_str(),
                 error.what());
    return set;
  }
  // The set is first changed here, after the archive was read, so a failure above leaves it empty
  // and the next request tries again.
  set.delays = std::move(frames.delays);
  std::vector<ResourceRecord>& records = fileRecords_[key];
  // The records move to their lasting place before pointers to them are taken.
  records = std::move(frames.records);
  const std::vector<TextureInfo> infos = cache_.MakeTextures(Pointers(records));
  set.frames.clear();
  for (const TextureInfo& info : infos) {
    // A frame whose texture could not be made goes in as null, which keeps the later frames at
    // their own index.
    set.frames.push_back(info.texture);
    TakeSize(set, info);
  }
  return set;
}

std::unique_ptr<DS_ImageFileLink> DS_DocResManager::AddImage(const ResourceRecord& record) {
  const FileKey key = LinkKeyFromRecord(record);
  std::vector<ResourceRecord>& records = fileRecords_[key];
  if (records.empty()) records.push_back(record);
  const TextureInfo info = cache_.MakeTexture(record);
  FrameSet& set = images_[key];
  // Replaces whatever frames the key had, whereas the records above are kept if there are any.
  set.frames.assign(1, info.texture);
  TakeSize(set, info);
  return std::make_unique<DS_ImageFileLink>(key.name, key.number);
}

std::unique_ptr<DS_ImageFileLink> DS_DocResManager::AddFrameSet(const std::vector<ResourceRecord>& records,
                                                                const std::vector<float>& delays) {
  if (records.empty()) return std::make_unique<DS_ImageFileLink>();
  const FileKey key = LinkKeyFromRecord(records.front());
  FrameSet& set = images_[key];
  // Two animations with the same first record share a key: the first one registered stays, and the
  // later one's frames and delays are ignored.
  if (set.frames.empty()) {
    const std::vector<TextureInfo> infos = cache_.MakeTextures(Pointers(records));
    std::vector<ResourceRecord>& known = fileRecords_[key];
    for (std::size_t i = 0; i < records.size(); ++i) {
      set.frames.push_back(infos[i].texture);
      TakeSize(set, infos[i]);
      known.push_back(records[i]);
    }
    set.delays = delays;
  }
  return std::make_unique<DS_ImageFileLink>(key.name, key.number);
}

// [SECTION] Photographs

void DS_DocResManager::AddPhotographFile(const FileKey& key, std::filesystem::path file,
                                         PictureResidency::DecodeFit fit) {
  photographs_.insert(key);
  images_[key].frames.assign(1, nullptr);
  photographFiles_.insert_or_assign(key, PhotographFile{std::move(file), std::move(fit)});
}

void DS_DocResManager::ForgetPhotographFile(const FileKey& key) {
  // Works only on keys from AddPhotographFile; a photograph of the store is left untouched.
  if (photographFiles_.erase(key) == 0) return;
  residency_.Release(key);
  photographs_.erase(key);
  // References to this frame set, as GetImage gives them, end here.
  images_.erase(key);
}

void DS_DocResManager::WantPhotograph(const FileKey& key, std::uint32_t width, std::uint32_t height) {
  if (const auto file = photographFiles_.find(key); file != photographFiles_.end()) {
    // The file's own `fit` chooses the decode size, so width and height are not used.
    residency_.WantFile(key, file->second.file, file->second.fit);
    return;
  }
  const auto records = fileRecords_.find(key);
  if (!IsPhotograph(key) || records == fileRecords_.end() || records->second.empty()) return;
  // The bytes are read in fileRecords_ by the worker, so the record must stay unchanged while the
  // decode runs.
  residency_.Want(key, records->second.front().data, width, height);
}

void DS_DocResManager::TakePhotograph(const FileKey& key) {
  FrameSet& set = images_[key];
  if (set.frames.empty()) set.frames.resize(1);
  set.frames.front() = residency_.Texture(key);
  // A file's picture is measured only as it is read.
  const PictureExtent source = residency_.SourceSize(key);
  // Without a source size the set keeps the one it had, which for a stored photograph came from
  // its header.
  if (source.width != 0 && source.height != 0) {
    set.width = source.width;
    set.height = source.height;
    set.aspect = static_cast<float>(source.height) / static_cast<float>(source.width);
  }
}

void DS_DocResManager::UploadPhotographs(std::size_t budget) {
  residency_.Upload(budget);
  for (const FileKey& key : photographs_) {
    FrameSet& set = images_[key];
    // A null frame marks a photograph still to be taken; those already in place are skipped.
    if (!set.frames.empty() && !set.frames.front() && residency_.Ready(key)) TakePhotograph(key);
  }
}

bool DS_DocResManager::PhotographReady(const FileKey& key) {
  // Other pictures were made when they were read or registered, so there is nothing to wait for.
  if (!IsPhotograph(key) || residency_.Ready(key)) return true;
  residency_.Hurry();  // the show is holding its last frame for it
  return false;
}

void DS_DocResManager::FinishPhotograph(const FileKey& key) {
  if (!IsPhotograph(key)) return;
  residency_.Finish(key);
  TakePhotograph(key);
}

void DS_DocResManager::ReleasePhotograph(const FileKey& key) {
  if (!IsPhotograph(key)) return;
  residency_.Release(key);
  // Back to one null frame, with the size kept, so that layout holds and a later WantPhotograph
  // can fill it again.
  images_[key].frames.assign(1, nullptr);
}

// [SECTION] Meshes and effects

std::vector<ResourceRecord>& DS_DocResManager::RecordsOrLibrary(const FileKey& key, std::string_view type) {
  std::vector<ResourceRecord>& records = fileRecords_[key];
  // From here on the list is never empty, which lets GetMesh call front() and GetEffect call
  // back() without a check.
  if (records.empty()) records.push_back(LibraryRecord(key));
  // The record of a library that was missing before is filled once the library is there.
  ResourceRecord& first = records.front();
  // Only a lone library record without bytes is filled. Records that came with bytes keep them,
  // even if the library holds something else under that id.
  if (records.size() == 1 && IsLibraryRecord(first) && first.data.empty()) {
    const std::span<const std::uint8_t> bytes = cache_.LibraryResource(first.library, type, first.resourceId);
    first.data.assign(bytes.begin(), bytes.end());
  }
  return records;
}

const MeshEntry& DS_DocResManager::GetMesh(const DS_FileLink3& link, std::uint32_t vertex_size) {
  const FileKey key = link.Key();
  MeshEntry& mesh = meshes_[key];
  // vertex_size matters only when the mesh is built: a later request with another size gets the
  // mesh already made.
  if (!mesh.empty()) return mesh;
  const std::vector<ResourceRecord>& records = RecordsOrLibrary(key, kResourceTypeDds);
  mesh = cache_.MeshFromBytes(records.front().data, vertex_size);
  return mesh;
}

EffectPtr DS_DocResManager::GetEffect(const DS_FileLink3& link) {
  const FileKey key = link.Key();
  EffectPtr& effect = effects_[key];
  if (effect) return effect;
  const std::vector<ResourceRecord>& records = RecordsOrLibrary(key, kResourceTypeRcData);
  const std::span<const std::uint8_t> stored = records.back().data;
  effect = cache_.EffectFromBytes(stored);
  if (!effect && NamesLibrary(key.name)) {
    // Effects compiled for another platform are not ours to run: the library's effect of the same id
    // stands in for them.
    const std::span<const std::uint8_t> own =
        cache_.LibraryResource(key.name, kResourceTypeRcData, static_cast<std::uint32_t>(key.number));
    // Identical bytes have just failed, as happens when the record was itself filled from the
    // library, so they are not tried twice.
    if (!own.empty() && !std::equal(own.begin(), own.end(), stored.begin(), stored.end())) {
      effect = cache_.EffectFromBytes(own);
    }
  }
  // The entry stays null, so each further request tries again and prints this line again if it
  // fails.
  if (!effect) {
    std::fprintf(stderr, "effect: nothing to run for %s %lld\n", ToUtf8(key.name).c_str(),
                 static_cast<long long>(key.number));
  }
  return effect;
}

// [SECTION] Device loss

void DS_DocResManager::ReleaseVolatileResources() {
  for (auto& [key, effect] : effects_) {
    if (effect) effect->OnLostDevice();
  }
  for (auto& [record, targets] : brushTextures_) {
    // The entries themselves stay, as the list of brushes for RestoreDeviceResources; both members
    // are cleared so that nothing here keeps a target alive.
    targets.targets = {};
    targets.currentTexture = nullptr;
  }
}

void DS_DocResManager::RestoreDeviceResources() {
  for (auto& [key, effect] : effects_) {
    if (effect) effect->OnResetDevice();
  }
  Device* device = cache_.GetDevice();
  if (device == nullptr) return;
  for (auto& [record, targets] : brushTextures_) {
    // Looked up with find, so that a brush without a mask gets null targets' mask here and no new
    // entry in maskTextures_.
    const auto mask = maskTextures_.find(record);
    targets = MakeBrushTargets(*device, mask != maskTextures_.end() ? mask->second : nullptr);
  }
}
