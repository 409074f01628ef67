// Finding a resource in the bytes of an executable file, without running it: every resource the build
// links in is preceded by a marker that names its type, id and size (embed_resources.cmake describes
// it). The inspector reads the document a player carries this way; a packer can replace it the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

struct ScannedResource {
  std::size_t offset = 0;            // of the resource's first byte in the file
  std::span<const std::uint8_t> bytes;
};

// The first resource of that type and id in `file`; nothing when the file carries none. Markers whose
// type is not text or whose size runs past the end of the file are passed over.
std::optional<ScannedResource> ScanForResource(std::span<const std::uint8_t> file, std::string_view type, int id);
