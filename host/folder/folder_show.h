// What the player makes of --pictures DIR: the folder tree listed on a thread of its own while the
// first picture found already plays, each render unit's show fed from the listing (folder_slides.h),
// and the tracks of --music DIR read one at a time as they come up.
//
// Call order: StartFolderShow (before any window: a folder without pictures ends the run there), then
// MakeFolderShow for the application, which calls it for each render unit.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "host/unit_scenes.h"
#include "tools/photo_show_options.h"
#include "tools/picture_listing.h"

struct FolderShow {
  std::filesystem::path root;
  PhotoShowOptions options;
  bool quiet = false;  // skipped files go without a line (a daemon's run without --verbose)
  std::shared_ptr<PictureListing> listing;  // made by StartFolderShow
};

// Starts listing the folder and waits for the first file whose first bytes are a picture's (files
// before it that are not are left out, with a line for those named as pictures). Returns what is wrong
// when there is none: "DIR: not a folder", "DIR: no pictures".
std::string StartFolderShow(FolderShow& show);

// The application's show for every render unit, with the folder's music when there is one.
MadeShow MakeFolderShow(const FolderShow& show);

// Whether a file's first bytes are a picture's (it may still fail to decode).
bool StartsLikePicture(const std::filesystem::path& file);
