// The water-ring layer: the picture as if it lay under a sheet of water into which drops fall at
// random places, spreading rings of ripples.
//
// The water is a RippleGrid, stepped four times every frame; a drop falls every 1 ÷ dropRate seconds
// of slide time. Each grid point carries the picture's texture coordinate where the refracted view ray
// meets the bottom, and a directional light adds specular glints (no diffuse light: the picture shows
// as it is, with glints added).
//
// The water draws as one quad over the grid: the grid's coordinates and glints go into a texture of
// one texel per grid point every frame (ripple_surface.h), and the layer's own effect reads it with
// bilinear filtering, which shades between the points as Gouraud shading of the grid's triangles
// would, at a fraction of what rasterising tens of thousands of small triangles costs.
//
// Without wholeSlide the water shows the picture alone and the slide's objects are drawn over it
// undisturbed; with wholeSlide 1 the slide (picture and objects) is drawn as usual and DrawBorders
// copies the whole frame and draws that copy through the water (a slide without objects skips both and
// draws the picture through the water, which is the same frame).
//
// The water's camera looks straight down at the grid from 120 units above; its orthographic projection
// fits the grid (30 units high, as wide as the picture's shape asks) to the target as Fit places the
// picture, and the view follows the camera's pan and zoom and the picture-position mode's scale.
#pragma once

#include "layers/ds_2d_light.h"
#include "layers/ripple_grid.h"
#include "platform/gfx/effect.h"

class DS_WaterRingLight final : public DS_2D_Light {
 public:
  DS_WaterRingLight();
  ~DS_WaterRingLight() override;

  // The fields after the object header (current version 2), ending with the plain layer's record.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;

  void InitResources() override;
  // The plain layer's states and device objects, then the grid built again (flat water and one drop).
  void RestoreDeviceResources() override;
  void ReleaseVolatileResources() override;
  void DrawBorders() override;
  void Render() override;
  void Update(float time) override;
  void Resize(UINT width, UINT height) override;
  bool NeedsBackground() override { return wholeSlide.Get() == 1; }

  // The simulation's values from the parameters.
  void ApplyParameters();
  // The grid made again for the picture's shape with the current factors, flat, with one drop; its
  // quad, textures and effect on the device when there is one.
  void Rebuild();

  const RippleGrid& Ripples() const { return ripples_; }
  RippleGrid& Ripples() { return ripples_; }
  const D3DXMATRIX& WaterProjection() const { return waterProjection_; }
  float LastDropTime() const { return lastDropTime_; }

  MediaParamT<int> wholeSlide{0};
  MediaParamT<unsigned int> waveSpeed{0};      // height update factor 1 + 0.02 × value
  MediaParamT<unsigned int> rowFactor{0};      // grid rows × (1 + 0.01 × value)
  MediaParamT<unsigned int> columnFactor{0};   // grid columns × (1 + 0.01 × value)
  MediaParamT<unsigned int> dropStrength{50};  // 0.1 + 0.007 × value
  MediaParamT<unsigned int> damping{50};       // 0.9 at 0, 0.99 at 50, 0.999 at 100
  MediaParamT<unsigned int> depth{20};         // 0.01 × value
  UINTSclaleTo<float> dropRate{30, 0.016666668f, 0.0f};  // drops per second
  UINTSclaleTo<float> specular{90, 0.01f, 0.0f};         // red, green and blue of the glints
  UINTSclaleTo<float> specularPower{50, 0.8f, 0.0f};

 private:
  // The water through texture T, under the water's camera; the screen view's transforms after.
  // The water over `texture`, which `place` reaches from picture uv (see BackgroundPlace).
  void DrawWater(const TexturePtr& texture, const D3DXVECTOR4& place);
  // One frame of the water: four steps, then the grid's points.
  void Step();

  RippleGrid ripples_;
  std::vector<RippleVertex> points_;  // the grid's points of the last step
  std::vector<D3DCOLOR> texels_;      // the surface texture's texels, row by row
  float offsetScale_ = 0.0f;          // the shift a stored offset of ±127 stands for
  EffectPtr waterEffect_;             // the layer's own, made with the device objects
  TexturePtr surfaceTexture_;         // one texel per grid point, dynamic, default pool
  QuadMesh<DX_V::PT> waterQuad_;      // the grid's rectangle at height 0; (u, v) 0…1 across it
  D3DXMATRIX waterWorld_;
  D3DXMATRIX waterView_;
  D3DXMATRIX waterProjection_;
  float lastDropTime_ = 0.0f;
  UINT targetWidth_ = 0, targetHeight_ = 0;
};
