/*
 * Collects the pictures of a tree in play order, either while they are being found or all in one
 * call. In PictureListing a worker thread walks the tree and passes each file to Add, which
 * inserts it at its place under mutex_ and wakes waiters. Callers step through by id rather than
 * by index, because later insertions shift positions. ListPictures does the same walk on the
 * caller's thread and orders the result at the end.
 */
#include "tools/picture_listing.h"

#include <algorithm>
#include <utility>

#include "tools/photo_date.h"

namespace {

// Equal dates fall back to the path, so pictures taken in the same second keep a fixed order.
bool Earlier(const ListedPicture& a, const ListedPicture& b) {
  return a.date != b.date ? a.date < b.date : a.path < b.path;
}

}  // namespace

PictureListing::PictureListing(std::filesystem::path root, PhotoOrder order, std::uint32_t seed)
    : order_(order), random_(seed) {
  thread_ = std::jthread([this, root = std::move(root)] {
    const bool folder = ListPictureTree(root, [this](const TreeFile& file) {
      Add(file);
      std::lock_guard lock(mutex_);
      return !stopping_;
    });
    {
      // Set even when the root is no folder; otherwise WaitForAny would block forever on a tree
      // without pictures.
      std::lock_guard lock(mutex_);
      complete_ = true;
      rootIsFolder_ = folder;
    }
    changed_.notify_all();
  });
}

PictureListing::~PictureListing() {
  {
    // The lock must be released before the join below: the worker takes it after each file and
    // would never finish.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  thread_ = {};  // joins
}

void PictureListing::Add(const TreeFile& file) {
  ListedPicture listed{file.path, file.modified, 0};
  // Worked out before locking, since PhotoDate reads the file and would hold up callers.
  if (order_ == PhotoOrder::Date) listed.date = PhotoDate(file.path).value_or(file.modified);
  {
    std::lock_guard lock(mutex_);
    listed.id = ++lastId_;
    std::size_t at = files_.size();
    if (order_ == PhotoOrder::Date) {
      at = static_cast<std::size_t>(std::upper_bound(files_.begin(), files_.end(), listed, Earlier) - files_.begin());
    } else if (order_ == PhotoOrder::Shuffle) {
      // Both bounds are included: with 3 files listed, 0 to 3 are possible, 3 meaning the end.
      at = std::uniform_int_distribution<std::size_t>(0, files_.size())(random_);
    }
    files_.insert(files_.begin() + static_cast<std::ptrdiff_t>(at), std::move(listed));
  }
  changed_.notify_all();
}

bool PictureListing::WaitForAny() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !files_.empty() || complete_; });
  return !files_.empty();
}

std::optional<ListedPicture> PictureListing::First() {
  std::lock_guard lock(mutex_);
  if (files_.empty()) return std::nullopt;
  return files_.front();
}

std::optional<ListedPicture> PictureListing::After(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  if (files_.empty()) return std::nullopt;
  const auto it = std::find_if(files_.begin(), files_.end(), [&](const ListedPicture& f) { return f.id == id; });
  if (it == files_.end() || it + 1 == files_.end()) return files_.front();
  return *(it + 1);
}

void PictureListing::Remove(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  files_.erase(std::remove_if(files_.begin(), files_.end(), [&](const ListedPicture& f) { return f.id == id; }),
               files_.end());
}

std::size_t PictureListing::Count() {
  std::lock_guard lock(mutex_);
  return files_.size();
}

bool PictureListing::Complete() {
  std::lock_guard lock(mutex_);
  return complete_;
}

bool PictureListing::RootIsFolder() {
  std::lock_guard lock(mutex_);
  return rootIsFolder_;
}

std::vector<ListedPicture> ListPictures(const std::filesystem::path& root, PhotoOrder order, std::uint32_t seed) {
  std::vector<ListedPicture> files;
  ListPictureTree(root, [&](const TreeFile& file) {
    // Ids follow the walk, from 1, and stay with their files through the sorting below.
    ListedPicture listed{file.path, file.modified, files.size() + 1};
    if (order == PhotoOrder::Date) listed.date = PhotoDate(file.path).value_or(file.modified);
    files.push_back(std::move(listed));
    return true;
  });
  if (order == PhotoOrder::Date) std::stable_sort(files.begin(), files.end(), Earlier);
  if (order == PhotoOrder::Shuffle) std::shuffle(files.begin(), files.end(), std::mt19937(seed));
  return files;
}
