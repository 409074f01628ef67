// The constructor base of every slide object that occupies a rectangle of the picture (particle
// systems, 3D objects): the view rectangle, the speed and the effect clock.
//
// The rectangle is kept twice: as four integer edges in picture pixels (the parameters an editor moves)
// and as four fractions of the picture frame (what placement uses). Edge bindings keep the fractions in
// step with edges set through their parameters; SyncRectangle() goes the other way, after the picture
// frame changed. The picture frame is the one the slide publishes (CurrentPictureFrame()); one that is
// not there yet (zero) counts as 1 × 1 pixels, so nothing divides by zero.
//
// The effect clock: Advance(slide time) once per frame adds |Δt| (at most 0.2 s) × speed × 0.02 to
// `elapsed`; `step` is that increment. Speed 50 runs in step with the slide, 0 stands still.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "layers/ds_mesh.h"
#include "params/geometric_params.h"
#include "params/media_control.h"
#include "params/media_param.h"
#include "scene/ds_abobj.h"

class DS_ViewObjCtrl : public DS_ABObj_Constructor {
 public:
  DS_ViewObjCtrl();
  ~DS_ViewObjCtrl() override;

  // [SECTION] Operations appended to the constructor's
  // The view rectangle in picture pixels as a strip (L,B), (L,T), (R,B), (R,T) at z = 1 with texture
  // coordinates (0,1), (0,0), (1,1), (1,0).
  virtual std::array<DX_V::PT, 4> GetQuad() const;
  virtual bool HitTest(float, float) { return false; }

  // [SECTION] Not virtual
  // One step of the effect clock to slide time `time` (seconds).
  void Advance(float time);
  // The edges in picture pixels: fraction × picture width or height.
  float PixelLeft() const;
  float PixelRight() const;
  float PixelTop() const;
  float PixelBottom() const;
  // Edges from the fractions (truncated to whole pixels); an edge that changes tells its listeners.
  void SyncRectangle();

  MediaRectangle rectangle;
  MediaParamT<unsigned int> speed{50};  // percent of normal, 50 = 1×
  bool viewFlag = false;                // stored and copied; playing does not use it
  float left = 0.0f, right = 1.0f, top = 0.0f, bottom = 1.0f;  // fractions of the picture frame
  float step = 0.0f;                    // the last clock step, effect seconds
  float elapsed = 0.0f;                 // the effect clock, effect seconds
  float lastTime = 0.0f;                // slide time of the last step

 protected:
  // A clone's level: fractions, view flag and speed copied, the clock at 0, the edges made from the
  // fractions for the current picture frame, and bindings of its own.
  DS_ViewObjCtrl(const DS_ViewObjCtrl& other);

  // The "DS_ViewObjCtrl" section (current version 2), which ends with the constructor section.
  void ReadViewSection(DS_IOF_Virtual& ar);
  void WriteViewSection(DS_IOF_Virtual& ar) const;

 private:
  void BindRectangle();
  void SetLeftEdge(int a);
  void SetRightEdge(int a);
  void SetTopEdge(int a);
  void SetBottomEdge(int a);

  std::vector<std::unique_ptr<MediaControl>> edgeBindings_;  // NOTE: owned; left, right, top, bottom
};

// The rectangle l … r × t … b as a strip (L,B), (L,T), (R,B), (R,T) at z = 1 with texture coordinates
// (0,1), (0,0), (1,1), (1,0).
std::array<DX_V::PT, 4> RectangleStrip(float l, float t, float r, float b);

// The picture frame's width and height in pixels, 1 where none is published.
float PictureFrameWidth();
float PictureFrameHeight();
