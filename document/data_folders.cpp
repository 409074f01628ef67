/*
 * Finds data files by bare name in an ordered list of folders and loads them whole, as raw bytes
 * or as a resource library. DataFolders sets the order, FindDataFiles collects the hits in that
 * order and FindDataFile takes the first. LoadResourceLibrary adds a library carried by the
 * executable, ranked after the folder of the environment variable and before the others. Names
 * pass IsBareFileName before they are joined to a folder, and a file that cannot be found or read
 * gives an empty result, not an exception.
 */
#include "document/data_folders.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <system_error>

#include "document/ds_string.h"
#include "platform/modules/windows_module.h"
#include "resources/carried_libraries.h"

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> ExecutableFolder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error || exe.empty()) return std::nullopt;
  return exe.parent_path();
}

// Only A to Z change, so the result does not depend on the locale.
ds_string AsciiLower(std::u16string_view name) {
  ds_string lower(name);
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return lower;
}

// The error_code form makes a missing or inaccessible path simply false instead of throwing.
bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

// The order is the search priority. Folders are listed without checking that they exist, and an
// empty variable counts as unset.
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
  // Two dots are refused anywhere, so a name such as "a..b" fails too.
  if (name.find(u"..") != std::u16string_view::npos) return false;
  for (const char16_t c : name) {
    // A zero unit would cut the path short when it reaches the system.
    if (c == u'/' || c == u'\\' || c == u':' || c == 0) return false;
  }
  return true;
}

std::vector<fs::path> FindDataFiles(std::u16string_view name) {
  std::vector<fs::path> found;
  if (!IsBareFileName(name)) return found;
  const fs::path exact = fs::path(ToUtf8(name));
  const fs::path lower = fs::path(ToUtf8(AsciiLower(name)));
  // Each folder gives at most one hit, the exact spelling before the lower-case one. "Brush.DLL"
  // is tried as written and then as "brush.dll"; on a case-sensitive file system a file named
  // "BRUSH.DLL" is not found.
  for (const fs::path& folder : DataFolders()) {
    if (IsRegularFile(folder / exact)) found.push_back(folder / exact);
    else if (lower != exact && IsRegularFile(folder / lower)) found.push_back(folder / lower);
  }
  return found;
}

std::optional<fs::path> FindDataFile(std::u16string_view name) {
  std::vector<fs::path> found = FindDataFiles(name);
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

namespace {

std::optional<std::vector<std::uint8_t>> ReadFile(const fs::path& path) {
  std::error_code error;
  // The size is checked before the buffer is allocated. An empty file gives an empty vector, while
  // a file that shrinks before the read fails it and gives nothing.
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

// Brings different spellings of one path to the same form, and falls back to the path as given
// when that fails.
fs::path Canonical(const fs::path& path) {
  std::error_code ignored;
  fs::path canonical = fs::weakly_canonical(path, ignored);
  return canonical.empty() ? path : canonical;
}

// Our own library among the files after a Windows module's, for the effects a module cannot give.
std::shared_ptr<const ResourceLibrary> OursBehind(std::span<const fs::path> later) {
  // Files that are unreadable, Windows modules or not valid libraries are passed over; the first
  // that loads wins, and null means there is none.
  for (const fs::path& path : later) {
    std::optional<std::vector<std::uint8_t>> bytes = ReadFile(path);
    if (!bytes || IsWindowsProgram(*bytes)) continue;
    if (std::optional<ResourceLibrary> library = ResourceLibrary::FromBytes(std::move(*bytes))) {
      return std::make_shared<const ResourceLibrary>(std::move(*library));
    }
  }
  return nullptr;
}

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
  // This path names no real file: the library's name is appended as if the executable were a
  // folder. Lower case gives "A.dll" and "a.dll" the same path.
  return LoadedLibrary{exe / ToUtf8(AsciiLower(name)), std::make_shared<const ResourceLibrary>(std::move(*library))};
}

}  // namespace

std::optional<LoadedLibrary> LoadResourceLibrary(std::u16string_view name, bool warnMissing) {
  if (!IsBareFileName(name)) return std::nullopt;
  // TESSALOOM_DATA_DIR first, then what a packed player carries, then the other folders.
  bool inVariableFolder = false;
  if (const char* dir = std::getenv(kDataDirVariable); dir != nullptr && *dir != '\0') {
    // These are the two spellings FindDataFiles tries. As DataFolders lists this folder first, a
    // hit here is also the front of the list found below.
    inVariableFolder = IsRegularFile(fs::path(dir) / ToUtf8(name)) || IsRegularFile(fs::path(dir) / ToUtf8(AsciiLower(name)));
  }
  if (!inVariableFolder) {
    // A carried library that fails to load gives nothing here, so the search goes on in the
    // folders.
    if (std::optional<LoadedLibrary> carried = CarriedLibraryOf(name)) return carried;
  }
  const std::vector<fs::path> found = FindDataFiles(name);
  if (found.empty()) {
    if (warnMissing) {
      std::fprintf(stderr, "library: no %s in %s; what the document takes from it is missing\n", ToUtf8(name).c_str(),
                   FoldersSearched().c_str());
    }
    return std::nullopt;
  }
  // Only the first hit is loaded as the library; if it is unreadable or invalid, later ones do not
  // replace it.
  const fs::path& path = found.front();
  std::optional<std::vector<std::uint8_t>> bytes = ReadFile(path);
  if (!bytes) return std::nullopt;
  std::string error;
  // The condition inspects the bytes before either branch moves them away. The list is not empty
  // here, so subspan(1) is valid; with a single hit it is empty and the module gets a null library
  // behind it.
  std::optional<ResourceLibrary> library =
      IsWindowsProgram(*bytes)
          ? ResourceLibrary::FromWindowsModule(std::move(*bytes), OursBehind(std::span(found).subspan(1)), &error)
          : ResourceLibrary::FromBytes(std::move(*bytes), &error);
  if (!library) {
    std::fprintf(stderr, "library: %s: %s\n", path.c_str(), error.c_str());
    return std::nullopt;
  }
  return LoadedLibrary{Canonical(path), std::make_shared<const ResourceLibrary>(std::move(*library))};
}
