// The fuzz target's seed documents, shaped like the ones the tests write: small pictures in every format
// the store decodes, an animated picture, a brush mask, other files and a library link, tracks, every
// store version, fades and camera motion, and particle systems. All are written through the document builder, and all of them
// load and play. Pictures are a few texels on a side so that the fuzzer spends its time in the readers,
// not in drawing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct SeedDocument {
  std::string name;  // a file name
  std::vector<std::uint8_t> bytes;
};

std::vector<SeedDocument> SeedDocuments();

// A small copy of a document (the built-in one): the same header, slides, cameras, objects and links, each track
// cut to its first 2 KiB and each picture scaled down to at most 24 texels wide, stored as PNG. Nothing
// when the document does not load.
std::optional<SeedDocument> ReducedDocument(std::span<const std::uint8_t> document, std::string name);
