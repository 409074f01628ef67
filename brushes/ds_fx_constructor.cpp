#include "brushes/ds_fx_constructor.h"

#include "document/current.h"
#include "layers/ds_2d_light.h"

namespace {

constexpr std::uint32_t kFxVersion = 2;

BrushRecord FreshRecord() { return BrushRecord{NewGuid(), {}, true}; }

}  // namespace

DS_FX_Constructor::DS_FX_Constructor() : brush(FreshRecord()) {}

DS_FX_Constructor::DS_FX_Constructor(unsigned speedValue, float speedScale, int effectId, unsigned scaleValue)
    : speed(speedValue, speedScale, 0.0f),
      effectFile(u"common_res.dll", effectId),
      scale(scaleValue, 0.02f, 0.0f),
      brush(FreshRecord()) {}

DS_FX_Constructor::DS_FX_Constructor(const DS_FX_Constructor& other)
    : DS_ABObj_Constructor(other),
      speed(other.speed),
      effectMode(other.effectMode.Get()),
      effectFile(other.effectFile.Name(), other.effectFile.Number()),
      scale(other.scale),
      mask(other.mask),
      effect(other.effect),
      maskBounds(other.maskBounds),
      brush(other.brush) {}

DS_FX_Constructor::~DS_FX_Constructor() = default;

std::unique_ptr<DS_ABObj> DS_FX_Constructor::CreateObject() { return std::make_unique<DS_BrushObj>(Clone()); }

void DS_FX_Constructor::ResetBrush() {
  mask = nullptr;
  maskBounds = {};
  brush = FreshRecord();
}

void DS_FX_Constructor::BindResources(TexturePtr& entry) {
  DS_DocResManager* store = CurrentResourceManager();
  effect = store != nullptr ? store->GetEffect(effectFile) : nullptr;
  maskBounds = store != nullptr ? store->GetMaskBounds(brush) : MaskBounds{};
  SetMask(entry);
  if (store == nullptr) return;
  if (!effect) {
    store->WarnBrushOnce("brush \"" + ToUtf8(name) + "\": no effect for " + ToUtf8(effectFile.Name()) + " " +
                         std::to_string(effectFile.Number()));
  } else if (!mask && !everywhere) {
    store->WarnBrushOnce("brush \"" + ToUtf8(name) + "\": no mask " + ToUtf8(GuidText(brush.id)) + " in the document");
  }
}

void DS_FX_Constructor::Update(float time) { speed.Update(time); }

void DS_FX_Constructor::ReadFxSection(DS_IOF_Virtual& ar) {
  const std::uint32_t version = ReadSectionVersion(ar);
  speed.Read(ar);
  effectMode.Read(ar);
  ds_string id;
  ar.ReadString(id);
  // A braced GUID; any other text names no mask (the null id), as the system's parser leaves it.
  brush.id = GuidFromText(id).value_or(Guid{});
  ar.ReadString(brush.text);
  ar.ReadBool(brush.flag);
  effectFile.Read(ar);
  if (version > 1) scale.Read(ar);
  ReadConstructorSection(ar);
}

void DS_FX_Constructor::WriteFxSection(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_FX_Constructor", kFxVersion);
  speed.Write(ar);
  effectMode.Write(ar);
  ar.WriteString(GuidText(brush.id));
  ar.WriteString(brush.text);
  ar.WriteBool(brush.flag);
  effectFile.Write(ar);
  scale.Write(ar);
  WriteConstructorSection(ar);
}

void DS_FX_Constructor::CommonDraw(DS_2D_Light& layer) {
  if (effect) {
    const auto w = static_cast<float>(layer.PictureWidth()), h = static_cast<float>(layer.PictureHeight());
    const float s = scale.Result();
    effect->SetFloatArray("Scale", {(w / h) / s, 1.0f / s});
  }
  DrawThrough(layer);
}

void DS_FX_Constructor::DrawThrough(DS_2D_Light& layer) {
  if (!CanDraw()) return;
  const bool fx = effectMode.Get() != 0;
  const MaskBounds& b = everywhere ? MaskBounds{0.0f, 0.0f, 1.0f, 1.0f} : maskBounds;
  if (b.Empty()) return;
  // "MainFX" reads what lies beneath from a copy of the frame: the mask's part of it, grown by as far
  // as the effect reaches (or all of it, for an effect that may read anywhere); so does a brush over the
  // whole picture, which redraws the whole slide. "Main" reads the picture.
  if (fx || everywhere) {
    const float r = BackgroundReach();
    const bool anywhere = r < 0.0f;
    layer.CaptureBeneath(anywhere ? -1e3f : b.left - r, anywhere ? -1e3f : b.top - r, anywhere ? 1e3f : b.right + r,
                         anywhere ? 1e3f : b.bottom + r);
  }
  effect->SetTexture("Background", layer.GetBackground());
  const D3DXVECTOR4 place = layer.BackgroundPlace();
  effect->SetVector("BackgroundPlace", &place);
  if (everywhere) {
    if (FAILED(effect->SetTechnique("Whole"))) effect->SetTechnique(fx ? "MainFX" : "Main");
    effect->SetTexture("Mask", nullptr);
    return layer.DrawWithEffect(layer.GetPictureQuad(), *effect);
  }
  effect->SetTechnique(fx ? "MainFX" : "Main");
  effect->SetTexture("Mask", mask);
  // The effect draws only where the mask may be; the frame elsewhere already holds what lies beneath.
  layer.DrawWithEffect(maskQuad_.For(layer, b.left, b.top, b.right, b.bottom), *effect);
}

DS_BrushObj::DS_BrushObj(std::unique_ptr<DS_FX_Constructor> clone) : fx(clone.get()) {
  constructor = std::move(clone);
  DS_DocResManager* store = CurrentResourceManager();
  TexturePtr none;
  fx->BindResources(store != nullptr ? store->GetMaskTexture(fx->Record()) : none);
}
