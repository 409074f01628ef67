// Scene documents from JSON scene descriptions (docs/scene-format.md), written through the store
// routines of the document classes, and the files that let a dump be built again.
//
// The description has the shape the inspector prints (document_json.h), so a dump is a description.
// File contents, which a dump gives by size only, come from files named by "source" keys (paths relative
// to the scene file); `dump --extract DIR` writes them and names them so. A picture may also be given
// the short way, as the layer's "picture" with a path: it is stored under that path and the file's
// modification time, as the authoring tool keys files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// What is wrong with a description: one line that names the key (as a JSON path such as
// slides[2].layer.camera.zoom) or the file.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why these bytes make no picture the player can show ("not a picture (…)"); empty when they do. Decodes
// a JPEG at an eighth of its size, anything else whole.
std::string PictureProblem(std::span<const std::uint8_t> bytes);

// The document's bytes. `baseDir` is the folder "source" and "picture" paths are relative to. Every
// stored picture file is decoded to check that it is a picture.
std::vector<std::uint8_t> BuildSceneDocument(const nlohmann::ordered_json& scene, const std::filesystem::path& baseDir);

// Writes the file contents of a dumped document into `dir` and adds to `dump` a "source" key beside
// every "size" that is not 0, naming the written file relative to `dir`. `document` is the document
// `dump` was made from.
void ExtractSceneFiles(std::span<const std::uint8_t> document, nlohmann::ordered_json& dump,
                       const std::filesystem::path& dir);

// Writes `bytes` to `path` through a temporary file in the same folder renamed over it, so that a
// failure leaves no half-written file. Throws SceneError naming the path.
void WriteFileWhole(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
