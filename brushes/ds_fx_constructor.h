// The brush effect base: a shader effect confined to a mask the author painted over the picture.
//
// The stored description (DS_FX_Constructor) names its effect file, the brush record under which the
// resource store keeps its 512 × 512 A8 mask, the speed of its clock, its effect mode and the scale of
// its pattern. When the slide starts, CreateObject makes a DS_BrushObj over a clone, which binds the
// effect and the mask. Every frame the clone's Update(time) advances the clock and Render(layer) sets the
// brush's parameters and then the common ones, and draws the picture quad (or, for "Main", only the part
// of it the mask covers) through the effect.
//
// Effect mode 0 draws technique "Main" over the picture as it stands, with "Background" the picture
// itself; any other mode draws "MainFX" with "Background" a copy of everything drawn before the brush:
// the layer copies the part of the frame under the mask's bounds, grown by as far as the effect reads
// from a pixel (BackgroundReach), and "BackgroundPlace" takes picture uv to the copy's. Either draws
// only over the mask's bounds. Brushes that share an effect file share one effect and set every
// parameter again right before they draw.
//
// A brush whose effect or mask is missing, or whose mask is not a 512 × 512 A8 picture, draws nothing
// and takes no copy, with one warning per document.
#pragma once

#include <memory>

#include "document/brush_record.h"
#include "document/ds_doc_res_manager.h"
#include "document/file_link.h"
#include "layers/background_copy.h"
#include "layers/ds_mesh.h"
#include "params/scaled_param.h"
#include "scene/ds_abobj.h"

class DS_2D_Light;

class DS_FX_Constructor : public DS_ABObj_Constructor {
 public:
  DS_FX_Constructor();
  ~DS_FX_Constructor() override;

  std::unique_ptr<DS_ABObj> CreateObject() override;
  // A fresh brush record (new id, empty text, flag true) and no mask.
  void ResetBrush() override;

  // [SECTION] Operations appended to the constructor's
  // Takes the effect for the effect file from the current resource manager, then the mask.
  virtual void BindResources(TexturePtr& mask);
  virtual void OutlineHook(DS_2D_Light&) {}
  virtual TexturePtr& GetMask() { return mask; }
  // Advances the brush clock to slide time `time`.
  virtual void Update(float time);
  // The brush's own parameters, then the common step (CommonDraw).
  virtual void Render(DS_2D_Light& layer) = 0;
  virtual void SetMask(const TexturePtr& texture) { mask = texture; }
  virtual std::unique_ptr<DS_FX_Constructor> Clone() const = 0;

  // [SECTION] Not virtual
  // Effect time: the brush clock's phase.
  float Phase() const { return speed.Phase(); }
  const BrushRecord& Record() const { return brush; }
  void SetRecord(const BrushRecord& record) { brush = record; }
  // Whether the brush can draw: an effect, and a mask (or no need of one).
  bool CanDraw() const { return effect != nullptr && (mask != nullptr || everywhere); }
  // Whether its draw reads a copy of the frame: a "MainFX" brush that can draw, unless its effect never
  // reads "Background".
  virtual bool ReadsBackground() const { return CanDraw() && effectMode.Get() != 0; }
  // How far from a pixel, in fractions of the picture, the effect reads "Background" at most; below 0
  // when it may read anywhere. The brushes that shift what they read say how far.
  virtual float BackgroundReach() const { return 0.0f; }

  MediaSpeedParam speed{0, 1.0f, 0.0f};
  MediaParamT<int> effectMode{0};
  DS_HLSLEffectFile effectFile;
  UINTSclaleTo<float> scale{50, 0.02f, 0.0f};
  TexturePtr mask;      // bound at runtime, never stored
  EffectPtr effect;     // bound at runtime, never stored
  MaskBounds maskBounds;  // where the mask is not zero; bound with it
  // Not stored: the brush covers the whole picture and has no mask (the underwater layer's own brush). It
  // reads a copy of the whole frame, whatever its mode, and draws with the effect's "Whole" technique,
  // which reads no mask; an effect without one draws its usual technique with the mask unbound, which
  // reads as opaque.
  bool everywhere = false;

 protected:
  DS_FX_Constructor(const DS_FX_Constructor& other);
  // The defaults a concrete brush sets: the speed's value and scale, the effect file in the shared
  // library, and the scale's value.
  DS_FX_Constructor(unsigned speedValue, float speedScale, int effectId, unsigned scaleValue = 50);

  // The "DS_FX_Constructor" section (current version 2), which ends with the constructor section.
  void ReadFxSection(DS_IOF_Virtual& ar);
  void WriteFxSection(DS_IOF_Virtual& ar) const;

  // The step every brush ends its Render with: technique, "Scale", "Mask", "Background" and
  // "BackgroundPlace", then the draw of the picture quad's part under the mask.
  void CommonDraw(DS_2D_Light& layer);
  // The same without "Scale", for brushes that set it themselves or have none.
  void DrawThrough(DS_2D_Light& layer);

 private:
  BrushRecord brush;
  PicturePartQuad maskQuad_;  // the picture quad's part under the mask
};

// The runtime brush: forwards the slide's calls to its clone.
class DS_BrushObj final : public DS_ABObj {
 public:
  explicit DS_BrushObj(std::unique_ptr<DS_FX_Constructor> clone);

  void Render(DS_2D_Light& layer) override { fx->Render(layer); }
  void DrawOutline(DS_2D_Light& layer, int) override { fx->OutlineHook(layer); }
  void Update(float time) override { fx->Update(time); }
  void Reposition() override {}
  int NeedsBackground() override { return fx->ReadsBackground() ? fx->effectMode.Get() : 0; }

  DS_FX_Constructor* fx;  // NOTE: not owned; the clone, which DS_ABObj owns
};
