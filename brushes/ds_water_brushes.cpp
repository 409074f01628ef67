/*
 * Derives the shader inputs for three water effects from their settings and the brush phase, and
 * estimates how far each reads away from its own pixel. The wave and water brushes keep direction
 * vectors in step with the stored angle through listeners, which each constructor, copying
 * included, binds to its own object. Render sends these values to the effect and then calls
 * CommonDraw; DS_WaterFX also needs BindResources for its bump texture and Update for its spin
 * matrix beforehand. Fields are read in the order they are written, after the header.
 */
#include "brushes/ds_water_brushes.h"

#include <cmath>

#include "layers/ds_2d_light.h"
#include "params/bound_control.h"

namespace {

constexpr std::uint32_t kVersion = 1;

// (1, 0, 0) and (0, 1, 0) or (−1, 0, 0) turned about z by a.
D3DXVECTOR4 Turned(float x, float y, float a) {
  D3DXMATRIX r;
  D3DXMatrixRotationZ(&r, a);
  D3DXVECTOR3 v{x, y, 0.0f};
  // Only the rotation part applies to a normal, and input and output may be the same vector: (1,
  // 0) turned by 90° gives (0, 1).
  D3DXVec3TransformNormal(&v, &v, &r);
  return {v.x, v.y, v.z, 1.0f};
}

}  // namespace

// [SECTION] Waves

DS_WavesFX::DS_WavesFX() : DS_FX_Constructor(25, 1.0f, 77) { Listen(); }

DS_WavesFX::DS_WavesFX(const DS_WavesFX& other)
    : DS_FX_Constructor(other),
      amplitude(other.amplitude),
      wavelength(other.wavelength),
      direction(other.direction.Get()),
      reverseNormal(other.reverseNormal.Get()) {
  Listen();
}

// Both parameters lead to Recompute, since the second vector depends on the angle and on the flag.
// Clearing first keeps a repeated call from binding twice.
void DS_WavesFX::Listen() {
  listeners_.clear();
  listeners_.push_back(BindMethod(direction, *this, &DS_WavesFX::Recompute));
  listeners_.push_back(BindMethod(reverseNormal, *this, &DS_WavesFX::Recompute));
  Recompute();
}

void DS_WavesFX::Recompute() {
  const float a = (360.0f - static_cast<float>(direction.Get() % 360u)) * 3.1415927f / 180.0f;
  directionVector = Turned(1.0f, 0.0f, a);
  // For direction 90, a is 270° and directionVector is (0, −1). The second vector is then (1, 0),
  // at right angles to it, or (0, 1) with the flag set, which is the direction itself turned
  // around.
  normalVector = reverseNormal.Get() == 0 ? Turned(0.0f, 1.0f, a) : Turned(-1.0f, 0.0f, a);
}

void DS_WavesFX::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  amplitude.Read(ar);
  wavelength.Read(ar);
  direction.Read(ar);
  reverseNormal.Read(ar);
  ReadFxSection(ar);
}

void DS_WavesFX::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_WavesFX", kVersion);
  amplitude.Write(ar);
  wavelength.Write(ar);
  direction.Write(ar);
  reverseNormal.Write(ar);
  WriteFxSection(ar);
}

std::unique_ptr<DS_FX_Constructor> DS_WavesFX::Clone() const {
  return std::unique_ptr<DS_FX_Constructor>(new DS_WavesFX(*this));
}

// The read is shifted across the waves by the amplitude at most.
float DS_WavesFX::BackgroundReach() const { return std::fabs(amplitude.Result()); }

void DS_WavesFX::Render(DS_2D_Light& layer) {
  if (effect) {
    effect->SetFloatArray("direction", {-directionVector.x, -directionVector.y});
    effect->SetFloatArray("direction_n", {normalVector.x, normalVector.y});
    // Waves per unit length, so 0.025 gives 40; the wavelength must not be 0.
    effect->SetFloat("frequency", 1.0f / wavelength.Result());
    effect->SetFloat("amplitude", amplitude.Result());
    effect->SetFloat("time", Phase() * 0.08f);
  }
  CommonDraw(layer);
}

// [SECTION] Underwater

DS_UnderwaterFX::DS_UnderwaterFX() : DS_FX_Constructor(25, 1.0f, 88) {}

DS_UnderwaterFX::DS_UnderwaterFX(const DS_UnderwaterFX& other)
    : DS_FX_Constructor(other),
      amplitude(other.amplitude),
      wavelength(other.wavelength) {}

void DS_UnderwaterFX::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  amplitude.Read(ar);
  wavelength.Read(ar);
  ReadFxSection(ar);
}

void DS_UnderwaterFX::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_UnderwaterFX", kVersion);
  amplitude.Write(ar);
  wavelength.Write(ar);
  WriteFxSection(ar);
}

std::unique_ptr<DS_FX_Constructor> DS_UnderwaterFX::Clone() const {
  return std::unique_ptr<DS_FX_Constructor>(new DS_UnderwaterFX(*this));
}

// The swell shifts the read by the amplitude (the swell's length is below 1.5).
float DS_UnderwaterFX::BackgroundReach() const { return std::fabs(amplitude.Result()); }

void DS_UnderwaterFX::Render(DS_2D_Light& layer) {
  if (effect) {
    const float aspect = static_cast<float>(layer.PictureWidth()) / static_cast<float>(layer.PictureHeight());
    // The x frequency is multiplied by the aspect ratio so that waves are equally long in pixels
    // on both axes: for 800 × 400 and a wavelength of 0.1 the pair is (20, 10), 40 pixels each
    // way.
    const float f = 1.0f / wavelength.Result();
    effect->SetFloatArray("frequency", {f * aspect, f});
    effect->SetFloat("amplitude", amplitude.Result());
    effect->SetFloat("time", Phase() * 0.08f);
  }
  CommonDraw(layer);
}

// [SECTION] Water

DS_WaterFX::DS_WaterFX() : DS_FX_Constructor(50, 0.02f, 90, 30) {
  listeners_.push_back(BindMethod(direction, *this, &DS_WaterFX::Recompute));
  Recompute();
}

// The bound texture and spin matrix are copied, while the direction vector is derived again from
// the copied angle.
DS_WaterFX::DS_WaterFX(const DS_WaterFX& other)
    : DS_FX_Constructor(other),
      lens(other.lens),
      bumpScale(other.bumpScale),
      drift(other.drift),
      rippleLength(other.rippleLength),
      direction(other.direction.Get()),
      shadows(other.shadows),
      lightHeight(other.lightHeight),
      color(other.color.Get()),
      bumpMap(other.bumpMap.Name(), other.bumpMap.Number()),
      bumpTexture(other.bumpTexture),
      bumpTransform(other.bumpTransform) {
  listeners_.push_back(BindMethod(direction, *this, &DS_WaterFX::Recompute));
  Recompute();
}

// Without the signed cast a stored −10 would wrap to 4294967286, whose remainder is 246 instead of
// −10. The angle is not mirrored as in DS_WavesFX: 90 gives (0, 1) here.
void DS_WaterFX::Recompute() {
  // The direction is read as a signed number of degrees, and turns counter-clockwise from x.
  const float a = static_cast<float>(static_cast<int>(direction.Get()) % 360) * 3.1415927f / 180.0f;
  directionVector = Turned(1.0f, 0.0f, a);
}

void DS_WaterFX::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  lens.Read(ar);
  bumpScale.Read(ar);
  drift.Read(ar);
  rippleLength.Read(ar);
  direction.Read(ar);
  shadows.Read(ar);
  lightHeight.Read(ar);
  color.Read(ar);
  bumpMap.Read(ar);
  ReadFxSection(ar);
}

void DS_WaterFX::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_WaterFX", kVersion);
  lens.Write(ar);
  bumpScale.Write(ar);
  drift.Write(ar);
  rippleLength.Write(ar);
  direction.Write(ar);
  shadows.Write(ar);
  lightHeight.Write(ar);
  color.Write(ar);
  bumpMap.Write(ar);
  WriteFxSection(ar);
}

std::unique_ptr<DS_FX_Constructor> DS_WaterFX::Clone() const {
  return std::unique_ptr<DS_FX_Constructor>(new DS_WaterFX(*this));
}

void DS_WaterFX::BindResources(TexturePtr& entry) {
  const FrameSet& bump = bumpMap.GetImage();
  // Only the first frame is used, so an animated bump map stays still; with no frames the texture
  // is null.
  bumpTexture = bump.frames.empty() ? nullptr : bump.frames.front();
  DS_FX_Constructor::BindResources(entry);
}

void DS_WaterFX::Update(float time) {
  DS_FX_Constructor::Update(time);
  // The angle is 4.5 radians per unit of phase, a full turn about every 1.4 units. At phase 0 the
  // matrix is m times the identity.
  const float a = (Phase() * 0.5f) * 9.0f;
  const float m = bumpScale.Result();
  bumpTransform = {m * std::cos(a), -m * std::sin(a), m * std::sin(a), m * std::cos(a)};
}

DS_WaterFX::Lens DS_WaterFX::LensTerms() const {
  // P = 0 and P = 1 (stored 0 and 10,000) would divide by zero; the nearest stored step stands in.
  constexpr float kStep = 0.0001f;
  float p = lens.Result();
  if (p <= 0.0f) p = kStep;
  // Half a step of tolerance catches a stored 10,000 despite rounding and leaves 9,999 and 10,001
  // alone. R is then about 10,000 rather than infinite.
  if (std::fabs(p - 1.0f) < kStep * 0.5f) p = 1.0f - kStep;
  // A stored 20 gives P = 0.002, Q = 999 and R ≈ 1.033. Q falls below 0 when P exceeds 2, and the
  // clamp keeps the root real there.
  const float q = 2.0f / p - 1.0f;
  return {p, (std::sqrt(std::fmax(q, 0.0f)) + q) / (q - 1.0f)};
}

// The refraction: the bump vector (each of its two reads at most 1 per axis, the second halved) turned
// by the spin matrix of scale m, plus the slope (below 1.1) times the lens strength.
float DS_WaterFX::BackgroundReach() const {
  const float m = std::fabs(bumpScale.Result());
  const float r = LensTerms().r;
  // The two reads add up to 1.5 per axis, hence 1.5 × √2 on the diagonal. R below 1 adds nothing.
  // With m = 0.02 and R = 1.033 the reach is about 0.042 + 0.036 = 0.078.
  return 1.5f * std::sqrt(2.0f) * m + 1.1f * 0.18f * std::sqrt(std::fmax(r - 1.0f, 0.0f));
}

void DS_WaterFX::Render(DS_2D_Light& layer) {
  if (effect) {
    effect->SetTexture("BumpMap", bumpTexture);
    effect->SetFloatArray("BampTrans", bumpTransform.data(), 4);
    // The same terms feed BackgroundReach, so a change to LensTerms moves the drawn refraction and
    // its reach together.
    const auto [p, r] = LensTerms();
    effect->SetFloatArray("P1", {p - 1.0f, -1.0f, p - 1.0f});
    effect->SetFloatArray("P2", {1.0f, r, 1.0f});
    effect->SetFloat("Time", Phase() * 2.0f);
    const float dx = directionVector.x, dy = directionVector.y;
    // The ripple length divides, so it must not be 0, while the drift multiplies and may be 0,
    // which stops that scroll.
    effect->SetFloatArray("Direction1", {-dx * 0.5f / rippleLength.Result(), -dy * 0.5f / rippleLength.Result()});
    effect->SetFloatArray("Direction2", {-dx * 0.5f * drift.Result(), -dy * 0.5f * drift.Result()});
    effect->SetFloat("Shadows", shadows.Result());
    const float h = lightHeight.Result();
    // Scales (1, 2, h) to unit length: h = 2 gives a length of 3 and (1/3, 2/3, 2/3).
    const float length = std::sqrt(1.0f + 4.0f + h * h);
    effect->SetFloatArray("Vhalf", {1.0f / length, 2.0f / length, h / length});
    const std::uint32_t c = color.Get();
    // Red sits in the lowest byte, so 0x0000FF becomes (1, 0, 0).
    effect->SetFloatArray("Color", {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
              static_cast<float>((c >> 16) & 0xFF) / 255.0f});
  }
  CommonDraw(layer);
}
