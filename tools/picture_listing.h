// A folder tree of photographs in the order a show plays them, listed on a thread of its own so that
// the show starts with the first picture found while the rest of the tree is still being read.
//
// Order, kept as each file is found: by name, the order the tree is walked in (picture_tree.h); by date,
// each file put in its place by the time it was taken (photo_date.h; read from the file, on the listing
// thread) or else last changed; shuffled, each file put at a random place, which over the whole tree
// gives every order the same chance. A file found after the show went past its place plays on the next
// round.
//
// Threads: the listing thread adds; everything else may be called from any thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "tools/photo_show_options.h"
#include "tools/picture_tree.h"

struct ListedPicture {
  std::filesystem::path path;
  std::int64_t date = 0;  // seconds; the order's key for PhotoOrder::Date
  std::uint64_t id = 0;   // the same file's id as long as it is listed (1, 2, …)
};

class PictureListing {
 public:
  // Starts listing at once. `seed` chooses the shuffle.
  PictureListing(std::filesystem::path root, PhotoOrder order, std::uint32_t seed);
  // Stops the listing thread where it is.
  ~PictureListing();
  PictureListing(const PictureListing&) = delete;
  PictureListing& operator=(const PictureListing&) = delete;

  // Blocks until there is a file, or the listing is over; false when it is over without one.
  bool WaitForAny();
  // The first file in the order; none while there is none (yet).
  std::optional<ListedPicture> First();
  // The file after the one with `id`, the first following the last; the first when `id` is no longer
  // listed; none when nothing is.
  std::optional<ListedPicture> After(std::uint64_t id);
  // The file is left out from now on.
  void Remove(std::uint64_t id);
  std::size_t Count();
  bool Complete();
  // Whether the root was a folder that could be read (known once Complete or a file is listed).
  bool RootIsFolder();

 private:
  void Add(const TreeFile& file);

  PhotoOrder order_;
  std::mt19937 random_;  // the listing thread's
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ListedPicture> files_;  // guarded by mutex_, in play order
  std::uint64_t lastId_ = 0;          // guarded by mutex_
  bool complete_ = false;             // guarded by mutex_
  bool rootIsFolder_ = true;          // guarded by mutex_
  bool stopping_ = false;             // guarded by mutex_
  std::jthread thread_;               // last, so that it stops before the rest goes
};

// The whole tree at once, in `order` (the builder's listing).
std::vector<ListedPicture> ListPictures(const std::filesystem::path& root, PhotoOrder order, std::uint32_t seed);
