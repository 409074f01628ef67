// A node of a transform hierarchy: the picture quad, border and fade quads of the image layer, sprite
// arrays and the parts of 3D objects are all frames. The layer composes a frame's `world` matrix into its
// own world transform when it draws the frame.
#pragma once

#include <memory>
#include <vector>

#include "platform/math/d3dx_math.h"

class DS_Frame;

// Sets the world matrix of one frame every frame (the animators of 3D objects).
class DS_AnimationBase {
 public:
  DS_AnimationBase() = default;
  DS_AnimationBase(const DS_AnimationBase&) = delete;
  DS_AnimationBase& operator=(const DS_AnimationBase&) = delete;
  virtual ~DS_AnimationBase() = default;
  // Computes frame.world (and, for wings, its front-face flag) from frame.local and the animator's state.
  virtual void Animate(DS_Frame& frame) = 0;
  virtual void SetValue(float x) { value = x; }

  float value = 0.0f;  // stored by SetValue; no animator we have reads it
};

class DS_Frame {
 public:
  DS_Frame();
  DS_Frame(const DS_Frame&) = delete;
  DS_Frame& operator=(const DS_Frame&) = delete;
  ~DS_Frame();

  // world = the animator's result, or local; then world × parent when a parent is given; then every
  // child in order with this world as its parent.
  void UpdateMatrices(const D3DXMATRIX* parent);

  float radius = 0.0f;                          // bounding sphere of what the frame draws
  D3DXVECTOR3 centre;
  D3DXMATRIX world;                             // combined transform; identity at start
  D3DXMATRIX local;                             // the frame's own transform; identity at start
  std::unique_ptr<DS_AnimationBase> animator;   // NOTE: owned; may be null
  bool frontFace = true;                        // winding that 3D parts cull when drawing this frame
  std::vector<DS_Frame*> children;              // NOTE: not owned
};
