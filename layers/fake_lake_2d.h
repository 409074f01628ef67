// The lake-reflection layer: the lower part of the picture flooded by a lake that mirrors the band of
// the picture just above its water line, rippled by a bump map that turns slowly, with a tint of the
// lake's colour growing towards the viewer and a soft strip of it above the water line as a shore.
//
// The mirror image comes from `reflection`, a smaller square copy of the picture, sampled on stage 1
// with the offsets of the V8U8 bump map on stage 0 (bump-environment mapping, turned and scaled by the
// bump matrix). The bump map is the one the document keeps under the lake's id with the brush masks;
// a document that carries none gets a rippled one made here.
//
// All geometry is in picture pixels, drawn under the picture's world transform, so the lake follows
// the picture's placement and the camera. The layer never needs a background copy.
#pragma once

#include "document/brush_record.h"
#include "layers/ds_2d_light.h"
#include "layers/lake_geometry.h"

class FakeLake2D final : public DS_2D_Light {
 public:
  FakeLake2D();
  ~FakeLake2D() override;

  // The fields after the object header (current version 2), ending with the plain layer's record.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;

  void InitResources() override;
  // The plain layer's states and device objects; the lake's quads and mesh are managed and survive.
  void RestoreDeviceResources() override;
  void Render() override;
  void Update(float time) override;
  // The picture again, then a new reflection and the lake placed on it.
  void ReloadPicture() override;

  const LakeLayout& Layout() const { return layout_; }
  const std::array<float, 4>& BumpMatrix() const { return bumpMatrix_; }
  const TexturePtr& Reflection() const { return reflection_; }
  const TexturePtr& BumpMap() const { return bumpMap_; }

  MediaSpeedParam speed{50, 0.02f, 0.0f};             // the ripple clock
  UINTSclaleTo<float> bumpTiling{100, 0.01f, 0.0f};   // largest bump coordinate across the lake
  UINTSclaleTo<float> waterLevel{25, -0.005f, 0.5f};  // fraction of the picture under water
  UINTSclaleTo<float> bumpGradient{100, 0.01f, 0.0f}; // kept with the layer; not used in playback
  UINTSclaleTo<float> tintStrength{31, 0.008f, 0.0f}; // tint opacity at the near edge
  UINTSclaleTo<float> tintFade{58, 0.01f, 0.0f};      // how much of it is gone at the water line
  MediaParamT<unsigned int> bumpAmplitude{25};        // kept with the layer; not used in playback
  MediaParamT<unsigned int> shoreHeight{7};           // picture pixels
  MediaParamT<int> reflectionSize{1};                 // reflection of 128 << value texels square
  MediaColor tintColour{0x408000};                    // 0x00BBGGRR
  BrushRecord lakeRecord;                             // keys the bump map with the brush masks

 private:
  // The lake's geometry, tint and bump coordinates for the picture, written to the device's buffers.
  void PlaceLake();
  // The reflection: a (128 << reflectionSize)² copy of the picture with a full mip chain.
  void MakeReflection();
  // The bump map: the document's, or one made here.
  void BindBumpMap();

  LakeLayout layout_;
  std::array<float, 4> bumpMatrix_{0.04f, 0.0f, 0.0f, 0.04f};
  TexturePtr reflection_;
  TexturePtr bumpMap_;
  DS_SimpleMesh<LakeVertex> lakeMesh_;
  QuadMesh<DX_V::PC> tintQuad_;
  QuadMesh<DX_V::PC> shoreQuad_;
};
