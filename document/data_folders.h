// Where the program finds its data files, resource libraries among them. A document names a library
// (or, in old documents, a picture or mesh file without its bytes) by a file name; that name is only
// ever looked up in these folders, so no text in a document becomes a path of its own choosing.
//
// The folders, searched in this order:
//   1. the folder in the environment variable TESSALOOM_DATA_DIR, when it is set and not empty;
//   2. <folder of the executable>/../share/tessaloom (an installed program);
//   3. the folder of the executable (a program run from its build tree).
// A name is looked up as given and then in lower case, so that "COMMON_RES.DLL" finds the installed
// "common_res.dll" as Windows' case-blind file system did.
//
// Refused names, which are never looked up: empty names, and names holding '/', '\\', "..", ':' or a
// NUL, so that a name cannot leave the folder it is looked up in, not even on a Windows drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "document/library_file.h"

inline constexpr const char* kDataDirVariable = "TESSALOOM_DATA_DIR";
// Larger files are refused rather than read: no data file of ours comes near this.
inline constexpr std::size_t kMaxDataFileSize = std::size_t{512} << 20;

std::vector<std::filesystem::path> DataFolders();

bool IsBareFileName(std::u16string_view name);

// The first file of that name in the data folders; nothing for a refused name or when none exists.
std::optional<std::filesystem::path> FindDataFile(std::u16string_view name);
// Every file of that name, one per folder at most, in the folders' order.
std::vector<std::filesystem::path> FindDataFiles(std::u16string_view name);

// The bytes of a data file; nothing when the name is refused, no such file exists, or it cannot be
// read or is larger than kMaxDataFileSize (a "data:" line on stderr says which, for a file that exists).
std::optional<std::vector<std::uint8_t>> ReadDataFile(std::u16string_view name);

struct LoadedLibrary {
  std::filesystem::path path;  // where it was found; one file loaded under two names is one library
  std::shared_ptr<const ResourceLibrary> library;
};

// The library of that name: from TESSALOOM_DATA_DIR, else the copy this executable carries (a packed
// saver, resources/carried_libraries.h), else the other data folders. Nothing when it is refused,
// missing or not a library: a "library:" line on stderr says why for a file that exists, and, with
// `warnMissing`, names a missing one and the folders searched for it. When the file found is a Windows
// module, our own library of the name in a later folder stands behind it (ResourceLibrary::FromWindowsModule).
std::optional<LoadedLibrary> LoadResourceLibrary(std::u16string_view name, bool warnMissing = false);
