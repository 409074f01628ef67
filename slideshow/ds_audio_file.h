// One background-music track of a slide show: a title and the file's bytes, as the document stores
// them. The host plays the bytes from memory (platform/audio); the stored file name is shown by the
// inspector and never used as a path.
#pragma once

#include <cstdint>

#include "document/archive.h"
#include "document/ds_iof_item.h"

class DS_AudioFile : public DS_IOF_Item {
 public:
  // Fields after the object header, which the slide show's reader has already taken. The version is
  // not examined: version 1 is the only layout.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  // Header "DS_AudioFile" version 1, then the fields Read takes.
  void Write(DS_IOF_Virtual& ar) const override;

  ds_string title;  // shown nowhere by the player
  FileBlob file;    // the track's file name and its bytes (MP3, OGG, WAV, FLAC …)
};
