/*
 * Builds scene descriptions as JSON out of picture files. PictureFolderScene lists a tree, drops
 * what FileProblem objects to, makes a PictureSlide of each remaining file and adds the music
 * last. PicturesMatching expands a name pattern into paths but does not look into the files.
 * Failures that leave nothing to show are thrown as SceneError.
 */
#include "tools/picture_folder.h"

#include <glob.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "platform/image/picture_sniff.h"
#include "tools/picture_listing.h"
#include "tools/scene_builder.h"

namespace fs = std::filesystem;

namespace {

// Why the file is no picture the player can show; empty when it is one.
std::string FileProblem(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read it";
  std::vector<std::uint8_t> bytes(kPictureSniffBytes);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (SniffPicture(bytes) == PictureFile::None) return "not a picture";  // a video is not read whole
  // Reading goes on where the sniffed head ended, so `bytes` becomes the whole file; a file
  // shorter than the head adds nothing here.
  bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return PictureProblem(bytes);
}

// The music folder's tracks by path.
nlohmann::ordered_json MusicTracks(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw SceneError(folder.string() + ": not a folder of music tracks");
  nlohmann::ordered_json audio = nlohmann::ordered_json::array();
  // Track paths are made absolute, as the music folder need not lie under the pictures' folder, to
  // which the slides' paths are relative.
  for (const fs::path& track : ListMusicTracks(folder)) audio.push_back({{"source", fs::absolute(track).string()}});
  return audio;
}

}  // namespace

nlohmann::ordered_json PictureSlide(const std::string& picture, const PhotoShowOptions& options) {
  return {{"name", fs::path(picture).filename().string()},
          {"fadeIn", options.fade},
          {"fadeOut", options.fade},
          {"displayTime", options.duration},
          {"layer",
           {{"picture", picture},
            {"camera", {{"motion", options.motion ? 1 : 0}, {"zoom", options.zoom}, {"speed", 50}}}}}};
}

std::vector<std::string> PicturesMatching(const std::string& pattern, const fs::path& baseDir, const std::string& key) {
  const bool absolute = fs::path(pattern).is_absolute();
  const std::string full = absolute ? pattern : (baseDir / pattern).string();
  glob_t found{};
  const int result = ::glob(full.c_str(), 0, nullptr, &found);  // sorted by name
  std::vector<std::string> files;
  if (result == 0) {
    // Joining an empty name adds the closing slash to the count: with baseDir "/a/b" the prefix is
    // 5, and "/a/b/x.jpg" becomes "x.jpg". Matches of an absolute pattern stay absolute.
    const std::size_t prefix = absolute ? 0 : (baseDir / "").string().size();
    for (std::size_t i = 0; i < found.gl_pathc; ++i) {
      const std::string path = found.gl_pathv[i];
      std::error_code ec;
      if (fs::is_regular_file(path, ec)) files.push_back(path.substr(prefix));
    }
  }
  ::globfree(&found);
  // Covers a failed glob as well as matches that were all folders, since both leave the list
  // empty.
  if (files.empty()) throw SceneError(key + ": no file matches " + pattern);
  return files;
}

nlohmann::ordered_json PictureFolderScene(const fs::path& dir, const PhotoShowOptions& options) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) throw SceneError(dir.string() + ": not a folder");
  nlohmann::ordered_json slides = nlohmann::ordered_json::array();
  bool skipped = false;
  for (const ListedPicture& file : ListPictures(dir, options.order, std::random_device{}())) {
    if (const std::string why = FileProblem(file.path); !why.empty()) {
      // Set even for files passed over silently, so the error below can tell a folder without
      // usable pictures from one where nothing was listed.
      skipped = true;
      if (NamedAsPhotograph(file.path)) std::fprintf(stderr, "tessaloom-doc: skipping %s: %s\n", file.path.c_str(), why.c_str());
      continue;
    }
    slides.push_back(PictureSlide(file.path.lexically_relative(dir).string(), options));
  }
  if (slides.empty()) throw SceneError(dir.string() + (skipped ? ": no readable picture" : ": no pictures"));
  nlohmann::ordered_json scene = {{"slides", slides}};
  // Comes after the check for slides, so a wrong music folder is reported only once there is a
  // picture to show.
  if (options.music) scene["audio"] = MusicTracks(*options.music);
  return scene;
}
