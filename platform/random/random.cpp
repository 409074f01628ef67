#include "platform/random/random.h"

#include <sys/random.h>

namespace {
// The generator's whole state. Unsigned arithmetic wraps modulo 2³², as the recurrence wants.
std::uint32_t g_state = 1;
}  // namespace

int SceneRand() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

void ResetSceneRand(std::uint32_t state) { g_state = state; }

bool SystemRandomBytes(std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = getrandom(out + done, size - done, 0);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}
