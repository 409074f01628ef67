// An electric discharge: a lightning bolt between two points, drawn as a glow. Each sprite is one
// segment of the bolt, laid end to end from the start point to the end point; ten times per effect
// second the bolt jumps to a new random path, and in between the drawn bolt moves from the old path
// towards the new one. Each segment shows the upper or lower half of the bolt image, upright or flipped,
// picked again whenever the flicker interval of slide time has passed; the end segments show the ends
// of the image and the inner ones repeat its middle.
#pragma once

#include <memory>
#include <vector>

#include "particles/ds_glow_effect_ctrl.h"

// One segment of a bolt path.
struct BoltSegment {
  D3DXVECTOR3 centre;
  D3DXVECTOR3 direction;  // unit length
  D3DXVECTOR3 normal;     // unit length
  float length = 0.0f;
};

class DS_DischargeFXConstructor final : public DS_GlowEffectCtrl {
 public:
  // The bolt's end point lies 100 pixels inside the view rectangle's bottom-right corner.
  DS_DischargeFXConstructor();

  // Start and end points, jitter, variant, flicker interval, morph rate, then the glow section. The
  // version (current 1) is not used.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  void Write(DS_IOF_Virtual& ar) const override;

  // The effect, the bolt image of the variant as the texture, then the images.
  void BindEffect() override;
  // Starts a frame at the first segment; every 0.1 effect seconds the new path becomes the old one and
  // another new one is made.
  void PrepareFrame() override;
  // Makes both paths for the count, once for all the sprites added with it; the sprite itself is placed
  // by UpdateParticle.
  void InitParticle(Particle& p) override;
  // Places the next segment between the old and the new path.
  void UpdateParticle(Particle& p) override;
  std::unique_ptr<DS_BaseSpriteProp> Clone() const override;

  // A path of n segments from the start to the end point, each straying by up to the jitter.
  std::vector<BoltSegment> MakePath(std::size_t n) const;

  MediaParamT<D3DXVECTOR3> startPoint{D3DXVECTOR3{100.0f, 100.0f, 0.0f}};  // picture pixels
  MediaParamT<D3DXVECTOR3> endPoint;
  UINTSclaleTo<float> jitter{50, 0.01f, 0.0f};
  MediaParamT<int> variant{1};  // bolt image: nonzero library picture 95, zero 98
  UINTSclaleTo<float> flickerInterval{100, -0.001f, 0.1f};  // Result(): slide seconds
  UINTSclaleTo<float> morphRate{50, 0.1f, 0.0f};            // Result(): of the way per effect second
  std::vector<BoltSegment> pathA;  // the previous path
  std::vector<BoltSegment> pathB;  // the next path
  float jumpTime = 0.0f;           // effect time of the last new path
  std::int32_t segmentCursor = 0;  // the segment the next UpdateParticle places

 private:
  DS_DischargeFXConstructor(const DS_DischargeFXConstructor& other);
};
