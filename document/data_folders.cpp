#include "document/data_folders.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "document/ds_string.h"
#include "resources/carried_libraries.h"

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> ExecutableFolder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error || exe.empty()) return std::nullopt;
  return exe.parent_path();
}

ds_string AsciiLower(std::u16string_view name) {
  ds_string lower(name);
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return lower;
}

bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

std::vector<fs::path> DataFolders() {
  std::vector<fs::path> folders;
  if (const char* dir = std::getenv(kDataDirVariable); dir != nullptr && *dir != '\0') folders.emplace_back(dir);
  if (const std::optional<fs::path> exe_folder = ExecutableFolder()) {
    folders.push_back(*exe_folder / ".." / "share" / "tessaloom");
    folders.push_back(*exe_folder);
  }
  return folders;
}

bool IsBareFileName(std::u16string_view name) {
  if (name.empty() || name == u".") return false;
  if (name.find(u"..") != std::u16string_view::npos) return false;
  for (const char16_t c : name) {
    if (c == u'/' || c == u'\\' || c == u':' || c == 0) return false;
  }
  return true;
}

std::optional<fs::path> FindDataFile(std::u16string_view name) {
  if (!IsBareFileName(name)) return std::nullopt;
  const fs::path exact = fs::path(ToUtf8(name));
  const fs::path lower = fs::path(ToUtf8(AsciiLower(name)));
  for (const fs::path& folder : DataFolders()) {
    if (IsRegularFile(folder / exact)) return folder / exact;
    if (lower != exact && IsRegularFile(folder / lower)) return folder / lower;
  }
  return std::nullopt;
}

namespace {

std::optional<std::vector<std::uint8_t>> ReadFile(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error || size > kMaxDataFileSize) {
    std::fprintf(stderr, "data: %s is unreadable or larger than %zu bytes\n", path.c_str(), kMaxDataFileSize);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    std::fprintf(stderr, "data: cannot read %s\n", path.c_str());
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadDataFile(std::u16string_view name) {
  const std::optional<fs::path> path = FindDataFile(name);
  if (!path) return std::nullopt;
  return ReadFile(*path);
}

namespace {

std::string FoldersSearched() {
  std::string text;
  for (const fs::path& folder : DataFolders()) text += (text.empty() ? "" : ", ") + folder.lexically_normal().string();
  return text.empty() ? std::string("no folder") : text;
}

// A library that this executable carries (a saver made by tessaloom-doc pack), under the executable's
// path and the library's name, so that it counts as one file however often it is named.
std::optional<LoadedLibrary> CarriedLibraryOf(std::u16string_view name) {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> bytes = FindCarriedLibrary(exe, ToUtf8(name));
  if (!bytes) return std::nullopt;
  std::string why;
  std::optional<ResourceLibrary> library = ResourceLibrary::FromBytes(std::move(*bytes), &why);
  if (!library) {
    std::fprintf(stderr, "library: the %s that this player carries: %s\n", ToUtf8(name).c_str(), why.c_str());
    return std::nullopt;
  }
  return LoadedLibrary{exe / ToUtf8(AsciiLower(name)), std::make_shared<const ResourceLibrary>(std::move(*library))};
}

}  // namespace

std::optional<LoadedLibrary> LoadResourceLibrary(std::u16string_view name, bool warnMissing) {
  if (!IsBareFileName(name)) return std::nullopt;
  // TESSALOOM_DATA_DIR first, then what a packed player carries, then the other folders.
  std::optional<fs::path> path;
  if (const char* dir = std::getenv(kDataDirVariable); dir != nullptr && *dir != '\0') {
    for (const fs::path& file : {fs::path(dir) / ToUtf8(name), fs::path(dir) / ToUtf8(AsciiLower(name))}) {
      if (!path && IsRegularFile(file)) path = file;
    }
  }
  if (!path) {
    if (std::optional<LoadedLibrary> carried = CarriedLibraryOf(name)) return carried;
    path = FindDataFile(name);
  }
  if (!path) {
    if (warnMissing) {
      std::fprintf(stderr, "library: no %s in %s; what the document takes from it is missing\n", ToUtf8(name).c_str(),
                   FoldersSearched().c_str());
    }
    return std::nullopt;
  }
  std::optional<std::vector<std::uint8_t>> bytes = ReadFile(*path);
  if (!bytes) return std::nullopt;
  std::string error;
  std::optional<ResourceLibrary> library = ResourceLibrary::FromBytes(std::move(*bytes), &error);
  if (!library) {
    std::fprintf(stderr, "library: %s: %s\n", path->c_str(), error.c_str());
    return std::nullopt;
  }
  std::error_code ignored;
  fs::path canonical = fs::weakly_canonical(*path, ignored);
  return LoadedLibrary{canonical.empty() ? *path : canonical,
                       std::make_shared<const ResourceLibrary>(std::move(*library))};
}
