// Keeping a decode on a background thread from taking a processor away from the frames for long.
//
// A software renderer keeps every processor busy while it draws, so a decoder that runs flat out takes
// its share in slices of several milliseconds, and each frame it lands in takes up to twice as long. The
// decoders call Step between bands of rows; once the thread has worked for `work` of CPU time since its
// last rest, Step sleeps for `rest`. The decode then takes longer but no frame loses more than `work`
// or so at a time, and at most work / (work + rest) of one processor in all.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

class DecodePace {
 public:
  // `hurry`, when set, makes Step return at once: someone is waiting for this picture.
  DecodePace(std::chrono::microseconds work, std::chrono::microseconds rest, const std::atomic<bool>* hurry);

  void Step();

 private:
  std::chrono::nanoseconds work_, rest_;
  const std::atomic<bool>* hurry_;
  std::chrono::nanoseconds since_;  // the thread's CPU time at its last rest
};

// For the decoders' optional pace: nothing to do without one.
inline void PaceStep(DecodePace* pace) {
  if (pace != nullptr) pace->Step();
}

// Resizes a picture's bytes (zeroed), with the pace stepped every quarter megabyte: a picture's buffer
// is fresh pages every time, and the kernel's faulting in 16 MB of them takes tens of milliseconds.
void ResizePaced(std::vector<std::uint8_t>& bytes, std::size_t size, DecodePace* pace);
