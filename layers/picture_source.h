// How an image layer gets its picture: the first frame of the picture its link names, resolved through
// the current resource manager when the layer makes its device objects (never while the document is
// being read, since the resource store follows the slides in the document).
#pragma once

#include <cstdint>
#include <functional>

#include "document/archive.h"
#include "platform/gfx/device.h"

// The picture as the layer draws it.
struct PictureRecord {
  TexturePtr texture;  // null when the link resolves to nothing
  UINT width = 0;      // pixels of the source image
  UINT height = 0;
};

// A picture link as the document stores it: a name and a number, no header.
struct PictureLink {
  ds_string name;           // library file name or picture path
  std::int64_t number = 0;  // library resource id or the authoring tool's version stamp

  void Read(DS_IOF_Virtual& ar);
  void Write(DS_IOF_Virtual& ar) const;
};

PictureRecord ResolvePicture(const PictureLink& link);

// Replaces how links are resolved, for tests that hand the layer a texture of their own; an empty
// function restores the resource manager's resolution.
using PictureResolver = std::function<PictureRecord(const PictureLink&)>;
void SetPictureResolver(PictureResolver resolver);
