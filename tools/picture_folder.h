// Pictures given the short way: a folder of them, a name pattern, or a bare path standing for a whole
// slide. Each becomes a slide of the same shape, so `tessaloom --pictures DIR`, `tessaloom-doc build
// DIR` and a scene file's short forms make the same show.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The slide a bare picture path stands for: named after the file, shown 8 seconds between fades of 1
// second, the camera zooming and wandering over it.
nlohmann::ordered_json PictureSlide(const std::string& picture);

// The files a pattern such as "holiday/*.jpg" matches (shell wildcards, relative to `baseDir`), as
// paths relative to `baseDir`, sorted by name. Throws SceneError naming `key` when nothing matches.
std::vector<std::string> PicturesMatching(const std::string& pattern, const std::filesystem::path& baseDir,
                                          const std::string& key);

// The picture files in `dir` (by their ending: .jpg, .jpeg, .png, .bmp, .tga, .dds in any case), by
// file name, or shuffled. Throws SceneError when `dir` is no folder or holds no pictures.
std::vector<std::string> PicturesInFolder(const std::filesystem::path& dir, bool shuffle);

// A scene description with one PictureSlide for each picture in `dir`, its paths relative to `dir`.
nlohmann::ordered_json PictureFolderScene(const std::filesystem::path& dir, bool shuffle);
