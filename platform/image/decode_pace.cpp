/*
 * Spreads decoding work over time: once a thread has used its share of CPU time, Step sleeps for
 * the rest period, unless the hurry flag is set. ResizePaced grows a buffer in bands and calls
 * Step after each.
 */
#include "platform/image/decode_pace.h"

#include <time.h>

#include <algorithm>
#include <thread>

namespace {

std::chrono::nanoseconds ThreadCpuTime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace

DecodePace::DecodePace(std::chrono::microseconds work, std::chrono::microseconds rest, const std::atomic<bool>* hurry)
    : work_(work), rest_(rest), hurry_(hurry), since_(ThreadCpuTime()) {}

void ResizePaced(std::vector<std::uint8_t>& bytes, std::size_t size, DecodePace* pace) {
  if (pace == nullptr || size <= bytes.size()) {
    bytes.resize(size);
    return;
  }
  // Bands of 256 KiB: growing from empty to 600 KiB takes three. Reserving first keeps the
  // band-wise resizes from reallocating.
  constexpr std::size_t kBand = std::size_t{1} << 18;
  bytes.reserve(size);
  while (bytes.size() < size) {
    bytes.resize(std::min(size, bytes.size() + kBand));
    pace->Step();
  }
}

void DecodePace::Step() {
  if (hurry_ != nullptr && hurry_->load(std::memory_order_relaxed)) return;
  const std::chrono::nanoseconds now = ThreadCpuTime();
  if (now - since_ < work_) return;
  std::this_thread::sleep_for(rest_);
  // Restarts the measure, so each rest is followed by a full work period.
  since_ = ThreadCpuTime();
}
