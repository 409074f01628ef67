// Brushes that move or repeat what lies beneath the painted area: DS_MoveFX sways it along a direction
// (a sine of the brush clock, or smooth noise), DS_PatternBrush lays a tiled, optionally animated image
// over it (DS_PatternBrushC is the same brush stored under one more tag), and DS_BackgroundCopy repeats
// the background inside it with a shift.
#pragma once

#include <memory>
#include <vector>

#include "brushes/ds_fx_constructor.h"
#include "params/geometric_params.h"
#include "params/media_control.h"

// An amount and a direction, with the direction's unit vector kept up to date.
class DS_DirectionBased : public DS_FX_Constructor {
 public:
  UINTSclaleTo<float> amount;
  MediaParamT<unsigned int> direction{0};  // degrees
  D3DXVECTOR4 directionVector;              // (cos a, sin a) with a = 360° − direction

 protected:
  DS_DirectionBased(unsigned amountValue, float amountScale, unsigned speedValue, float speedScale, int effectId);
  DS_DirectionBased(const DS_DirectionBased& other);
  void ReadDirectionSection(DS_IOF_Virtual& ar);
  void WriteDirectionSection(DS_IOF_Virtual& ar) const;

 private:
  void Recompute();
  std::vector<std::unique_ptr<MediaControl>> listeners_;  // NOTE: owned
};

class DS_MoveFX final : public DS_DirectionBased {
 public:
  DS_MoveFX();
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;
  void Update(float time) override;
  void Render(DS_2D_Light& layer) override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;
  float BackgroundReach() const override;

  MediaParamT<int> motionMode{0};  // 1 noise, otherwise sine
  std::array<float, 2> displacement{};

 private:
  DS_MoveFX(const DS_MoveFX& other);
};

class DS_PatternBrush : public DS_FX_Constructor {
 public:
  DS_PatternBrush();
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;
  void BindResources(TexturePtr& mask) override;
  void Update(float time) override;
  void Render(DS_2D_Light& layer) override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;

  DS_ImageFileLink pattern;
  MediaParamT<int> flipV{0};
  MediaParamT<int> flipU{0};
  MediaParamT<unsigned int> angle{0};  // degrees
  UINTSclaleTo<float> patternSize{100, 0.01f, 0.0f};
  UINTSclaleTo<float> shiftX{0, -0.01f, 0.0f};
  UINTSclaleTo<float> shiftY{0, 0.01f, 0.0f};
  std::vector<TexturePtr> frames;
  std::vector<float> delays;
  std::uint32_t patternWidth = 0, patternHeight = 0;
  std::uint32_t frameIndex = 0;
  float lastSwitch = 0.0f;

 protected:
  DS_PatternBrush(const DS_PatternBrush& other);
  void WritePatternSection(DS_IOF_Virtual& ar) const;
};

class DS_PatternBrushC final : public DS_PatternBrush {
 public:
  // The fields after the header: the whole "DS_PatternBrush" block, tag included.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;
};

class DS_BackgroundCopy final : public DS_FX_Constructor {
 public:
  DS_BackgroundCopy();
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;
  void Render(DS_2D_Light& layer) override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;
  // The copy may come from anywhere on the picture.
  float BackgroundReach() const override { return -1.0f; }

  MediaRectangle sourceRectangle;
  MediaParamT<int> yFlag{0};
  MediaParamT<int> xFlag{0};

 private:
  DS_BackgroundCopy(const DS_BackgroundCopy& other);
};
