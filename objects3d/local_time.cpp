/*
 * Consults the source pointer afresh on each call, so a replacement takes effect at once.
 */
#include "objects3d/local_time.h"

namespace {
WallClock gClock = nullptr;
}  // namespace

void SetWallClock(WallClock clock) { gClock = clock; }

bool LocalTimeNow(std::tm& out) {
  const std::time_t now = gClock != nullptr ? gClock() : std::time(nullptr);
  return localtime_r(&now, &out) != nullptr;
}
