// Pictures given the short way: a folder tree of them, a name pattern, or a bare path standing for a
// whole slide. Each becomes a slide of the same shape, so `tessaloom --pictures DIR`, `tessaloom-doc
// build DIR` and a scene file's short forms make the same show.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/photo_show_options.h"

// The slide a bare picture path stands for: named after the file, shown as `options` say (by default 8
// seconds between fades of 1 second, the camera wandering over it at 110 %).
nlohmann::ordered_json PictureSlide(const std::string& picture, const PhotoShowOptions& options = {});

// The files a pattern such as "holiday/*.jpg" matches (shell wildcards, relative to `baseDir`), as
// paths relative to `baseDir`, sorted by name. Throws SceneError naming `key` when nothing matches.
std::vector<std::string> PicturesMatching(const std::string& pattern, const std::filesystem::path& baseDir,
                                          const std::string& key);

// A scene description with one PictureSlide for each picture of the tree under `dir` (listed as the
// player lists it, picture_tree.h, in the options' order), its paths relative to `dir`, and the
// tracks of the options' music folder. Files that are no picture the player can show are left out,
// with a line on stderr for those whose names claim a picture. Throws SceneError when `dir` is no
// folder or holds no picture.
nlohmann::ordered_json PictureFolderScene(const std::filesystem::path& dir, const PhotoShowOptions& options);
