#include "resources/program_resources.h"

// Defined in the file the build generates from the resource list.
extern const ProgramResource kProgramResources[];
extern const std::size_t kProgramResourceCount;

std::span<const ProgramResource> ProgramResources() { return {kProgramResources, kProgramResourceCount}; }

std::span<const std::uint8_t> FindProgramResource(std::string_view type, int id) {
  for (const ProgramResource& r : ProgramResources()) {
    if (r.id == id && type == r.type) return {r.begin, r.end};
  }
  return {};
}
