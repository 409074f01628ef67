// The flame layer: the picture with its lower part on fire, and the whole finished slide shimmering as
// if seen through hot air.
//
// The flames are a quad over the lower 65 % of the picture (moved down by flameDrop × 0.5 % of its
// height), drawn with the fire effect of an embedded fire brush through its technique "AsEffect". The
// haze takes everything the slide drew (picture, flames and objects) as a copy of the whole frame
// (NeedsBackground while hazeEnabled is 1) and redraws it through a scrolling bump map in DrawBorders,
// which the slide show calls once the slide is drawn. It is drawn as a grid: the effect
// works the shifts out at the grid's corners, so that each pixel reads the copy once.
//
// Without a haze effect the layer draws its flames straight onto the target and asks for no copy; with
// both switched off it draws like the plain layer.
#pragma once

#include "brushes/ds_light_fire.h"
#include "layers/ds_2d_light.h"

class DS_FlameLight final : public DS_2D_Light {
 public:
  DS_FlameLight();
  ~DS_FlameLight() override;

  // The fields after the object header, as `version` stores them (current 2), ending with the plain
  // layer's complete record.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;

  void InitResources() override;
  // The plain layer's, the resource store's device objects included (the fire and haze effects come
  // back after a reset).
  void RestoreDeviceResources() override;
  void DrawBorders() override;
  void Render() override;
  void Update(float time) override;
  bool NeedsBackground() override { return hazeEnabled.Get() == 1; }
  void ReloadPicture() override;

  MediaParamT<int> flameEnabled{1};
  MediaParamT<int> hazeEnabled{1};
  MediaParamT<unsigned int> flameDrop{0};  // the flames move down by 0.5 % of the picture height a unit
  DS_FireFX fire;

  // The haze.
  DS_ImageFileLink bumpLink{u"common_res.dll", 62};
  DS_HLSLEffectFile effectLink{u"common_res.dll", 63};
  MediaSpeedParam hazeSpeed{50, 0.001f, 0.0f};
  UINTSclaleTo<float> hazeStrength{25, 0.002f, 0.0f};
  UINTSclaleTo<float> bumpScale{88, -0.009f, 1.0f};
  EffectPtr hazeEffect;     // bound at InitResources
  TexturePtr bumpTexture;   // the bump link's first frame
  float aspect = 1.0f;      // picture height ÷ width
  DS_SpriteArrayT<DX_V::PT> hazeGrid;  // over the picture, in cells some 1/48 of its width square
  QuadMesh<DX_V::PT> flameQuad;  // over the lower part of the picture

 private:
  // Places the haze and flame quads over the picture.
  void PlaceQuads();
};
