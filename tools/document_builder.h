// Writing whole documents from a short description, through the store routines of the document classes:
// the build's built-in document, test documents and benchmark documents are made this way, so they are
// laid out exactly as the player reads them.
//
// A description names slides (each with its plain image layer showing one stored picture), music
// tracks and the pictures the store carries. Pictures are stored under a file key (a path and a
// version number, as the authoring tool keys files) and slides link to them by that key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/ds_string.h"
#include "document/stored_resources.h"

struct PictureEntry {
  ds_string path;                   // the picture's key: path and number
  std::int64_t number = 0;
  std::vector<std::uint8_t> bytes;  // a picture file in any format the player reads (JPEG, PNG, WebP, HEIC...)
};

struct SlideEntry {
  unsigned fadeIn = 0;   // seconds
  unsigned fadeOut = 0;  // seconds
  unsigned display = 10; // seconds
  int tag = 0;
  ds_string name;
  ds_string picturePath;  // the key of the picture the layer shows
  std::int64_t pictureNumber = 0;
  int motion = 0;         // camera: 0 still, 1 wandering
  unsigned zoom = 120;    // camera: percent
  unsigned speed = 50;    // camera: 50 is real time
  // The slide's objects, each a stored constructor (class header and fields) in drawing order.
  std::vector<std::vector<std::uint8_t>> objects{};
  // A stored layer of another class than the plain one; when given, it replaces the picture and camera
  // fields above.
  std::vector<std::uint8_t> layerBytes{};
};

struct TrackEntry {
  ds_string title;
  ds_string fileName;
  std::vector<std::uint8_t> bytes;
};

struct DocumentDescription {
  ds_string header = u"ZEL v 4.0.0";
  std::vector<SlideEntry> slides;
  std::vector<TrackEntry> tracks;
  std::vector<PictureEntry> pictures;
  StoredResources moreResources;  // tables stored as they are, beside the pictures above
};

// The document's bytes: header, slide show, resource store (version 3). Objects are read through the
// constructor registry and written back by their store routines; MediaLoadError when one does not read.
std::vector<std::uint8_t> BuildDocument(const DocumentDescription& description);
