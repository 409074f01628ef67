/*
 * Walks folder trees and picks files by name alone. ListPictureTree checks the root and hands over
 * to Walk, which recurses depth first and passes each candidate to the callback; a false from it
 * unwinds the whole recursion. ListMusicTracks is separate: it uses the standard directory
 * iterator and sorts full paths at the end. The name tests all compare endings through
 * LowerEnding, so the tables must be in lower case.
 */
#include "tools/picture_tree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Endings of files that sit beside photographs and are never pictures themselves: editors' sidecars,
// phones' videos and live-photo halves, and the text and documents people keep with their pictures.
constexpr std::array<std::string_view, 34> kNeverPictures = {
    ".xmp", ".json", ".aae", ".thm", ".txt", ".md", ".pdf", ".html", ".htm", ".xml", ".ini", ".db",
    ".mp4", ".mov", ".m4v", ".avi", ".mkv", ".webm", ".wmv", ".mpg", ".mpeg", ".mts", ".m2ts", ".3gp",
    ".mp3", ".m4a", ".wav", ".ogg", ".flac", ".zip", ".exe", ".scr", ".pto", ".lrv"};

using FolderId = std::pair<dev_t, ino_t>;

// Lives for one ListPictureTree call, as it holds only a reference to the caller's callback.
struct Walk {
  const std::function<bool(const TreeFile&)>& found;
  std::set<FolderId> seen;  // every real folder entered so far

  // False once `found` asked to stop.
  bool Folder(const fs::path& folder) {
    struct stat info {};
    // True here means "carry on": a folder that is gone or unreadable is skipped without ending
    // the walk.
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return true;
    // Device and inode identify the folder itself, whatever path or link led to it.
    if (!seen.insert({info.st_dev, info.st_ino}).second) return true;  // met before: a loop or a second link
    // Names are gathered and the folder closed before descending, so deep trees don't pile up open
    // handles.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);  // hidden ones, "." and ".." too
      }
      ::closedir(dir);
    }
    // Plain byte order: "10.jpg" comes before "2.jpg", and "B.jpg" before "a.jpg".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const fs::path path = folder / name;
      struct stat item {};
      if (::stat(path.c_str(), &item) != 0) continue;  // a dangling link, or gone already
      if (S_ISDIR(item.st_mode)) {
        if (!Folder(path)) return false;
      } else if (S_ISREG(item.st_mode) && MayBePictureName(name)) {
        if (!found(TreeFile{path, static_cast<std::int64_t>(item.st_mtim.tv_sec)})) return false;
      }
    }
    return true;
  }
};

}  // namespace

// "IMG.JPG" gives ".jpg" and "a.tar.gz" gives ".gz"; a name without a dot, or with only a leading
// one, gives an empty string.
std::string LowerEnding(const fs::path& name) {
  std::string ending = name.extension().string();
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
  return ending;
}

std::vector<fs::path> ListMusicTracks(const fs::path& folder) {
  static constexpr std::array<std::string_view, 10> kEndings = {".mp3", ".ogg", ".oga", ".opus", ".wav",
                                                                ".flac", ".wma", ".mid", ".midi", ".m4a"};
  std::vector<fs::path> tracks;
  std::error_code ec;
  // A missing folder gives an empty list, and an error while advancing ends the loop with the
  // tracks found so far. Linked folders are not entered, unlike in Walk.
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.empty() && name.front() == '.') {
      // Skipping the entry alone would still descend into the hidden folder.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    const std::string ending = LowerEnding(it->path());
    if (it->is_regular_file(ec) && std::find(kEndings.begin(), kEndings.end(), ending) != kEndings.end()) {
      tracks.push_back(it->path());
    }
  }
  std::sort(tracks.begin(), tracks.end());
  return tracks;
}

// Works by exclusion, so unknown endings and names without one pass.
bool MayBePictureName(const fs::path& name) {
  const std::string file = name.filename().string();
  if (file.empty() || file.front() == '.') return false;
  const std::string ending = LowerEnding(file);
  return std::find(kNeverPictures.begin(), kNeverPictures.end(), ending) == kNeverPictures.end();
}

bool NamedAsPhotograph(const fs::path& name) {
  static constexpr std::array<std::string_view, 13> kPhotographs = {
      ".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".bmp", ".gif", ".tif", ".tiff", ".webp", ".heic", ".heif", ".avif"};
  const std::string ending = LowerEnding(name);
  return std::find(kPhotographs.begin(), kPhotographs.end(), ending) != kPhotographs.end();
}

bool ListPictureTree(const fs::path& root, const std::function<bool(const TreeFile&)>& found) {
  struct stat info {};
  // Checked here because Walk::Folder returns true for a path that is no folder.
  if (::stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  Walk walk{found, {}};
  // The result is dropped: a walk the callback stopped still counts as a folder listed.
  walk.Folder(root);
  return true;
}
