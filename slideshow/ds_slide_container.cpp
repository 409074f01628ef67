/*
 * Carries a slide from stored constructors to live objects, then drives its layer and objects each
 * frame. Read fills the constructors, Build trades them for objects, and Update, Reposition and
 * Render work on those objects inside the layer's picture frame.
 */
#include "slideshow/ds_slide_container.h"

#include "document/class_registry.h"
#include "document/load_error.h"

DS_SlideContainer::~DS_SlideContainer() = default;

void DS_SlideContainer::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  fadeInTime.Read(ar);
  fadeOutTime.Read(ar);
  displayTime.Read(ar);
  slideTag.Read(ar);
  slideName.Read(ar);
  layer = ReadLayer(ar);
  if (!layer) throw MediaLoadError("a slide has no image layer");
  std::uint32_t count = 0;
  ar.ReadDword(count);
  // No reserve: a damaged count runs out of bytes long before it could allocate much.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<DS_ABObj_Constructor> constructor = ReadConstructor(ar);
    if (!constructor) throw MediaLoadError("a slide object could not be read");
    constructors.push_back(std::move(constructor));
  }
}

void DS_SlideContainer::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_SlideContainer", 1);
  fadeInTime.Write(ar);
  fadeOutTime.Write(ar);
  displayTime.Write(ar);
  slideTag.Write(ar);
  slideName.Write(ar);
  if (layer) {
    layer->Write(ar);
  } else {
    // Read takes a layer at this position, so a slide without one stores a default layer to keep
    // the object count where Read looks for it.
    DS_2D_Light().Write(ar);
  }
  // Gathered first because the count precedes the objects in the stream, and objects that hold no
  // constructor must not be counted.
  std::vector<const DS_ABObj_Constructor*> stored;
  for (const auto& constructor : constructors) stored.push_back(constructor.get());
  for (const auto& object : objects) {
    if (object && object->constructor) stored.push_back(object->constructor.get());
  }
  ar.WriteDword(static_cast<std::uint32_t>(stored.size()));
  for (const DS_ABObj_Constructor* constructor : stored) {
    if (constructor != nullptr) constructor->Write(ar);
  }
}

void DS_SlideContainer::ReleaseVolatileResources() {
  if (layer) layer->ReleaseVolatileResources();
  for (const auto& object : objects) {
    if (object) object->ReleaseDeviceObjects();
  }
}

void DS_SlideContainer::Build() {
  if (!layer) throw MediaLoadError("a slide has no image layer");
  layer->InitResources();
  layer->Resize(1, 1);
  // Must outlive the loop, because objects may place themselves on this frame while they are
  // created.
  const PictureFrameScope scope(layer->Frame());
  for (auto& constructor : constructors) {
    if (!constructor) throw MediaLoadError("a slide object could not be read");
    std::unique_ptr<DS_ABObj> object = constructor->CreateObject();
    if (!object) throw MediaLoadError("a slide object could not be made");
    objects.push_back(CountedPtr<DS_ABObj>(std::move(object)));
  }
  // Write lists both the constructors and the objects' clones, so keeping these would store every
  // object twice.
  constructors.clear();
}

void DS_SlideContainer::Update(float time) {
  if (!layer) return;
  const PictureFrameScope scope(layer->Frame());
  layer->Update(time);
  for (const auto& object : objects) {
    if (object) object->Update(time);
  }
}

void DS_SlideContainer::Reposition() {
  if (!layer) return;
  const PictureFrameScope scope(layer->Frame());
  for (const auto& object : objects) {
    if (object) object->Reposition();
  }
}

void DS_SlideContainer::Render() {
  if (!layer) return;
  const PictureFrameScope scope(layer->Frame());
  // Objects, not their answers, are counted: an object that answers 2 still takes one copy.
  int n = 0;
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    if (*it && (*it)->NeedsBackground() != 0) ++n;
  }
  // The layer's own need counts as one more copy: two objects that ask plus a layer that asks give
  // 3.
  if (layer->NeedsBackground()) ++n;
  // Has to come before the layer draws, and is skipped when nobody reads a copy.
  if (n > 0) layer->BeginBackgroundCopy();
  layer->SetObjectsThisFrame(std::any_of(objects.begin(), objects.end(), [](const auto& o) { return o != nullptr; }));
  layer->Render();
  // Receives the same count that decided whether the background copy was begun.
  layer->DrawObjects(objects, n);
}

void DS_SlideContainer::SetPicturePosition(int mode) {
  if (layer) layer->SetPicturePosition(mode);
}
