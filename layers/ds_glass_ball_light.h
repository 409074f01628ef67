// The glass ball layer: the finished slide (picture and objects) seen inside a glass ball that floats in
// front of a backdrop, a two-colour gradient or a picture of its own.
//
// The slide draws itself as usual, but laid out as the whole picture stretched over the target and
// without the camera (BeginBackgroundCopy), which is how the ball reads it. Then DrawBorders, which the
// slide show calls once the slide is drawn, copies the frame and finishes it on the target (a slide
// without objects is the picture alone in that layout: the ball reads the picture, and the slide is
// not drawn):
//   1. the backdrop over the screen, around the ball's square;
//   2. the ball: a 512 × 512 quad seen through a perspective camera, drawn in one pass of the layer's
//      own effect (glass_ball_effect.h): it looks into the captured slide through camera-space texture
//      coordinates, bent by the bump map of a hemisphere, so the slide shows magnified and refracted;
//      lays the shading and gloss pictures over it; and puts the backdrop back outside the ball's
//      circle (the mask), which leaves a round ball;
//   3. optionally a base picture in a strip under the ball, and the backdrop's black borders in Fit.
// The content can stand still, scroll sideways with wrap-around (the lookup moves, the slide wraps), or
// swing from side to side.
//
// With effectDisabled set the layer draws like the plain layer.
//
// Does not: change the slide's own placement (the backdrop has a view of its own), or keep the motion
// phase between layers: each layer runs its own clock.
#pragma once

#include "layers/ds_2d_light.h"
#include "layers/glass_ball_layout.h"
#include "params/scaled_param.h"

class DS_GlassBallLight final : public DS_2D_Light {
 public:
  DS_GlassBallLight();
  ~DS_GlassBallLight() override;

  // The fields after the object header (current version 1; one layout), ending with the plain layer's
  // complete record.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;

  void PushTarget(const D3DSURFACE_DESC& target, int mode) override;
  void PopTarget() override;
  void InitResources() override;
  void RestoreDeviceResources() override;
  // The whole ball drawing, after the slide's objects.
  void DrawBorders() override;
  // Lays the picture out stretched and without the camera for the frame the ball looks into.
  void BeginBackgroundCopy() override;
  void Render() override;
  void Update(float time) override;
  void Resize(UINT width, UINT height) override;
  void SetPicturePosition(int mode) override;
  bool NeedsBackground() override { return effectDisabled.Get() == 0; }

  DS_ImageFileLink shadeLink{u"common_res.dll", 58};
  DS_ImageFileLink glossLink{u"common_res.dll", 59};
  DS_ImageFileLink baseLink{u"common_res.dll", 60};
  DS_ImageFileLink backdropLink{u"common_res.dll", 5};
  UINTSclaleTo<float> motionSpeed{0, 0.02f, 1.0f};
  MediaParamTB<tagPOINT> ballOffset;            // from the middle, in units of a 500-unit square
  MediaParamT<unsigned int> ballSize{100};      // percent: 100 about as tall as the view
  MediaParamT<unsigned int> magnification{0};
  MediaParamT<int> effectDisabled{0};           // not stored
  MediaParamT<int> shadeEnabled{1};
  MediaParamT<int> glossEnabled{1};
  MediaParamT<int> baseEnabled{0};
  MediaParamT<int> backdropMode{0};             // 1 the backdrop picture; otherwise the gradient
  MediaParamT<int> motionMode{3};               // 0 still, 1 and 2 scroll, 3 swing
  MediaColor gradientTop{0};                    // 0x00BBGGRR
  MediaColor gradientBottom{0};

 private:
  // What the ball's placement needs of the layer and its target now.
  BallInputs Inputs() const;
  // Lays the slide and the backdrop out for a target of a × b and sets the ball's camera from it.
  void Relayout(UINT a, UINT b);
  // Backdrop mode 1 with a picture to show. A missing picture leaves the gradient in its place, for the
  // backdrop and for the ball's corners alike, as in mode 0.
  bool ShowsBackdropPicture() const { return backdropMode.Get() == 1 && backdropWidth_ > 0.0f && backdropHeight_ > 0.0f; }
  // placementMode for the user's mode: the mode itself over a backdrop picture, Fill over the gradient.
  int BackdropMode(int userMode) const { return ShowsBackdropPicture() ? ValidPicturePosition(userMode) : kPictureFill; }
  // Makes the quads' buffers when there are none yet (at load there may be no device).
  void StoreQuads();
  void DrawBall(Device& device, const TexturePtr& slide);

  TexturePtr lookup_, gradient_;     // the bump map and mask in one; the gradient backdrop
  TexturePtr overlay_;               // the shading and gloss laid over each other
  TexturePtr shadeTexture_, glossTexture_, baseTexture_;
  float backdropWidth_ = 0.0f, backdropHeight_ = 0.0f;  // pixels
  QuadMesh<BallVertex> ballQuad_;
  QuadMesh<BallVertex> baseQuad_;
  std::array<QuadMesh<DX_V::TLCT>, 4> backdropPieces_;  // the backdrop around the ball's square
  EffectPtr effect_;                   // the ball in one pass
  std::array<QuadMesh<DX_V::TLC>, 4> borderQuads_;

  ScreenView backdropView_;           // the backdrop's own layout, with the layer's camera
  GlassBallPlacement placement_;
  GlassBallMotion motion_;
  int placementMode_ = kPictureFill;  // the backdrop's picture-position mode
  int userMode_ = kPictureFit;        // the user's setting
  int savedPlacementMode_ = kPictureFill;
  UINT savedWidth_ = 0, savedHeight_ = 0;  // the size before a PushTarget
  bool pushed_ = false;
  int slideMode_ = kPictureFit;  // the view's mode before BeginBackgroundCopy laid the slide out for the ball
};
