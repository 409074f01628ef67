// Butterflies: a body with two wings that flutter about the view rectangle, turning, speeding up and
// slowing down, gliding, banking into turns and bobbing with each wing beat.
//
// The first mesh part (index 0) is the body (body mesh and texture) at every instance's root frame; part 1 the wing (the
// inherited mesh and texture), two-sided, at both wing frames of every instance. AC_Butterfly moves the
// root frame once per frame by the clone's effect clock (`step`, `elapsed`) and sets the two wings'
// matrices; AC_ButterflyWing puts a wing's matrix into its frame.
//
// Stored as "DS_ButterflyConstructor" version 2: body texture, body mesh, two reserved values, the wing
// scale (version 2 on), then the "DS_3D_Obj_Ctrl" section.
#pragma once

#include <memory>

#include "objects3d/chaser.h"
#include "objects3d/ds_3d_obj_ctrl.h"
#include "params/scaled_param.h"

class DS_ButterflyConstructor final : public DS_3D_Obj_Ctrl {
 public:
  DS_ButterflyConstructor();

  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;

  void BuildParts(std::vector<MeshPart>& parts) override;
  void AttachInstances(std::list<FrameTree>& instances, std::vector<MeshPart>& parts) override;
  void CreateInstance(FrameTree& instance) override;
  std::unique_ptr<DS_3D_Obj_Ctrl> Clone() const override;

  DS_ImageFileLink bodyTexture{u"common_res.dll", 6};
  DS_MeshFile bodyMesh{u"common_res.dll", 68};
  UINTSclaleTo<float> reserved1{50};  // stored and copied; not used when playing
  UINTSclaleTo<float> reserved2{50};
  float wingScale = 1.0f;             // uniform scale of both wing frames

 private:
  DS_ButterflyConstructor(const DS_ButterflyConstructor& other);
};

// A wing: world = local × matrix, and the frame takes the wing's front-face flag.
class AC_ButterflyWing final : public DS_AnimationBase {
 public:
  void Animate(DS_Frame& frame) override;

  D3DXMATRIX matrix;       // set by the butterfly every frame
  bool frontFace = true;
};

class AC_Butterfly final : public DS_AnimationBase {
 public:
  // Starts at a random point of the clone's view rectangle with a random heading.
  AC_Butterfly(DS_ButterflyConstructor& clone, AC_ButterflyWing& wingA, AC_ButterflyWing& wingB);
  void Animate(DS_Frame& frame) override;

  // The flight state, open for tests.
  float flapAngle = 0.0f;   // degrees
  float flapRate = 100.0f;  // degrees per step unit / 7
  float flapUpper = 55.0f, flapLower = -55.0f;
  D3DXVECTOR3 position;     // picture pixels, z = 0
  Chaser climb{50.0f, 50.0f, 250.0f};  // pixels per effect second, positive down
  Chaser heading;                      // degrees of yaw
  Chaser bank{0.0f, 0.0f, 50.0f};      // degrees of roll
  Chaser speed{50.0f, 50.0f, 350.0f};  // pixels per effect second
  int state = 0;        // 0 flapping, 1 gliding
  int wantedState = 0;
  float lastDecision = 0.0f;

 private:
  void SizeChanged(unsigned s);
  void KeepInside();
  void ChangeState();
  void Decide();

  DS_ButterflyConstructor* clone_;
  AC_ButterflyWing* wingA_;  // owned by the wing frames
  AC_ButterflyWing* wingB_;
  D3DXMATRIX tilt_, mirror_, scale_;
  std::unique_ptr<MediaControl> sizeListener_;  // NOTE: owned; on the clone's size
};
