#include "platform/image/picture_memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Blocks from this size up are mapped on their own rather than served from the heap. Larger than any
// picture the device takes (16384² would map).
constexpr std::size_t kMapThreshold = std::size_t{256} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// Whether huge pages come only where asked for: the kernel's "madvise" mode. In "always" mode the heap
// has them already, in "never" mode there are none to ask for.
bool HugePagesOnRequest() {
  static const bool on_request = [] {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(in, modes);
    return modes.find("[madvise]") != std::string::npos;
  }();
  return on_request;
}

// Where the heap starts, from the process's map; 0 when there is no heap yet.
std::uintptr_t HeapStart() {
  std::ifstream in("/proc/self/maps");
  for (std::string line; std::getline(in, line);) {
    if (line.size() > 6 && line.compare(line.size() - 6, 6, "[heap]") == 0) {
      return static_cast<std::uintptr_t>(std::strtoull(line.c_str(), nullptr, 16));
    }
  }
  return 0;
}

// The range advised while loading; nested advice (a document's load, a batch of pictures inside it)
// widens it and the outermost ends it. The host's thread only.
struct HugeAdvice {
  int depth = 0;
  std::uintptr_t first = 0, last = 0;  // 2 MiB aligned; first == last while nothing is advised
};

HugeAdvice& CurrentAdvice() {
  static HugeAdvice advice;
  return advice;
}

}  // namespace

void KeepPictureMemoryForReuse() {
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMapThreshold));
  mallopt(M_TRIM_THRESHOLD, 1 << 30);  // freed pictures stay for the next; ReleaseFreedPictureMemory trims
  mallopt(M_ARENA_MAX, 1);
}

void ReleaseFreedPictureMemory() { malloc_trim(0); }

HugePicturePages::HugePicturePages(std::size_t bytes) {
  HugeAdvice& advice = CurrentAdvice();
  ++advice.depth;
  if (!HugePagesOnRequest()) return;
  // The batch's memory comes from the heap's free stretches (what earlier loads freed and a trim gave
  // back) and from its top. A block of the batch's size, allocated and freed at once, extends the top by
  // that much without touching it; then the whole heap is advised. Stretches that hold live small blocks
  // stay in small pages; the kernel makes a huge page only where 2 MiB are free and aligned.
  // A block the allocator would map on its own is unmapped when freed, so the extension stops short of it.
  bytes = std::min(bytes, kMapThreshold - kHugePage);
  void* block = std::malloc(bytes);
  if (block == nullptr) return;
  const std::uintptr_t start = HeapStart();
  const auto heap_end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const auto block_start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t end = block_start + bytes;
  std::free(block);
  // A block mapped on its own (the allocator not set up by KeepPictureMemoryForReuse, or another
  // allocator altogether, as under a sanitizer) lies outside the heap: nothing to advise then.
  if (start == 0 || block_start < start || end > heap_end) return;
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = end & ~(kHugePage - 1);
  if (last <= first) return;
  // Part of the range may lie beyond the heap's end again once the block is freed; madvise still
  // advises the part that is mapped and says ENOMEM for the rest.
  if (madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) != 0 && errno != ENOMEM) return;
  advice.first = advice.last > advice.first ? std::min(advice.first, first) : first;
  advice.last = std::max(advice.last, last);
}

HugePicturePages::~HugePicturePages() {
  HugeAdvice& advice = CurrentAdvice();
  if (--advice.depth > 0) return;
  // The huge pages in use stay as they are; only new ones are no longer made in the range.
  if (advice.last > advice.first) {
    madvise(reinterpret_cast<void*>(advice.first), advice.last - advice.first, MADV_NOHUGEPAGE);
  }
  advice = {};
}
