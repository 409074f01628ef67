// A slide: one image layer and the objects drawn over it, with the three times that drive the slide
// show's timeline.
//
// The document stores the objects as constructors. Build (once, right after loading) lays the layer out
// at 1 × 1, turns every constructor into its runtime object and discards the constructors. While the
// slide is current, Update advances the layer and then every object, and Render draws the layer with the
// objects over it, giving each object that asks for one a copy of everything drawn before it.
//
// While it builds, updates or draws, the slide publishes its layer's picture frame (CurrentPictureFrame),
// so that objects place themselves on this slide's picture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/counted_ptr.h"
#include "document/ds_iof_item.h"
#include "layers/ds_2d_light.h"
#include "params/media_param.h"
#include "scene/ds_abobj.h"

class DS_SlideContainer : public DS_IOF_Item {
 public:
  DS_SlideContainer() = default;
  ~DS_SlideContainer() override;

  // The fields after the object header (the version is not used). Ends the load with MediaLoadError
  // when the layer or a constructor cannot be read.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  // Header "DS_SlideContainer" version 1, then the fields Read takes. The constructors written are the
  // ones still waiting for Build, or after Build the clones the runtime objects hold.
  void Write(DS_IOF_Virtual& ar) const override;
  // The layer's and the objects' default-pool device objects go before a device reset.
  virtual void ReleaseVolatileResources();

  // Makes the layer's device objects (1 × 1 until the slide becomes current) and the runtime objects.
  // Throws MediaLoadError for a slide without a layer or with a constructor that makes no object.
  void Build();
  // The layer, then every object in document order.
  void Update(float time);
  // Every object brings its pixel positions in line with the layer's picture frame again (after the
  // slide became current or the device was reset).
  void Reposition();
  // The layer and the objects; the first object in document order ends up on top.
  void Render();
  void SetPicturePosition(int mode);

  // Seconds (unsigned, 0 allowed): fade in from black, show, fade out to black.
  MediaParamT<unsigned int> fadeInTime{1};
  MediaParamT<unsigned int> fadeOutTime{1};
  MediaParamT<unsigned int> displayTime{10};
  MediaParamT<int> slideTag{0};        // stored and written back; not used for playing
  MediaParamTB<ds_string> slideName;   // "Slide 1" and the like; not used for playing
  CountedPtr<DS_2D_Light> layer;
  std::vector<CountedPtr<DS_ABObj>> objects;                        // after Build, document order
  std::vector<std::unique_ptr<DS_ABObj_Constructor>> constructors;  // until Build, document order
};
