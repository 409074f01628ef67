#include "document/resource_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "document/data_folders.h"
#include "document/file_key.h"
#include "document/picture_decode_queue.h"
#include "platform/gfx/effect_format.h"
#include "platform/image/picture.h"
#include "platform/image/picture_memory.h"
#include "resources/program_resources.h"

namespace {

// The picture parameters: one level, the picture's own size. When the picture does not load the size
// stays the caller's preset, as Direct3D left the caller's image info alone.
TextureInfo UploadPicture(Device& device, Picture picture, std::uint32_t preset_width,
                          std::uint32_t preset_height) {
  TextureInfo info{nullptr, preset_width, preset_height,
                   preset_width == 0 ? 0.0f : static_cast<float>(preset_height) / static_cast<float>(preset_width)};
  if (!picture.ok()) {
    std::fprintf(stderr, "picture: %s\n", picture.error.c_str());
    return info;
  }
  const std::uint32_t width = picture.width, height = picture.height;
  const PictureFormat format = picture.format;
  info.texture = MakePictureTexture(device, std::move(picture), MipChain::Single);  // the pixels go to the device
  if (!info.texture) {
    std::fprintf(stderr, "picture: the device made no %s texture of %u x %u\n", PictureFormatName(format), width,
                 height);
    return info;
  }
  info.width = width;
  info.height = height;
  info.aspect = static_cast<float>(height) / static_cast<float>(width);
  return info;
}

// FNV-1a: tells embedded meshes apart by content (the key also holds the path and the size).
std::uint64_t Fnv1a(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001B3u;
  return hash;
}

bool StartsWithEffectMagic(std::span<const std::uint8_t> bytes) {
  const std::size_t n = std::strlen(kEffectMagic);
  return bytes.size() >= n && std::memcmp(bytes.data(), kEffectMagic, n) == 0;
}

// A record whose picture comes from its own bytes: one that names no library.
bool CarriesOwnPicture(const ResourceRecord& record) {
  return !IsLibraryRecord(record) && !record.data.empty();
}

// The size a picture is taken to have when it does not load. A record without a path is read as a
// library picture, and those are taken to be 800 x 600 (whether or not they also name a library); a
// picture from a path keeps no size.
struct PresetSize {
  std::uint32_t width = 0, height = 0;
};
PresetSize PresetFor(const ResourceRecord& record) {
  return record.path.empty() ? PresetSize{800, 600} : PresetSize{};
}

}  // namespace

// [SECTION] Libraries

const ResourceLibrary* ResourceCache::Library(std::u16string_view name) {
  if (const auto it = libraries_.find(ds_string(name)); it != libraries_.end()) return it->second.get();
  // A missing library is reported once, by name and with the folders searched; later requests look
  // again quietly.
  const bool firstMiss = !missingReported_.contains(ds_string(name));
  std::optional<LoadedLibrary> loaded = LoadResourceLibrary(name, firstMiss);
  if (!loaded) {
    missingReported_.insert(ds_string(name));
    return nullptr;  // not remembered: the next request looks again
  }
  // One file reached under two names ("COMMON_RES.DLL", "common_res.dll") is one library, as one module
  // handle was on Windows, so their textures are shared too.
  auto [file, inserted] = libraryFiles_.try_emplace(loaded->path, loaded->library);
  libraries_.emplace(ds_string(name), file->second);
  return file->second.get();
}

std::span<const std::uint8_t> ResourceCache::LibraryResource(std::u16string_view library, std::string_view type,
                                                             std::uint32_t id) {
  const ResourceLibrary* loaded = Library(library);
  if (loaded == nullptr) return {};
  return loaded->Find(type, LibraryResourceId(id));
}

// [SECTION] Textures

TextureInfo ResourceCache::TextureFromPicture(Picture picture) {
  if (device_ == nullptr) return {};
  return UploadPicture(*device_, std::move(picture), 0, 0);
}

TextureInfo ResourceCache::TextureFromMemory(std::span<const std::uint8_t> bytes, std::uint32_t preset_width,
                                             std::uint32_t preset_height) {
  if (device_ == nullptr) {
    return {nullptr, preset_width, preset_height,
            preset_width == 0 ? 0.0f : static_cast<float>(preset_height) / static_cast<float>(preset_width)};
  }
  return UploadPicture(*device_, DecodePicture(bytes), preset_width, preset_height);
}

TextureInfo ResourceCache::FileTexture(const ds_string& path) {
  TextureInfo& cached = fileTextures_[path];
  if (cached.texture) return cached;
  // Only a bare file name, and only in the program's data folders: a path in a document is never opened.
  const std::optional<std::vector<std::uint8_t>> bytes = ReadDataFile(path);
  if (!bytes) {
    std::fprintf(stderr, "picture: no data file \"%s\" (only bare names in the data folders are read)\n",
                 ToUtf8(path).c_str());
    cached = TextureInfo{};
    return cached;
  }
  cached = TextureFromMemory(*bytes);
  return cached;
}

TextureInfo ResourceCache::LibraryTexture(const ResourceRecord& record) {
  const ResourceLibrary* library = Library(record.library);
  if (library != nullptr) {
    TextureInfo& cached = moduleTextures_[{library, LibraryResourceId(record.resourceId)}];
    if (cached.texture) return cached;
    cached = TextureFromMemory(library->Find(kResourceTypeDds, LibraryResourceId(record.resourceId)));
    if (!cached.texture) cached = TextureFromMemory(record.data);
    return cached;
  }
  TextureInfo& cached = namedTextures_[{record.library, record.resourceId}];
  if (cached.texture) return cached;
  // The size a library picture is taken to have when neither the library nor the bytes give one.
  cached = TextureFromMemory(record.data, 800, 600);
  return cached;
}

TextureInfo ResourceCache::MakeTexture(const ResourceRecord& record) {
  if (IsLibraryRecord(record)) return LibraryTexture(record);
  const PresetSize preset = PresetFor(record);
  // Neither a path nor a library: only its own bytes can give the picture (never cached by a key, which
  // every such record would share).
  if (record.path.empty()) return TextureFromMemory(record.data, preset.width, preset.height);
  if (!record.data.empty()) return TextureFromMemory(record.data);
  return FileTexture(record.path);
}

std::vector<TextureInfo> ResourceCache::MakeTextures(std::span<const ResourceRecord* const> records) {
  std::vector<TextureInfo> infos(records.size());
  std::vector<std::span<const std::uint8_t>> own;  // the bytes to decode in parallel
  std::vector<std::size_t> slot(records.size(), SIZE_MAX);
  if (device_ != nullptr) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (CarriesOwnPicture(*records[i])) {
        slot[i] = own.size();
        own.emplace_back(records[i]->data);
      }
    }
  }
  std::optional<PictureDecodeQueue> queue;
  if (own.size() > 1) queue.emplace(own);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (slot[i] == SIZE_MAX || !queue) {
      infos[i] = MakeTexture(*records[i]);
    } else {
      const PresetSize preset = PresetFor(*records[i]);
      infos[i] = UploadPicture(*device_, queue->Take(slot[i]), preset.width, preset.height);  // freed on the device
    }
  }
  queue.reset();  // its huge-page advice ends before the trim
  if (!own.empty()) ReleaseFreedPictureMemory();  // the decode buffers, kept for reuse while loading
  return infos;
}

TexturePtr ResourceCache::GetOwnTexture(int id) {
  TexturePtr& cached = ownTextures_[id];
  if (cached || device_ == nullptr) return cached;
  const std::span<const std::uint8_t> bytes = FindProgramResource("DDS", id);
  if (!bytes.empty()) cached = OwnTextureFromMemory(*device_, bytes);
  return cached;
}

// [SECTION] Meshes and effects

MeshEntry ResourceCache::MeshFromBytes(std::span<const std::uint8_t> bytes, std::uint32_t vertex_size) {
  if (device_ == nullptr || bytes.empty()) return {};
  return MeshFromX(*device_, bytes, vertex_size);
}

MeshEntry ResourceCache::MakeMesh(const ResourceRecord& record, std::uint32_t vertex_size) {
  MeshKey key;
  if (record.resourceId != 0) {
    key = {record.library, record.resourceId, {}, 0, 0};
  } else {
    key = {record.library, 0, record.path, Fnv1a(record.data), record.data.size()};
  }
  MeshEntry& cached = meshes_[key];
  if (!cached.empty()) return cached;

  std::span<const std::uint8_t> bytes;
  if (!record.library.empty()) bytes = LibraryResource(record.library, kResourceTypeDds, record.resourceId);
  if (bytes.empty()) bytes = record.data;
  std::optional<std::vector<std::uint8_t>> file;
  if (bytes.empty() && !record.path.empty()) {
    file = ReadDataFile(record.path);
    if (file) bytes = *file;
  }
  cached = MeshFromBytes(bytes, vertex_size);
  return cached;
}

EffectPtr ResourceCache::EffectFromBytes(std::span<const std::uint8_t> bytes) {
  if (device_ == nullptr || bytes.empty()) return nullptr;
  // Bytes that are not our format (a compiled effect of another toolchain) are expected: the caller
  // falls back without a word. Ours that do not build are worth a line.
  if (!StartsWithEffectMagic(bytes)) return nullptr;
  std::string errors;
  EffectPtr effect = CreateEffect(*device_, bytes, &errors);
  if (!effect) std::fprintf(stderr, "effect: %s\n", errors.c_str());
  return effect;
}
