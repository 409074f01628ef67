// The resources the executable carries: pictures, documents and the like under a type name and an
// integer id, as a Windows module would hold them. They are linked into the program at build time
// (resources/CMakeLists.txt lists them) and live as long as the process.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct ProgramResource {
  const char* type;  // "DDS" for pictures and documents
  int id;
  const std::uint8_t* begin;
  const std::uint8_t* end;
};

// The bytes of the resource, or an empty span when the program has none of that type and id.
std::span<const std::uint8_t> FindProgramResource(std::string_view type, int id);

// Every resource, for tools that list them.
std::vector<ProgramResource> ProgramResources();
