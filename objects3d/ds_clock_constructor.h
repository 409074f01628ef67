// A clock over the picture whose hour and minute hands follow the machine's local time.
//
// An instance is the clock face (the root frame, held at the clock rectangle's centre and the size by
// AC_Static) with the hour hand and then the minute hand below it (AC_ClockArrow), both the clock mesh
// flattened into bars. Mesh part 0 draws the face with the face texture (the inherited texture), part 1 the
// hands with the hands texture; both are two-sided.
//
// Stored as "DS_ClockConstructor" version 1: the clock rectangle, the hands texture link, then the
// "DS_3D_Obj_Ctrl" section.
#pragma once

#include <ctime>
#include <memory>

#include "objects3d/ds_3d_obj_ctrl.h"
#include "params/geometric_params.h"

class DS_ClockConstructor final : public DS_3D_Obj_Ctrl {
 public:
  // The rectangle centred on the picture frame, a square of side size about it.
  DS_ClockConstructor();

  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;

  // The clock rectangle as a strip (L,B), (L,T), (R,B), (R,T).
  std::array<DX_V::PT, 4> GetQuad() const override;
  bool HitTest(float x, float y) override;
  void BuildParts(std::vector<MeshPart>& parts) override;
  void AttachInstances(std::list<FrameTree>& instances, std::vector<MeshPart>& parts) override;
  void CreateInstance(FrameTree& instance) override;
  int OutlineFlag() const override { return 1; }
  std::unique_ptr<DS_3D_Obj_Ctrl> Clone() const override;

  MediaRectangle clockRectangle;  // centre and extent; AC_Static keeps it square
  DS_ImageFileLink handsTexture{u"common_res.dll", 72};

 private:
  DS_ClockConstructor(const DS_ClockConstructor& other);
  // The face part takes the new face texture, and its geometry again.
  void FaceTextureChanged();

  std::vector<MeshPart>* parts_ = nullptr;  // the runtime array's parts, once BuildParts ran
  std::unique_ptr<MediaControl> faceListener_;  // NOTE: owned; on the inherited texture link
};

// Holds a frame still at the clock's centre and size: world = scale × local × place. Keeps the clock
// rectangle a square of side 2 × (size / 2) about its centre.
class AC_Static final : public DS_AnimationBase {
 public:
  explicit AC_Static(DS_ClockConstructor& clone);
  void Animate(DS_Frame& frame) override;

 private:
  void SizeChanged(unsigned s);
  void RectangleChanged();
  void SetEdges(unsigned s);

  DS_ClockConstructor* clone_;
  D3DXMATRIX scale_, place_;
  std::unique_ptr<MediaControl> sizeListener_, rectangleListener_;  // NOTE: owned
};

// The angle in degrees, clockwise from twelve, of a hand at local time `t`: the minute hand (kind 0)
// (seconds / 60 + minutes) × 6, the hour hand (kind 1) (hours mod 12 + minutes / 60) × 30.
float HandAngle(int kind, const std::tm& t);

// Turns a hand: world = local × rotation about y by the hand's angle at the local time now. A time that
// cannot be converted leaves the frame as it was.
class AC_ClockArrow final : public DS_AnimationBase {
 public:
  explicit AC_ClockArrow(int kind) : kind_(kind) {}
  void Animate(DS_Frame& frame) override;

 private:
  int kind_;  // 0 minute hand, 1 hour hand
};
