// Brushes that make a painted area look like water: parallel waves running in a direction
// (DS_WavesFX), a wobble as if seen through moving water (DS_UnderwaterFX, which only the underwater
// layer embeds), and a water surface with a scrolling bump map, refraction, shadows and a tint
// (DS_WaterFX).
#pragma once

#include <memory>
#include <vector>

#include "brushes/ds_fx_constructor.h"
#include "params/media_control.h"

class DS_WavesFX final : public DS_FX_Constructor {
 public:
  DS_WavesFX();
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;
  void Render(DS_2D_Light& layer) override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;
  float BackgroundReach() const override;

  UINTSclaleTo<float> amplitude{50, 0.00025f, 0.0f};
  UINTSclaleTo<float> wavelength{50, 0.0005f, 0.001f};
  MediaParamT<unsigned int> direction{0};  // degrees
  MediaParamT<int> reverseNormal{0};
  D3DXVECTOR4 directionVector;  // (cos a, sin a) with a = 360° − direction
  D3DXVECTOR4 normalVector;     // across it, or its reverse

 private:
  DS_WavesFX(const DS_WavesFX& other);
  void Listen();
  void Recompute();
  std::vector<std::unique_ptr<MediaControl>> listeners_;  // NOTE: owned
};

class DS_UnderwaterFX final : public DS_FX_Constructor {
 public:
  DS_UnderwaterFX();
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;
  void Render(DS_2D_Light& layer) override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;
  float BackgroundReach() const override;

  UINTSclaleTo<float> amplitude{50, 0.000125f, 0.0f};
  UINTSclaleTo<float> wavelength{50, 0.002f, 0.001f};

 private:
  DS_UnderwaterFX(const DS_UnderwaterFX& other);
};

class DS_WaterFX final : public DS_FX_Constructor {
 public:
  DS_WaterFX();
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;
  void BindResources(TexturePtr& mask) override;
  void Update(float time) override;
  void Render(DS_2D_Light& layer) override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;
  float BackgroundReach() const override;

  // The lens' P and the refraction term R = (√Q + Q) / (Q − 1) with Q = 2 / P − 1, finite for every
  // stored value.
  struct Lens {
    float p, r;
  };
  Lens LensTerms() const;

  UINTSclaleTo<float> lens{20, 0.0001f, 0.0f};
  UINTSclaleTo<float> bumpScale{20, 0.001f, 0.0f};
  UINTSclaleTo<float> drift{20, 0.00025f, 0.0f};
  UINTSclaleTo<float> rippleLength{20, 0.0005f, 0.001f};
  MediaParamT<unsigned int> direction{40};  // degrees
  UINTSclaleTo<float> shadows{0, 0.01f, 0.0f};
  UINTSclaleTo<float> lightHeight{0, 0.1f, 0.0f};
  MediaColor color{0xFFFFFF};
  DS_ImageFileLink bumpMap{u"common_res.dll", 89};
  TexturePtr bumpTexture;          // bound at runtime
  std::array<float, 4> bumpTransform{};  // the bump map's turning matrix, m × (cos, −sin, sin, cos)
  D3DXVECTOR4 directionVector;     // (cos a, sin a) with a = direction

 private:
  DS_WaterFX(const DS_WaterFX& other);
  void Recompute();
  std::vector<std::unique_ptr<MediaControl>> listeners_;  // NOTE: owned
};
