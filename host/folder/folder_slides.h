// A folder of photographs as a slide feed (slideshow/slide_feed.h): one slide per picture of the
// listing, made when its picture is next, its picture read from disk only then (the resource store's
// photographs kept on disk: decoded at screen size on the worker thread, uploaded in bands). At most the
// current and next slides, and the one going, are held; the listing holds the paths.
//
// A file that turns out not to be a picture, cannot be read or does not decode (gone, changed, cut
// short) is left out of the listing with one line on stderr, unless `quiet`; a file whose first bytes
// are no picture goes without a word unless its name says it is a photograph (NamedAsPhotograph).
//
// One feed per render unit; the listing is shared between them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "slideshow/slide_feed.h"
#include "tools/photo_show_options.h"
#include "tools/picture_listing.h"

class DS_DocResManager;

class FolderSlides final : public SlideFeed {
 public:
  FolderSlides(std::shared_ptr<PictureListing> listing, std::filesystem::path root, PhotoShowOptions options,
               DS_DocResManager& store, bool quiet);
  ~FolderSlides() override;

  CountedPtr<DS_SlideContainer> First() override;
  CountedPtr<DS_SlideContainer> After(const DS_SlideContainer& slide) override;
  void Drop(const DS_SlideContainer& slide) override;
  void Retire(const DS_SlideContainer& slide) override;
  std::size_t Count() override;
  std::string Empty() override;

 private:
  // The slide of a listed picture: the live one when there is one, otherwise made and built.
  CountedPtr<DS_SlideContainer> SlideFor(const ListedPicture& picture);

  struct Live {
    CountedPtr<DS_SlideContainer> slide;
    ListedPicture picture;
  };

  std::shared_ptr<PictureListing> listing_;
  std::filesystem::path root_;
  PhotoShowOptions options_;
  DS_DocResManager* store_;
  bool quiet_;
  bool dropped_ = false;                           // some file was left out (for Empty)
  std::map<const DS_SlideContainer*, Live> live_;  // slides handed out and not retired
  const DS_SlideContainer* answeredFor_ = nullptr;  // After's last question…
  CountedPtr<DS_SlideContainer> answer_;           // …and its answer
};
