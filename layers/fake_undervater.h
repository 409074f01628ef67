// The underwater layer: the whole finished slide seen as if from under moving water.
//
// The picture and every object of the slide are drawn as usual; DrawBorders then draws the layer's own
// underwater brush (DS_UnderwaterFX, effect 88), which is no slide object and has no mask of its own:
// it copies the whole frame and draws it back everywhere over the picture (its "Whole" technique,
// which reads no mask). A slide without objects has nothing over its picture: the brush reads the
// picture itself, and the slide is not drawn first.
//
// Without the brush's effect the slide stays as it was drawn.
#pragma once

#include "brushes/ds_water_brushes.h"
#include "layers/ds_2d_light.h"

class FakeUndervater final : public DS_2D_Light {
 public:
  FakeUndervater();
  ~FakeUndervater() override;

  // The fields after the object header: version 1 stores the brush's speed alone (halved as it is
  // read), any other a complete DS_UnderwaterFX record; then the plain layer's record.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  // Version 2, with the complete brush record.
  void Write(DS_IOF_Virtual& ar) const override;

  // The plain layer's; then the brush's effect.
  void InitResources() override;
  void Render() override;
  void DrawBorders() override;
  void Update(float time) override;
  bool NeedsBackground() override { return underwater.CanDraw(); }

  DS_UnderwaterFX underwater;
};
