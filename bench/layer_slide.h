// What the slide benchmarks share: a one-slide document of the bench picture with a given layer and
// objects, loaded as the player loads a document (objects' bytes come from StoredBytes), and a slide of a
// picture already in the current store.
#pragma once

#include <cstdint>
#include <vector>

#include "document/archive_writer.h"
#include "document/counted_ptr.h"
#include "document/file_key.h"
#include "host/document_loader.h"
#include "tools/document_builder.h"

// One slide of a 2048 × 1536 bench picture in Fill, its camera still, shown with this layer (no bytes:
// the plain layer), these objects and the brush masks of `masks`. The store becomes the current resource
// manager and the slides are built.
LoadedDocument BenchSlide(std::vector<std::uint8_t> layer, std::vector<std::vector<std::uint8_t>> objects = {},
                          const StoredResources& masks = {});

class DS_SlideContainer;

// A slide of `picture` on the plain layer: still camera, no fades, shown for a long time.
CountedPtr<DS_SlideContainer> PictureSlide(const FileKey& picture);
