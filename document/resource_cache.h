// The texture cache of one resource store: every texture, mesh and library it makes from records, kept
// so that each is made once. It belongs to its store (DS_DocResManager) and makes everything on the
// store's device, so two render units, each with its own store and device, never share a device object.
//
// What it makes, from a ResourceRecord:
//   - a picture (MakeTexture): from the record's own bytes; for a library record (a library name and no
//     path) from the library's "DDS" resource, else from the record's bytes; for a record with a path but
//     no bytes, from the data file of that bare name (data_folders.h); the result is cached except for
//     a record's own bytes, which a record carries only once;
//   - a mesh (MakeMesh): from the library's resource, else the record's bytes, else the data file;
//   - the program's own pictures by id (GetOwnTexture), from FindProgramResource("DDS", id).
// Libraries are loaded from the data folders on first use and kept; one that cannot be loaded is not
// remembered, so a later request tries again.
//
// Failure gives a null texture or an empty mesh entry and a line on stderr from the layer that failed;
// a cache entry without a texture (or mesh) is made again on the next request. Without a device
// (a tool reading a document) nothing is made at all.
//
// Threads: the host's. MakeTextures decodes on worker threads of its own while it uploads, but returns
// only when every upload is done.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "document/archive.h"
#include "document/library_file.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/image/picture_texture.h"
#include "platform/mesh/mesh_entry.h"

struct Picture;

class ResourceCache {
 public:
  // The device is not owned and must outlive the cache's use; null makes nothing.
  explicit ResourceCache(Device* device) : device_(device) {}
  ResourceCache(const ResourceCache&) = delete;
  ResourceCache& operator=(const ResourceCache&) = delete;

  Device* GetDevice() const { return device_; }

  TextureInfo MakeTexture(const ResourceRecord& record);
  // MakeTexture of each record, in order, with the pictures of the records' own bytes decoded in
  // parallel while the ones before them upload. No decoded picture is kept once it is on the device.
  std::vector<TextureInfo> MakeTextures(std::span<const ResourceRecord* const> records);
  // A picture from file bytes with the picture parameters; not cached.
  // A texture from a picture decoded already (nothing without a device).
  TextureInfo TextureFromPicture(Picture picture);
  TextureInfo TextureFromMemory(std::span<const std::uint8_t> bytes, std::uint32_t preset_width = 0,
                                std::uint32_t preset_height = 0);
  TexturePtr GetOwnTexture(int id);

  MeshEntry MakeMesh(const ResourceRecord& record, std::uint32_t vertex_size);
  // A mesh built from X-format bytes; empty (and no mesh made) when they do not load. Not cached.
  MeshEntry MeshFromBytes(std::span<const std::uint8_t> bytes, std::uint32_t vertex_size);
  // An effect from the bytes of an effect file; null when they are not ours or do not build. Not cached.
  EffectPtr EffectFromBytes(std::span<const std::uint8_t> bytes);

  // The bytes of a library's resource (the id's low 16 bits count), valid while the cache lives; empty
  // when the library cannot be loaded or lacks the resource.
  std::span<const std::uint8_t> LibraryResource(std::u16string_view library, std::string_view type,
                                                std::uint32_t id);

 private:
  // A mesh made from a record: library resources by (library, id); a file's bytes by their path and
  // content, so two embedded meshes never share an entry even though both have the id 0.
  struct MeshKey {
    ds_string library;
    std::uint32_t id = 0;
    ds_string path;
    std::uint64_t hash = 0;
    std::size_t size = 0;
    friend auto operator<=>(const MeshKey&, const MeshKey&) = default;
  };

  const ResourceLibrary* Library(std::u16string_view name);
  TextureInfo FileTexture(const ds_string& path);
  TextureInfo LibraryTexture(const ResourceRecord& record);

  Device* device_;
  std::map<int, TexturePtr> ownTextures_;                                           // program's own by id
  std::map<ds_string, TextureInfo> fileTextures_;                                   // data files by name
  std::map<std::pair<const ResourceLibrary*, std::uint16_t>, TextureInfo> moduleTextures_;  // loaded library
  std::map<std::pair<ds_string, std::uint32_t>, TextureInfo> namedTextures_;        // library missing
  std::map<MeshKey, MeshEntry> meshes_;
  std::map<ds_string, std::shared_ptr<const ResourceLibrary>> libraries_;           // by the name asked for
  std::map<std::filesystem::path, std::shared_ptr<const ResourceLibrary>> libraryFiles_;  // by file found
  std::set<ds_string> missingReported_;  // libraries already reported missing
};

// True when a record names a library resource rather than a file: it has a library name and no path.
inline bool IsLibraryRecord(const ResourceRecord& record) { return record.path.empty() && !record.library.empty(); }
