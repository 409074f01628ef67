// Light and fire brushes. DS_LightFX makes the painted area brighten and darken: a slow pulse, a blink
// or an irregular flicker. DS_FireFX burns on a four-cornered area of the picture: it draws a 9 × 9
// vertex grid spanned over the corners with a pattern, a noise texture and two colours; the flame layer
// embeds one and draws its flames through the same fire parameters.
#pragma once

#include <memory>

#include "brushes/ds_fx_constructor.h"
#include "params/geometric_params.h"

class DS_LightFX final : public DS_FX_Constructor {
 public:
  DS_LightFX();
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;
  void Render(DS_2D_Light& layer) override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;
  // intensity′ × the pulse (mode 0), blink (1) or flicker (2 and more) at the brush's phase.
  float Multiplier() const;

  UINTSclaleTo<float> intensity{40, 0.01f, 0.0f};
  MediaParamT<int> lightMode{0};

 private:
  DS_LightFX(const DS_LightFX& other);
};

class DS_FireFX final : public DS_FX_Constructor {
 public:
  DS_FireFX();
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;
  // The effect and mask, the pattern and noise textures, and the grid over the quad.
  void BindResources(TexturePtr& mask) override;
  void Render(DS_2D_Light& layer) override;
  // The fire draws its own flames over the frame and never reads "Background".
  bool ReadsBackground() const override { return false; }
  std::unique_ptr<DS_FX_Constructor> Clone() const override;

  // Takes the textures from the links (the flame layer, which binds no mask or grid).
  void BindTextures();
  // What the flame layer shares with the brush: the matrices of a node drawn on `layer`, the pattern
  // and noise textures and the three scroll offsets, set on `target`.
  void SetFireParameters(DS_2D_Light& layer, const D3DXMATRIX& node, Effect& target) const;

  MediaQuad fireQuad;
  MediaColor color1{0x00FFFF};
  MediaColor color2{0x0000FF};
  MediaParamT<int> reservedMode{0};
  DS_ImageFileLink pattern{u"common_res.dll", 93};
  DS_ImageFileLink noise{u"common_res.dll", 8};
  MediaParamTB<int> reservedValue{0};
  UINTSclaleTo<float> density{100, 0.01f, -1.0f};
  UINTSclaleTo<float> brightness{15, 0.02f, 0.0f};
  UINTSclaleTo<float> patternRepeat{100, 0.01f, 0.0f};
  TexturePtr patternTexture, noiseTexture;  // bound at runtime
  DS_IndexedMesh<DX_V::PT> fireGrid;        // 9 × 9 vertices, 128 triangles; made when bound

 private:
  DS_FireFX(const DS_FireFX& other);
  void BuildGrid();
};
