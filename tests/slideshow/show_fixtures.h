// What the slide show's tests share: slides made in code, documents written with the project's writer
// and read back the way the loader reads them, and a picture resolver that hands layers a picture of the
// test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "layers/picture_source.h"
#include "slideshow/ds_slideshow_light.h"
#include "slideshow/register_show_classes.h"

// A slide with a plain layer and the three times, in seconds.
inline CountedPtr<DS_SlideContainer> MakeSlide(unsigned fadeIn, unsigned display, unsigned fadeOut) {
  auto slide = std::make_shared<DS_SlideContainer>();
  slide->fadeInTime.Set(fadeIn);
  slide->displayTime.Set(display);
  slide->fadeOutTime.Set(fadeOut);
  slide->layer = std::make_shared<DS_2D_Light>();
  return slide;
}

inline std::vector<std::uint8_t> Store(const DS_IOF_Item& item) {
  ArchiveWriter writer;
  item.Write(writer);
  return writer.TakeBytes();
}

// Reads a slide show as the document loader does: its object header (ignored), then its fields.
inline std::unique_ptr<DS_SlideShow_Light> ReadShow(std::span<const std::uint8_t> bytes) {
  ResourceBuffer buffer(bytes);
  ArchiveReader ar(buffer);
  const ObjectHeader header = ReadObjectHeader(ar);
  auto show = std::make_unique<DS_SlideShow_Light>();
  show->Read(ar, header.version);
  return show;
}

// Hands every layer the same picture while it lives; the resource manager resolves again afterwards.
class PictureResolverScope {
 public:
  explicit PictureResolverScope(PictureRecord picture) {
    SetPictureResolver([picture](const PictureLink&) { return picture; });
  }
  ~PictureResolverScope() { SetPictureResolver({}); }
  PictureResolverScope(const PictureResolverScope&) = delete;
  PictureResolverScope& operator=(const PictureResolverScope&) = delete;
};
