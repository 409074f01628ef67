// Resource libraries: files of pictures, meshes and effects under a type and an integer id, which file
// links name by the library's file name ("common_res.dll") and the resource id. They stand in for the
// Windows resource modules of the same names. A library is data only; nothing in it is executed.
//
// File format (all integers little-endian):
//
//   offset   size     field
//   0        8        magic "TLRESLIB"
//   8        4        format version: 1
//   12       4        entry count N
//   16       20 × N   directory, one row per resource:
//                       type    8 bytes  ASCII name padded with NUL bytes: "DDS" (pictures, meshes,
//                                        frame archives), "RCDATA" (effects)
//                       id      4 bytes  integer resource id, 1 to 65535
//                       offset  4 bytes  of the resource's bytes, from the start of the file
//                       size    4 bytes  of the resource's bytes
//   ...               the resources' bytes, after the directory, in any order
//
// A file whose magic, version or directory is wrong, or whose rows point outside the file, is not a
// library; nothing of it is used. When a (type, id) pair repeats, the first row counts.
//
// A Windows module of the same name (a resource library made for Windows) is read as well, through
// platform/modules: its resources of type "DDS" by integer id are its pictures and meshes. Its compiled
// effects (RT_RCDATA) are Direct3D's bytes, not ours, so its effects, and whatever else it lacks, come
// from our own library of that name when there is one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr std::string_view kResourceTypeDds = "DDS";
inline constexpr std::string_view kResourceTypeRcData = "RCDATA";

class ResourceLibrary {
 public:
  // The library in `bytes`, which it keeps; nothing (and `error`, when given, says why) when the bytes
  // are not a library.
  static std::optional<ResourceLibrary> FromBytes(std::vector<std::uint8_t> bytes, std::string* error = nullptr);
  // The Windows module in `bytes`, standing in front of `ours` (may be null); nothing (and `error` says
  // why) when the module is damaged.
  static std::optional<ResourceLibrary> FromWindowsModule(std::vector<std::uint8_t> bytes,
                                                          std::shared_ptr<const ResourceLibrary> ours,
                                                          std::string* error = nullptr);

  // The resource's bytes, valid as long as the library; empty when it has none of that type and id.
  std::span<const std::uint8_t> Find(std::string_view type, std::uint16_t id) const;
  std::size_t Size() const { return index_.size(); }
  bool IsWindowsModule() const { return windowsModule_; }

 private:
  struct Range {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };
  std::vector<std::uint8_t> bytes_;
  std::map<std::pair<std::string, std::uint16_t>, Range, std::less<>> index_;
  bool windowsModule_ = false;
  std::shared_ptr<const ResourceLibrary> ours_;  // a Windows module's effects and what it lacks; may be null
};

struct LibraryEntry {
  std::string type;  // "DDS" or "RCDATA" (any ASCII name of 1 to 8 printable characters)
  std::uint16_t id = 0;
  std::vector<std::uint8_t> bytes;
};

// The bytes of a library file holding `entries`, in that order. Throws std::invalid_argument for an id
// of 0, a type that does not fit the directory, a repeated (type, id) or a file above 4 GB.
std::vector<std::uint8_t> WriteResourceLibrary(std::span<const LibraryEntry> entries);
