/*
 * Builds one-slide shows for timing, either through a document's bytes and the loader or directly
 * as objects in memory.
 */
#include "bench/layer_slide.h"

#include "bench/bench_support.h"
#include "document/archive_writer.h"
#include "document/ds_doc_res_manager.h"
#include "slideshow/ds_slideshow_light.h"

// The current resource manager is left pointing into the returned document's store, so keep that
// document alive while it is current; a second call switches to its own store.
LoadedDocument BenchSlide(std::vector<std::uint8_t> layer, std::vector<std::vector<std::uint8_t>> objects,
                          const StoredResources& masks) {
  DocumentDescription d;
  d.pictures = {{u"bench.bmp", 1, BenchPictureFile(2048, 1536)}};
  // Path and number must match the entry in `d.pictures`, by which the slide names its picture.
  SlideEntry slide{.fadeIn = 0, .fadeOut = 0, .display = 100000, .name = u"", .picturePath = u"bench.bmp",
                   .pictureNumber = 1, .motion = 0};
  slide.objects = std::move(objects);
  slide.layerBytes = std::move(layer);
  d.slides = {slide};
  d.moreResources.brushMasks = masks.brushMasks;
  LoadedDocument document = LoadDocument(BuildDocument(d));
  SetCurrentResourceManager(document.store.get());
  document.show->BuildSlides();
  document.show->SetPicturePosition(2);
  return document;
}

// Nothing is built here: the caller adds the slide to a show, then calls BuildSlides.
CountedPtr<DS_SlideContainer> PictureSlide(const FileKey& picture) {
  auto slide = std::make_shared<DS_SlideContainer>();
  slide->fadeInTime.Set(0);
  slide->displayTime.Set(100000);
  slide->fadeOutTime.Set(0);
  slide->layer = std::make_shared<DS_2D_Light>();
  slide->layer->pictureLink.Set(picture);
  slide->layer->camera.motion.Set(0);
  return slide;
}
