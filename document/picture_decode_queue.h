// Decoding pictures on worker threads while the host's thread uploads them in order: the host takes
// picture 0 as soon as it is decoded, uploads it and lets it go while the workers go on with the rest.
// Decoding touches no device and no shared state, so it is the one part of loading that can run
// beside the host's thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "platform/image/picture.h"

class PictureDecodeQueue {
 public:
  // Starts decoding at once. The bytes must stay valid until the queue is destroyed.
  explicit PictureDecodeQueue(std::vector<std::span<const std::uint8_t>> inputs);
  // Waits for the workers to finish; pictures not taken are dropped.
  ~PictureDecodeQueue();
  PictureDecodeQueue(const PictureDecodeQueue&) = delete;
  PictureDecodeQueue& operator=(const PictureDecodeQueue&) = delete;

  // Picture `index`, once it is decoded. Each index is taken once; taking it again gives a failed picture.
  Picture Take(std::size_t index);

 private:
  void Work();

  std::vector<std::span<const std::uint8_t>> inputs_;
  std::mutex mutex_;
  std::condition_variable decoded_;
  std::vector<std::optional<Picture>> results_;  // guarded by mutex_
  std::vector<bool> taken_;                      // used by the taking thread only
  std::size_t next_ = 0;                         // next input to decode; guarded by mutex_
  std::vector<std::jthread> workers_;            // last, so that they stop before the rest goes
};
