// The two roots of every object a slide shows over its picture (brush effects, particle systems, 3D
// objects).
//
// The document stores an object as a constructor (DS_ABObj_Constructor): its editable description. When
// the slide is built, each constructor makes one runtime object (DS_ABObj) that owns a private clone of
// it, and the slide discards the constructors. Every frame the slide calls the runtime object's
// Update(time) and, while drawing, its Render(layer).
//
// It lives in scene/, below layers/, brushes/, particles/ and objects3d/, which all derive from or draw
// these roots, so that each of them includes it downwards.
//
// Does not: define any concrete object; those register their constructors in ConstructorRegistry().
#pragma once

#include <cstdint>
#include <memory>

#include "document/ds_iof_item.h"

class DS_2D_Light;
class DS_ABObj;

class DS_ABObj_Constructor : public DS_IOF_Item {
 public:
  DS_ABObj_Constructor() = default;

  // Slots in order: destructor, Write (DS_IOF_Item), then these.

  // A new runtime object that owns a clone of this constructor; the caller owns the object.
  virtual std::unique_ptr<DS_ABObj> CreateObject() = 0;
  // Brush effects reset their brush here; nothing else does anything.
  virtual void ResetBrush() {}
  // Two hooks of the authoring tool, which the player never calls.
  virtual void EditHook1(std::intptr_t) {}
  virtual void EditHook2(std::intptr_t) {}
  // A third hook and the authoring tool's query; both answer 0 in every class we have.
  virtual int EditHook3(std::intptr_t) { return 0; }
  virtual int ObjectQuery(DS_ABObj*) { return 0; }

  ds_string name;  // the author's name for the object; stored and copied, never used when playing

 protected:
  // Clones copy the name.
  DS_ABObj_Constructor(const DS_ABObj_Constructor& other) : DS_IOF_Item(), name(other.name) {}

  // The base section every constructor stores after its own fields: header "DS_ABObj_Constructor"
  // (its version is not used), then the name.
  void ReadConstructorSection(DS_IOF_Virtual& ar);
  void WriteConstructorSection(DS_IOF_Virtual& ar) const;
};

class DS_ABObj {
 public:
  // Takes ownership of the clone the object reads its parameters from (may be null for objects that
  // keep their settings elsewhere).
  explicit DS_ABObj(std::unique_ptr<DS_ABObj_Constructor> clone = nullptr) : constructor(std::move(clone)) {}
  DS_ABObj(const DS_ABObj&) = delete;
  DS_ABObj& operator=(const DS_ABObj&) = delete;

  // Slots in order. The slide calls the destructor, Render, Update and NeedsBackground; the rest serve
  // the authoring tool.
  virtual ~DS_ABObj() = default;
  // Draws the object over `layer`, through the layer's drawing services.
  virtual void Render(DS_2D_Light& layer) = 0;
  // The authoring tool's outline; nothing to draw when playing.
  virtual void DrawOutline(DS_2D_Light&, int) {}
  // Advances the object to slide time `time`, in seconds. Draws nothing.
  virtual void Update(float time) = 0;
  // Brings pixel positions back in line with the stored fractions after the picture frame changed.
  virtual void Reposition() = 0;
  // Non-zero when the object must receive a fresh copy of everything drawn before it (the layer's
  // GetBackground() during its Render). Callers count a non-zero answer as one object, whatever the value.
  virtual int NeedsBackground() { return 0; }
  virtual bool HitTest(float, float) { return false; }
  // Asks the clone (the authoring tool's query); 0 in every class we have.
  virtual int ObjectQuery() { return constructor ? constructor->ObjectQuery(this) : 0; }
  // Drops the object's own default-pool device objects before a device reset; the object makes them
  // again when it next needs them. Most objects hold none.
  virtual void ReleaseDeviceObjects() {}

  std::int32_t reserved = 0;                          // stored by nothing, read by nothing
  std::unique_ptr<DS_ABObj_Constructor> constructor;  // NOTE: owned; the clone this object was made from
};
