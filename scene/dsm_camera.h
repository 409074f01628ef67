// The camera of an image layer: a slow zoom into the picture and, when motion is on, eased pans
// towards random points with short pauses between them.
//
// The camera draws nothing. Each frame the layer calls Advance with the application time; the result
// is the zoom-and-pan transform through which the layer draws its picture and every object on it.
// Camera time runs at the speed value times real time, never more than 0.2 s × speed per call, so a
// long pause or a slide switch does not make the view jump.
//
// Pans draw from the scene random generator (platform/random), in a fixed order per segment.
//
// It lives in scene/, below layers/, because the image layer owns a camera: the layers include it
// downwards, and the slide show above them uses it through the layer.
#pragma once

#include <cstdint>

#include "document/ds_iof_item.h"
#include "params/media_param.h"
#include "params/scaled_param.h"
#include "platform/math/d3dx_math.h"

class DSM_Camera final : public DS_IOF_Item {
 public:
  DSM_Camera() = default;

  // The fields after the object header ("DSM_Camera", version), which the caller has read.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  // Header "DSM_Camera" version 1, then the fields.
  void Write(DS_IOF_Virtual& ar) const override;

  // The layer's slide became current: the camera runs and the pan starts again from the centre (with a
  // new segment on the next Advance, since segmentEnd is 0). True when it was already running.
  bool Restart();
  bool IsRunning() const { return running.Get() == 1; }

  // Advances camera time to `time` (seconds) and returns the camera transform for a picture of
  // pictureWidth × pictureHeight pixels: translation (tx, ty, 0) then scale (z, z, 1), so that a picture
  // point (u, v) goes to ((u + tx)·z, (v + ty)·z). Identity while motion is 0 or the camera is stopped.
  D3DXMATRIX Advance(float time, float pictureWidth, float pictureHeight);

  MediaParamT<int> motion{0};                 // 0: still; anything else: zoom and wander
  UINTSclaleTo<float> zoom{120, 0.01f};       // stored percent; Result() is the zoom factor
  MediaSpeedParam speed{50, 0.02f};           // stored 50 = 1.0; Phase() is the camera time in seconds
  MediaParamTB<int> running{0};               // 1 while the layer's slide is current; never stored

  // The pan: offsets in −1 … 1 (−1 holds the left or top edge, +1 the right or bottom edge, 0 the
  // centre) and the current segment's span in camera seconds.
  float fromX = 0.0f;
  float toX = 0.0f;
  float fromY = 0.0f;
  float toY = 0.0f;
  float segmentStart = 0.0f;
  float segmentEnd = 0.0f;

 private:
  // Ends the current segment at camera time d: a half-second pause, or a 5 to 7 s move to a new point.
  void NewSegment(float d);
};
