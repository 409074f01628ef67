#include "tools/picture_folder.h"

#include <glob.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <random>

#include "tools/scene_builder.h"

namespace fs = std::filesystem;

namespace {

bool IsPictureName(const fs::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static constexpr std::array<const char*, 6> kEndings = {".jpg", ".jpeg", ".png", ".bmp", ".tga", ".dds"};
  return std::any_of(kEndings.begin(), kEndings.end(), [&](const char* e) { return ext == e; });
}

}  // namespace

nlohmann::ordered_json PictureSlide(const std::string& picture) {
  return {{"name", fs::path(picture).filename().string()},
          {"fadeIn", 1},
          {"fadeOut", 1},
          {"displayTime", 8},
          {"layer", {{"picture", picture}, {"camera", {{"motion", 1}, {"zoom", 120}, {"speed", 50}}}}}};
}

std::vector<std::string> PicturesMatching(const std::string& pattern, const fs::path& baseDir, const std::string& key) {
  const bool absolute = fs::path(pattern).is_absolute();
  const std::string full = absolute ? pattern : (baseDir / pattern).string();
  glob_t found{};
  const int result = ::glob(full.c_str(), 0, nullptr, &found);  // sorted by name
  std::vector<std::string> files;
  if (result == 0) {
    const std::size_t prefix = absolute ? 0 : (baseDir / "").string().size();
    for (std::size_t i = 0; i < found.gl_pathc; ++i) {
      const std::string path = found.gl_pathv[i];
      std::error_code ec;
      if (fs::is_regular_file(path, ec)) files.push_back(path.substr(prefix));
    }
  }
  ::globfree(&found);
  if (files.empty()) throw SceneError(key + ": no file matches " + pattern);
  return files;
}

std::vector<std::string> PicturesInFolder(const fs::path& dir, bool shuffle) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) throw SceneError(dir.string() + ": not a folder");
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    if (entry.is_regular_file(ec) && IsPictureName(entry.path())) files.push_back(entry.path().filename().string());
  }
  if (ec) throw SceneError(dir.string() + ": cannot read the folder: " + ec.message());
  if (files.empty()) throw SceneError(dir.string() + ": no pictures (.jpg, .jpeg, .png, .bmp, .tga, .dds)");
  std::sort(files.begin(), files.end());
  if (shuffle) std::shuffle(files.begin(), files.end(), std::mt19937(std::random_device{}()));
  return files;
}

nlohmann::ordered_json PictureFolderScene(const fs::path& dir, bool shuffle) {
  nlohmann::ordered_json slides = nlohmann::ordered_json::array();
  for (const std::string& file : PicturesInFolder(dir, shuffle)) slides.push_back(PictureSlide(file));
  return {{"slides", slides}};
}
