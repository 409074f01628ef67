#include "document/picture_residency.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image/decode_pace.h"
#include "platform/image/picture_memory.h"
#include "platform/image/picture_sniff.h"
#include "platform/image/picture_texture.h"

namespace {

// The worker decodes for 0.3 ms of its own time, then rests for a millisecond. Measured with the album
// bench (4000 x 3000 photographs for a 1920 x 1080 screen, llvmpipe on two cores), of the frames drawn
// while a picture decoded: flat out (0.5 s a picture) one in five took more than 1.5 times the median
// frame; working 1 ms and resting 1 ms (0.9 s) one in fifty; this (1.2 s) one in two hundred.
constexpr std::chrono::microseconds kDecodeWork{300}, kDecodeRest{1000};

// Largest picture file read: beyond the largest picture any decoder takes, in any format we read.
constexpr std::uintmax_t kLargestPictureFile = std::uintmax_t{512} << 20;

// The whole file, read into memory (never mapped: a file cut short while it is read must give an error,
// not a fault). Empty with `error` set when it cannot be read.
std::vector<std::uint8_t> ReadPictureFile(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = "cannot read it: " + ec.message();
    return {};
  }
  if (size > kLargestPictureFile) {
    error = "too large for a picture";
    return {};
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in || bytes.empty()) {
    error = bytes.empty() ? "the file is empty" : "cannot read it";
    return {};
  }
  return bytes;
}

}  // namespace

PictureResidency::Decoded PictureResidency::Decode(const Job& job, DecodePace* pace) {
  Decoded result;
  result.serial = job.serial;
  if (job.file.empty()) {
    result.picture = DecodePictureScaled(job.bytes, job.width, job.height, pace);
    return result;
  }
  std::string error;
  const std::vector<std::uint8_t> bytes = ReadPictureFile(job.file, error);
  if (bytes.empty()) {
    result.picture = PictureError(error);
    return result;
  }
  if (SniffPicture(bytes) == PictureFile::None) {
    result.picture = PictureError("not a picture");
    return result;
  }
  result.source = PictureHeaderSize(bytes);
  if (result.source.width == 0) {
    // A header we cannot measure: the picture whole, at its own size.
    result.picture = DecodePicture(bytes);
    result.source = {result.picture.width, result.picture.height};
    return result;
  }
  const PictureExtent size = job.fit ? job.fit(result.source) : result.source;
  result.picture = DecodePictureScaled(bytes, size.width, size.height, pace);
  return result;
}

PictureResidency::PictureResidency(Device* device) : device_(device) {
  worker_ = std::jthread([this] { Work(); });
}

PictureResidency::~PictureResidency() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  worker_ = {};  // joins
}

void PictureResidency::Work() {
  // The frames come first, but not so far first that a picture cannot be ready within a few seconds of
  // full-speed drawing (at the lowest priority a software renderer left it almost nothing).
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || (!paused_ && !queue_.empty()); });
      if (stopping_) return;
      job = queue_.front();
      queue_.pop_front();
    }
    Decoded decoded;
    try {
      DecodePace pace(kDecodeWork, kDecodeRest, &hurry_);
      decoded = Decode(job, &pace);
    } catch (const std::exception& error) {  // out of memory, most likely: that picture fails, the show goes on
      decoded = Decoded{job.serial, PictureError(std::string("decoding failed: ") + error.what()), {}};
    }
    {
      std::lock_guard lock(mutex_);
      done_.insert_or_assign(job.key, std::move(decoded));
    }
    changed_.notify_all();
  }
}

void PictureResidency::Want(const FileKey& key, std::span<const std::uint8_t> bytes, std::uint32_t width,
                            std::uint32_t height) {
  if (entries_.count(key) != 0 || failed_.count(key) != 0) return;
  Entry& entry = entries_[key];
  entry.serial = ++serial_;
  order_.push_back(key);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({key, entry.serial, bytes, width, height, {}, {}});
  }
  changed_.notify_all();
}

void PictureResidency::WantFile(const FileKey& key, std::filesystem::path file, DecodeFit fit) {
  if (entries_.count(key) != 0 || failed_.count(key) != 0) return;
  Entry& entry = entries_[key];
  entry.serial = ++serial_;
  entry.file = true;
  order_.push_back(key);
  {
    std::lock_guard lock(mutex_);
    Job job{key, entry.serial, {}, 0, 0, std::move(file), std::move(fit)};
    queue_.push_back(std::move(job));
  }
  changed_.notify_all();
}

std::string PictureResidency::Error(const FileKey& key) const {
  const auto it = failed_.find(key);
  return it != failed_.end() ? it->second : std::string();
}

PictureExtent PictureResidency::SourceSize(const FileKey& key) const {
  const auto it = entries_.find(key);
  return it != entries_.end() ? it->second.source : PictureExtent{};
}

void PictureResidency::Fail(const FileKey& key, Entry& entry, std::string why) {
  failed_.insert_or_assign(key, std::move(why));
  entry.texture = nullptr;
  entry.decoded.reset();
  entry.ready = true;
}

void PictureResidency::Collect() {
  std::lock_guard lock(mutex_);
  for (auto it = done_.begin(); it != done_.end();) {
    const auto entry = entries_.find(it->first);
    if (entry == entries_.end() || entry->second.serial != it->second.serial) {
      it = done_.erase(it);  // released while it was decoding
      continue;
    }
    if (!entry->second.decoded && !entry->second.ready) {
      entry->second.decoded = std::move(it->second.picture);
      entry->second.source = it->second.source;
    }
    it = done_.erase(it);
  }
}

std::size_t PictureResidency::UploadSome(const FileKey& key, Entry& entry, std::size_t budget) {
  if (entry.ready || !entry.decoded) return 0;
  Picture& picture = *entry.decoded;
  if (!picture.ok()) {
    // A file's failure is its caller's to tell (a folder skips the file); a document's is told here.
    if (!entry.file) {
      std::fprintf(stderr, "picture: %s %lld: %s\n", ToUtf8(key.name).c_str(), static_cast<long long>(key.number),
                   picture.error.c_str());
    }
    Fail(key, entry, picture.error);
    return 0;
  }
  if (device_ == nullptr) {
    entry.decoded.reset();
    entry.ready = true;
    return 0;
  }
  const PictureLevel& level = picture.levels.front();
  if (!entry.texture) {
    const D3DFORMAT format = picture.format == PictureFormat::A8R8G8B8   ? D3DFMT_A8R8G8B8
                             : picture.format == PictureFormat::X8R8G8B8 ? D3DFMT_X8R8G8B8
                                                                         : D3DFMT_UNKNOWN;
    if (format != D3DFMT_UNKNOWN) {
      entry.texture = TakeSpare(picture.width, picture.height, format);
      if (!entry.texture) {
        entry.texture = device_->CreateTexture(picture.width, picture.height, 1, 0, format, D3DPOOL_MANAGED);
      }
    } else {
      // A DDS photograph in a format of its own goes up whole, as any stored picture does.
      entry.texture = MakePictureTexture(*device_, std::move(picture), MipChain::Single);
      entry.decoded.reset();
      entry.ready = true;
      return 0;
    }
    if (!entry.texture) {
      std::fprintf(stderr, "picture: the device made no texture of %u x %u\n", picture.width, picture.height);
      Fail(key, entry, "the device made no texture");
      return 0;
    }
  }
  const std::size_t rowsLeft = level.height - entry.rowsDone;
  const std::size_t rows = std::clamp<std::size_t>(budget / std::max<std::size_t>(1, level.pitch), 1, rowsLeft);
  if (FAILED(entry.texture->WriteLevelRows(0, entry.rowsDone, static_cast<UINT>(rows),
                                           level.bytes.data() + level.pitch * entry.rowsDone))) {
    std::fprintf(stderr, "picture: %s %lld: the upload failed\n", ToUtf8(key.name).c_str(),
                 static_cast<long long>(key.number));
    Fail(key, entry, "the upload failed");
    return 0;
  }
  entry.rowsDone += static_cast<std::uint32_t>(rows);
  // `level` lives in the decoded picture, which the last band frees: count the bytes first.
  const std::size_t written = rows * level.pitch;
  if (entry.rowsDone >= level.height) {
    entry.decoded.reset();  // the pixels are on the device now
    entry.ready = true;
    hurry_ = false;  // whoever still waits for another picture says so again
    // The decoder's buffers and this picture are handed back as they are freed (they are mapped on
    // their own); what the decode left in the heap goes now, in a frame well away from a change.
    ReleaseFreedPictureMemory();
  }
  return written;
}

void PictureResidency::Upload(std::size_t budget) {
  Collect();
  for (const FileKey& key : order_) {
    if (budget == 0) break;
    const auto it = entries_.find(key);
    if (it == entries_.end()) continue;
    const std::size_t done = UploadSome(key, it->second, budget);
    budget -= std::min(budget, done);
    if (!it->second.ready) break;  // one picture at a time, in order
  }
}

bool PictureResidency::Ready(const FileKey& key) {
  if (failed_.count(key) != 0) return true;
  const auto it = entries_.find(key);
  return it != entries_.end() && it->second.ready;
}

void PictureResidency::Hurry() { hurry_ = true; }

void PictureResidency::Finish(const FileKey& key) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return;
  Entry& entry = it->second;
  Hurry();
  while (!entry.ready) {
    {
      std::unique_lock lock(mutex_);
      // A paused worker is not waited for: the picture is decoded here instead.
      const bool queued = std::any_of(queue_.begin(), queue_.end(), [&](const Job& job) { return job.key == key; });
      if (!entry.decoded && paused_ && queued) {
        const auto job = std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.key == key; });
        const Job mine = *job;
        queue_.erase(job);
        lock.unlock();
        Decoded decoded = Decode(mine, nullptr);
        entry.decoded = std::move(decoded.picture);
        entry.source = decoded.source;
      } else if (!entry.decoded) {
        changed_.wait(lock, [&] {
          const auto done = done_.find(key);
          return done != done_.end() && done->second.serial == entry.serial;
        });
      }
    }
    Collect();
    UploadSome(key, entry, SIZE_MAX);
  }
}

TexturePtr PictureResidency::TakeSpare(std::uint32_t width, std::uint32_t height, D3DFORMAT format) {
  TexturePtr spare = std::move(spare_);
  D3DSURFACE_DESC desc;
  // Someone still drawing with it (an object that took the picture for itself) keeps it as it is.
  if (!spare || spare.use_count() != 1 || FAILED(spare->GetLevelDesc(0, &desc))) return nullptr;
  if (desc.Width != width || desc.Height != height || desc.Format != format) return nullptr;
  return spare;
}

void PictureResidency::Release(const FileKey& key) {
  {
    std::lock_guard lock(mutex_);
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const Job& job) { return job.key == key; }),
                 queue_.end());
    done_.erase(key);
  }
  const auto it = entries_.find(key);
  if (it != entries_.end()) {
    // Only a whole picture's texture is kept: one made for a picture that failed half-way may be lost.
    if (it->second.ready && it->second.texture) spare_ = std::move(it->second.texture);
    entries_.erase(it);
  }
  order_.erase(std::remove(order_.begin(), order_.end(), key), order_.end());
}

TexturePtr PictureResidency::Texture(const FileKey& key) {
  const auto it = entries_.find(key);
  return it != entries_.end() && it->second.ready ? it->second.texture : nullptr;
}

void PictureResidency::Pause(bool paused) {
  {
    std::lock_guard lock(mutex_);
    paused_ = paused;
  }
  changed_.notify_all();
}
