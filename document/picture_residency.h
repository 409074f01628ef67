// The photographs of a document on the device: only those of the slides about to be shown, decoded no
// larger than the screen needs, on a worker thread, and uploaded a band of rows at a time so that no
// frame waits for a whole picture.
//
// How the resource store uses it (DS_DocResManager's photograph operations; the slide show drives them):
//   Want(key, bytes, size)   decode in the background at that size (nothing when already here or asked)
//   WantFile(key, path, fit) the same for a picture the worker reads from a file when its turn comes,
//                            at the size `fit` gives for the picture's own (a folder's photographs)
//   Upload(budget)           every frame: up to `budget` bytes of decoded rows go to the device
//   Ready(key)               the texture is complete (or the picture failed)
//   Hurry()                  the show waits: decode without resting until the next picture is up
//   Finish(key)              waits for the decode and uploads the rest at once (the first slide)
//   Release(key)             the texture (kept as the spare, below) and whatever is pending for it go
// A picture that does not decode gives no texture and one line on stderr (a file's: no line, its reason
// is Error(key), for the caller to tell); it is not decoded again.
//
// Threads: one worker per residency, at a lower priority than the host's and resting between short
// spells of decoding (DecodePace) so that the frames come first; everything else on the host's thread.
// The bytes given to Want must stay valid while the residency lives.
#pragma once

#include <atomic>
#include <condition_variable>
#include <utility>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "document/file_key.h"
#include "platform/gfx/device.h"
#include "platform/image/picture.h"

class PictureResidency {
 public:
  explicit PictureResidency(Device* device);
  ~PictureResidency();
  PictureResidency(const PictureResidency&) = delete;
  PictureResidency& operator=(const PictureResidency&) = delete;

  void Want(const FileKey& key, std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height);
  // The size to decode a picture of the given upright size to; called on the worker thread.
  using DecodeFit = std::function<PictureExtent(PictureExtent)>;
  // Reads the file on the worker thread (a file that is gone, unreadable or no picture fails).
  void WantFile(const FileKey& key, std::filesystem::path file, DecodeFit fit);
  // Uploads up to `budget` bytes of rows of the pictures decoded so far, in the order they were wanted.
  void Upload(std::size_t budget);
  bool Ready(const FileKey& key);
  // Someone waits for a picture that is not ready: the decodes stop resting (see DecodePace) until the
  // next picture is up.
  void Hurry();
  // Blocks until the picture is decoded, then uploads what is left of it.
  void Finish(const FileKey& key);
  void Release(const FileKey& key);
  // The picture's texture once Ready; null before, and for a picture that failed.
  TexturePtr Texture(const FileKey& key);
  bool Failed(const FileKey& key) const { return failed_.count(key) != 0; }
  // Why a picture failed; empty when it did not.
  std::string Error(const FileKey& key) const;
  // The upright size of the picture a file held, once Ready; 0 × 0 for one given as bytes.
  PictureExtent SourceSize(const FileKey& key) const;

  // Holds the worker before its next picture while true: for tests that need a picture not ready yet.
  void Pause(bool paused);

 private:
  struct Job {
    FileKey key;
    std::uint64_t serial = 0;  // which Want this is, so that a released and wanted-again picture is told apart
    std::span<const std::uint8_t> bytes;
    std::uint32_t width = 0, height = 0;
    std::filesystem::path file;  // read by the worker instead of `bytes` when not empty
    DecodeFit fit;               // the size for a file's picture
  };
  struct Decoded {  // the worker's result
    std::uint64_t serial = 0;
    Picture picture;
    PictureExtent source;  // a file's picture, before decoding to its fitted size
  };
  struct Entry {  // the host thread's
    std::uint64_t serial = 0;
    std::optional<Picture> decoded;  // taken from done_
    PictureExtent source;            // from done_, for a file's picture
    bool file = false;               // wanted through WantFile
    TexturePtr texture;
    std::uint32_t rowsDone = 0;
    bool ready = false;
  };

  void Work();
  // The worker's decode of one job.
  static Decoded Decode(const Job& job, DecodePace* pace);
  void Fail(const FileKey& key, Entry& entry, std::string why);
  // Moves the worker's finished pictures over to their entries.
  void Collect();
  // Uploads up to `budget` bytes of the entry's rows (making its texture first); returns the bytes.
  std::size_t UploadSome(const FileKey& key, Entry& entry, std::size_t budget);
  // The spare texture when it has that size and format and nobody else holds it; null otherwise, and
  // the spare is let go of either way.
  TexturePtr TakeSpare(std::uint32_t width, std::uint32_t height, D3DFORMAT format);

  Device* device_;
  std::uint64_t serial_ = 0;
  std::map<FileKey, Entry> entries_;
  std::map<FileKey, std::string> failed_;  // decoded once, warned once; why
  std::deque<FileKey> order_;  // the order pictures were wanted, for the uploads
  // The texture of the picture released last, for the next picture of the same size: an album's
  // photographs mostly share one size, and a new texture of that size costs the device tens of
  // milliseconds of fresh memory (every page touched) in the frame that makes it, where writing rows into
  // one already made costs a copy. At most one, so that the device never holds more than the pictures
  // in play and this one.
  TexturePtr spare_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;                               // guarded by mutex_
  std::map<FileKey, Decoded> done_;                      // guarded by mutex_
  bool paused_ = false, stopping_ = false;              // guarded by mutex_
  // Set when the show asks for a picture that is not ready: the worker's decodes stop resting (their
  // pace) until a picture is up.
  std::atomic<bool> hurry_{false};
  std::jthread worker_;                                 // last, so that it stops before the rest goes
};
