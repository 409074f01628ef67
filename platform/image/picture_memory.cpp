#include "platform/image/picture_memory.h"

#include <malloc.h>

namespace {

// Smaller than any picture worth the name (512 × 512 at 4 bytes a pixel), larger than the decoders'
// row buffers and the show's own objects.
constexpr int kMapThreshold = 1 << 20;

}  // namespace

void SetUpPictureMemory() {
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
  mallopt(M_ARENA_MAX, 1);
}

void ReleaseFreedPictureMemory() { malloc_trim(0); }
