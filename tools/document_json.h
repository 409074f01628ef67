// The whole of a document as JSON, as the inspector prints it: every stored value, under the names the
// document classes give their members, read straight from the document's bytes.
//
//   {"header": "...",
//    "slides": [{"class", "version", "fadeIn", "fadeOut", "displayTime", "tag", "name",
//                "layer": {"class", "version", <the layer's fields>}, "objects": [{"class", "version", ...}]}],
//    "audio": [{"title", "file", "size"}],
//    "resources": {"version",
//                  "images" and "otherFiles": [{"name", "number", "records": [{"id", "library", "path", "size"}]}],
//                  "frameDelays": [{"name", "number", "delays": [...]}],
//                  "brushMasks": [{"id": "{GUID}", "text", "flag", "size"}]}}
//
// A layer or object lists every field it stores, class and version first, then its own fields and those
// of its base sections; a file link is {"name", "number"}; the camera is {"motion", "zoom", "speed"} with
// the stored (unscaled) values. File contents are given by their size only.
//
// The bytes are read the way the loader reads them and fail the same way: MediaLoadError for a document
// that does not load. A class the registries know but this file has no field list for is a
// std::logic_error: the inspector has to learn it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>

nlohmann::ordered_json DocumentToJson(std::span<const std::uint8_t> bytes);
