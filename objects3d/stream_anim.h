// Objects drifting across the picture along a flow direction with a random sway, wrapping round at the
// picture's edges (DS_SreamAnim), and tumbling and swinging as they go (DS_LeafFallAnim).
//
// Their clock is the animation time: one value that each drift of tumbling objects publishes at the
// start of its update (SetAnimationTime), read by every animator it then runs.
#pragma once

#include "layers/ds_frame.h"
#include "params/media_param.h"

void SetAnimationTime(float time);
float AnimationTime();

// What the animators read from their constructor.
struct FlowParameters {
  FlowParameters() { SetDirection(0); }
  FlowParameters(const FlowParameters& other);
  FlowParameters& operator=(const FlowParameters&) = delete;

  // The drift vector (cos a, −sin a) and the sway vector (−sin a, −cos a) in picture coordinates, for a
  // direction of a degrees counter-clockwise from the right.
  void SetDirection(unsigned a);

  MediaParamT<unsigned int> size{0};   // object diameter, picture pixels
  MediaParamT<unsigned int> speed{50};
  MediaParamT<unsigned int> sway{0};   // percent
  MediaParamT<unsigned int> swayRate{0};
  MediaParamT<unsigned int> spin{100};
  unsigned int direction = 0;          // degrees
  D3DXVECTOR4 drift;
  D3DXVECTOR4 swayVector;
};

class DS_SreamAnim : public DS_AnimationBase {
 public:
  // A random place on the picture frame, sway and speed factor.
  explicit DS_SreamAnim(const FlowParameters& parameters);
  // One drift step; the frame is not touched.
  void Animate(DS_Frame& frame) override;

  float x = 0.0f, y = 0.0f;  // picture pixels
  float swayFactor = 0.0f;   // −1 … 1
  float lastSwayChange = 0.0f;
  float speedFactor = 0.0f;
  float lastTime = 0.0f;
  float step = 0.0f;         // the last time step, at most 0.2

 protected:
  // Moves (or wraps) the position by one step of the animation time.
  void Drift();

  const FlowParameters* parameters_;
};

class DS_LeafFallAnim final : public DS_SreamAnim {
 public:
  explicit DS_LeafFallAnim(const FlowParameters& parameters);
  // The drift step, the tumble, then world = local × (scale to the size, tumble, swing, position).
  void Animate(DS_Frame& frame) override;

  // x, y, z tumble (driven by spin), then the swing about y and x (driven by sway); degrees and
  // degrees per step unit.
  float angle[5] = {};
  float rate[5] = {};
};
