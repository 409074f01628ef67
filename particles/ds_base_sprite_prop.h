// The constructor bases of every sprite-based particle system: what its sprites look like (count, size,
// tint, opacity, blending, texture and its animation) and the per-sprite contract the sprite geometry
// drives (InitParticle for a new sprite, UpdateParticle once per frame per sprite, NextCell for the
// animation strip).
//
// Stored as the "DS_BaseSpriteProp" section (current version 6) after each system's own fields; older
// versions lack the later fields (texture source from 4, flips from 5, frozen from 6), and version 1
// keeps its texture as a list of file names with delays and an overlay file, which CreateObject turns
// into store entries.
//
// Values that would make the player allocate or draw without bound are held in range where they are
// used, not where they are stored (a document keeps what it says): at most kMaxSprites sprites, a size
// of at most kMaxSpriteSize pixels (a size that is a negative number as stored counts as 0), and a cell
// count of 0 counts as 1.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/file_link.h"
#include "params/scaled_param.h"
#include "particles/ds_view_obj_ctrl.h"
#include "particles/particle.h"

// 16-bit indices reach 65536 vertices: 16384 quads.
inline constexpr unsigned kMaxSprites = 16384;
inline constexpr unsigned kMaxSpriteSize = 16384;

class DS_BaseSpriteProp : public DS_ViewObjCtrl {
 public:
  DS_BaseSpriteProp() = default;

  // [SECTION] Operations appended to the view control's
  // Places and starts one sprite; each particle system has its own.
  virtual void InitParticle(Particle&) {}
  // Moves one sprite by one clock step (`step`, at effect time `elapsed`).
  virtual void UpdateParticle(Particle&) {}
  // (cell + 1) modulo the cell count.
  virtual int NextCell(int cell);
  // A new, independent copy of the most derived class.
  virtual std::unique_ptr<DS_BaseSpriteProp> Clone() const = 0;
  // The most sprites the system draws, whatever its count says.
  virtual unsigned MaxSprites() const { return kMaxSprites; }

  // [SECTION] Values as used
  unsigned SpriteCount() const;
  unsigned SpriteSize() const;
  unsigned CellCount() const { return cellCount == 0 ? 1 : cellCount; }

  MediaParamT<unsigned int> count{1};
  MediaParamT<unsigned int> size{32};
  UINTSclaleTo<unsigned char> transparency{0, -2.55f, 255.0f};  // percent; Result() is the opacity
  MediaParamT<int> blendMode{0};                                // 0 alpha blending, otherwise additive
  MediaColor color{0xFFFFFF};                                   // 0x00BBGGRR
  float fadeSpeed = 0.0f;  // alpha per effect second
  float alphaMin = 0.0f, alphaMax = 1.0f;
  float scaleMin = 1.0f, scaleMax = 1.0f;
  DS_ImageFileLink texture;
  DS_ImageFileLink overlay;  // drawn over the sprites in a second pass, when set
  std::uint32_t reservedCount = 1;  // stored and copied, not used
  float reservedValue = 0.0f;       // stored and copied, not used
  std::uint32_t cellCount = 1;      // cells side by side in the texture
  float cellRate = 0.0f;            // cells per effect second
  bool animated = false;            // step through the cells
  std::int32_t textureSource = 0;   // 1: the texture link names a library frame list
  MediaParamT<int> flipVertical{0};
  MediaParamT<int> flipHorizontal{0};
  MediaParamT<int> frozen{0};       // vertices rebuilt only when the texture's frame changes
  std::vector<float> legacyDelays;       // version 1 only
  std::vector<ds_string> legacyFrames;   // version 1 only
  ResourceRecord legacyOverlay;          // version 1 only

 protected:
  DS_BaseSpriteProp(const DS_BaseSpriteProp& other);

  // The "DS_BaseSpriteProp" section, which goes on to the view section.
  void ReadSpriteSection(DS_IOF_Virtual& ar);
  void WriteSpriteSection(DS_IOF_Virtual& ar) const;
};

// The sprite-based particle systems' CreateObject: a sprite array over a clone of the system.
class DS_ParticleSystemCtrl : public DS_BaseSpriteProp {
 public:
  DS_ParticleSystemCtrl() = default;
  std::unique_ptr<DS_ABObj> CreateObject() override;

 protected:
  DS_ParticleSystemCtrl(const DS_ParticleSystemCtrl& other) = default;
  // Turns a version-1 texture (frame names and delays, overlay file) into store entries and links.
  void ConvertLegacyTexture();
};
