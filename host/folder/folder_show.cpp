/*
 * Prepares a folder of pictures, and optionally one of music, for playing. StartFolderShow makes
 * the listing and discards leading files until one begins like a picture; MakeFolderShow then
 * packs the listing into callbacks that build a document and start a track. The listing and the
 * music position are shared by the copies of those callbacks, while each built document has its
 * own store and slide feed.
 */
#include "host/folder/folder_show.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "host/folder/folder_slides.h"
#include "platform/audio/audio_player.h"
#include "platform/image/picture_sniff.h"
#include "slideshow/ds_slideshow_light.h"
#include "tools/picture_tree.h"

namespace fs = std::filesystem;

namespace {

// A music track larger than this is not one: it would be held whole while it plays.
constexpr std::uintmax_t kLargestTrack = std::uintmax_t{256} << 20;

// The music folder's tracks, by path, read one at a time when their turn comes; a track that cannot be
// read or played is passed over, and a round where none plays ends the music.
class FolderMusic {
 public:
  explicit FolderMusic(const fs::path& folder) : tracks_(ListMusicTracks(folder)) {}

  void StartNext(AudioPlayer& player, int millibels) {
    player.SetVolume(millibels);
    // One round at most, so a folder of unplayable tracks cannot loop for ever. With no tracks the
    // body never runs, which also keeps the remainder below from dividing by zero.
    for (std::size_t tried = 0; tried < tracks_.size(); ++tried) {
      const fs::path& track = tracks_[next_];
      // Moves on before the track is tried, so a bad one is not met first next time. With three
      // tracks, index 2 is followed by 0.
      next_ = (next_ + 1) % tracks_.size();
      std::error_code ec;
      const std::uintmax_t size = fs::file_size(track, ec);
      if (ec || size == 0 || size > kLargestTrack) continue;
      auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size));
      std::ifstream in(track, std::ios::binary);
      if (!in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()))) continue;
      // The shared pointer goes along with the bytes as their owner, because this function's own
      // reference ends on return.
      if (player.Play(*bytes, bytes)) return;
    }
  }

 private:
  std::vector<fs::path> tracks_;
  std::size_t next_ = 0;
};

}  // namespace

bool StartsLikePicture(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::vector<std::uint8_t> head(kPictureSniffBytes);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer makes the read fail but still counts what arrived; a 10-byte
  // file is judged by those 10 bytes.
  head.resize(static_cast<std::size_t>(in.gcount()));
  return SniffPicture(head) != PictureFile::None;
}

std::string StartFolderShow(FolderShow& show) {
  show.listing = std::make_shared<PictureListing>(show.root, show.options.order, std::random_device{}());
  while (show.listing->WaitForAny()) {
    const std::optional<ListedPicture> first = show.listing->First();
    // The listing may have lost its picture since the wait, so it is asked again.
    if (!first) continue;
    // An empty string means success; the accepted picture stays in the listing as the first to
    // play.
    if (StartsLikePicture(first->path)) return "";
    if (!show.quiet && NamedAsPhotograph(first->path)) {
      std::fprintf(stderr, "tessaloom: skipping %s: not a picture\n", first->path.string().c_str());
    }
    show.listing->Remove(first->id);
  }
  if (!show.listing->RootIsFolder()) return show.root.string() + ": not a folder";
  return show.root.string() + ": no pictures";
}

MadeShow MakeFolderShow(const FolderShow& show) {
  MadeShow made;
  made.picturePosition = static_cast<int>(show.options.position);
  // The lambda copies show, listing pointer included, so StartFolderShow must have filled it in
  // before this.
  made.make = [show] {
    LoadedDocument document;
    document.store = std::make_unique<DS_DocResManager>(CurrentDevice());
    SetCurrentResourceManager(document.store.get());
    document.show = std::make_unique<DS_SlideShow_Light>();
    // The feed refers to the store itself, not to the document's pointer, so it stays valid when
    // the document is moved.
    document.show->feed = std::make_shared<FolderSlides>(show.listing, show.root, show.options, *document.store, show.quiet);
    return document;
  };
  if (show.options.music) {
    auto music = std::make_shared<FolderMusic>(*show.options.music);
    made.startTrack = [music](AudioPlayer& player, int millibels) { music->StartNext(player, millibels); };
  }
  return made;
}
