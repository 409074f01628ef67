/*
 * Spreads pictures over worker threads in index order and hands each result to the taking thread.
 * A worker claims an index under the mutex, decodes without holding it, then stores the result
 * under it and signals. A standard exception becomes a failed picture, so a waiting Take still
 * wakes.
 */
#include "document/picture_decode_queue.h"

#include <algorithm>
#include <exception>
#include <string>

namespace {

std::size_t WorkerCount(std::size_t inputs) {
  // hardware_concurrency may return 0, hence the minimum of 1; the cap means that no inputs start
  // no threads.
  return std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), inputs);
}

}  // namespace

PictureDecodeQueue::PictureDecodeQueue(std::vector<std::span<const std::uint8_t>> inputs)
    : inputs_(std::move(inputs)),
      results_(inputs_.size()),
      taken_(inputs_.size(), false) {
  for (std::size_t i = 0, n = WorkerCount(inputs_.size()); i < n; ++i) workers_.emplace_back([this] { Work(); });
}

PictureDecodeQueue::~PictureDecodeQueue() {
  {
    std::lock_guard lock(mutex_);
    next_ = inputs_.size();  // workers take nothing new
  }
  workers_.clear();  // joins
}

void PictureDecodeQueue::Work() {
  for (;;) {
    std::size_t index = 0;
    {
      std::lock_guard lock(mutex_);
      if (next_ >= inputs_.size()) return;
      index = next_++;
    }
    Picture picture;
    try {
      picture = DecodePicture(inputs_[index]);
    } catch (const std::exception& error) {  // out of memory, most likely: that picture fails, the load goes on
      picture = PictureError(std::string("decoding failed: ") + error.what());
    }
    {
      std::lock_guard lock(mutex_);
      results_[index] = std::move(picture);
    }
    decoded_.notify_all();
  }
}

Picture PictureDecodeQueue::Take(std::size_t index) {
  // An index out of range is answered here as well, since waiting for its result would never end.
  if (index >= taken_.size() || taken_[index]) return PictureError("picture already taken");
  taken_[index] = true;
  std::unique_lock lock(mutex_);
  decoded_.wait(lock, [&] { return results_[index].has_value(); });
  Picture picture = std::move(*results_[index]);
  results_[index].reset();
  return picture;
}
