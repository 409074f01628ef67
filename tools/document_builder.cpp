/*
 * Builds a document in memory by filling the document classes from a description and letting them
 * write themselves. BuildDocument makes a slide show and a resource store, copies the slides,
 * tracks, resource tables and pictures into them, then writes the header string, the show and the
 * store through one ArchiveWriter. The order of those three writes is the layout, and
 * DocumentToJson takes them back in the same order.
 */
#include "tools/document_builder.h"

#include <memory>

#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/class_registry.h"
#include "document/ds_doc_res_manager.h"
#include "slideshow/ds_slideshow_light.h"
#include "slideshow/register_show_classes.h"

std::vector<std::uint8_t> BuildDocument(const DocumentDescription& description) {
  RegisterShowClasses();
  DS_SlideShow_Light show;
  for (const SlideEntry& s : description.slides) {
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->fadeInTime.Set(s.fadeIn);
    slide->fadeOutTime.Set(s.fadeOut);
    slide->displayTime.Set(s.display);
    slide->slideTag.Set(s.tag);
    slide->slideName.Set(s.name);
    slide->layer = std::make_shared<DS_2D_Light>();
    slide->layer->pictureLink.Set(s.picturePath, s.pictureNumber);
    slide->layer->camera.motion.Set(s.motion);
    slide->layer->camera.zoom.Set(s.zoom);
    slide->layer->camera.speed.Set(s.speed);
    for (const std::vector<std::uint8_t>& bytes : s.objects) {
      // Each stored object gets a reader of its own, so bytes left over in one cannot shift the
      // next.
      ResourceBuffer buffer(bytes);
      ArchiveReader reader(buffer);
      slide->constructors.push_back(ReadConstructor(reader));
    }
    show.slides.push_back(std::move(slide));
  }
  for (const TrackEntry& t : description.tracks) {
    auto track = std::make_shared<DS_AudioFile>();
    track->title = t.title;
    track->file.name = t.fileName;
    track->file.data = t.bytes;
    show.audioFiles.push_back(std::move(track));
  }
  DS_DocResManager store(nullptr);  // no device: the store only writes
  store.ImageFiles() = description.moreResources.imageFiles;
  store.FrameDelays() = description.moreResources.frameDelays;
  store.OtherFiles() = description.moreResources.otherFiles;
  store.BrushMasks() = description.moreResources.brushMasks;
  for (const PictureEntry& p : description.pictures) {
    ResourceRecord record;
    record.path = p.path;
    record.data = p.bytes;
    // Runs after the tables are copied, since that assignment would replace the pictures. A key
    // already in the table gets one more record, and two pictures with the same path and number
    // share one list.
    store.ImageFiles()[FileKey{p.path, p.number}].push_back(std::move(record));
  }

  ArchiveWriter ar;
  ar.WriteString(description.header);
  show.Write(ar);
  store.Write(ar);
  return ar.TakeBytes();
}
