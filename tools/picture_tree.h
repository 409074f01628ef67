// A folder tree of photographs, listed without opening them: the files that may be pictures, in name
// order, folder by folder, each subfolder taking its place among the files by its name.
//
// Followed: symbolic links to files and to folders, each real folder once (a link back up the tree, or
// two links to the same folder, give its files once and end there). Left out: hidden files and folders
// (a name starting with '.'), folders that cannot be read, and files whose ending says they are not
// pictures (sidecars such as .xmp, .json and .aae, videos, text and documents of other kinds). Whether
// the rest are pictures is for their first bytes to say, when they are read.
//
// Does not: read a file, sort anything but one folder's names, or hold more than the folders on the way
// down from the root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct TreeFile {
  std::filesystem::path path;  // the root joined with the names down to the file
  std::int64_t modified = 0;   // seconds since 1970 of the file's last change
};

// True when a file of this name is worth reading to see whether it is a picture: not hidden and not of
// an ending that is never a picture.
bool MayBePictureName(const std::filesystem::path& name);

// A file name's ending from its last '.', in lower case (ASCII): ".jpg".
std::string LowerEnding(const std::filesystem::path& name);

// The music tracks (MP3, OGG, Opus, WAV, FLAC, WMA, MIDI, M4A by their endings) in the tree under
// `folder`, hidden files and folders left out, by path.
std::vector<std::filesystem::path> ListMusicTracks(const std::filesystem::path& folder);

// Whether a file's name says it is a photograph (.jpg, .png, .webp, .heic and the like): a file so
// named that turns out to be no picture is worth a line, where README or a document built into the
// folder (.dds, which could be a picture too) is not.
bool NamedAsPhotograph(const std::filesystem::path& name);

// Calls `found` for every file of the tree under `root` that may be a picture, in the order above, until
// it returns false. Returns false when `root` is no folder that can be read.
bool ListPictureTree(const std::filesystem::path& root, const std::function<bool(const TreeFile&)>& found);
