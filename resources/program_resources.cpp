#include "resources/program_resources.h"

// Defined in the files the build generates from the resource lists. The built-in document's table is
// linked into the player only (its generator links the other resources, so it cannot sit among them);
// in every other program the weak references stay unresolved and that table reads as empty.
extern const ProgramResource kProgramResources[];
extern const std::size_t kProgramResourcesCount;
extern const ProgramResource kDocumentResources[] __attribute__((weak));
extern const std::size_t kDocumentResourcesCount __attribute__((weak));

namespace {

std::span<const ProgramResource> DocumentTable() {
  if (&kDocumentResourcesCount == nullptr) return {};
  return {kDocumentResources, kDocumentResourcesCount};
}

}  // namespace

std::vector<ProgramResource> ProgramResources() {
  std::vector<ProgramResource> all(kProgramResources, kProgramResources + kProgramResourcesCount);
  const std::span<const ProgramResource> document = DocumentTable();
  all.insert(all.end(), document.begin(), document.end());
  return all;
}

std::span<const std::uint8_t> FindProgramResource(std::string_view type, int id) {
  for (const std::span<const ProgramResource> table :
       {std::span<const ProgramResource>(kProgramResources, kProgramResourcesCount), DocumentTable()}) {
    for (const ProgramResource& r : table) {
      if (r.id == id && type == r.type) return {r.begin, r.end};
    }
  }
  return {};
}
