/*
 * Turns stored settings and the brush phase into shader inputs for brushes that shift or tile what
 * lies under the painted area, and saves and loads those settings. In the animated brushes Update
 * derives the frame's values into members and Render hands them to the effect before CommonDraw,
 * so Update has to run before Render, and the pattern also needs BindResources before it shows.
 * Each Write puts a named header before its fields, while the matching Read starts behind that
 * header and must keep the same order, since the stream has no field tags.
 */
#include "brushes/ds_move_pattern.h"

#include <cmath>

#include "brushes/noise.h"
#include "layers/ds_2d_light.h"
#include "params/bound_control.h"

namespace {

constexpr std::uint32_t kVersion = 1;

// Tells a library name by its last three letters in either case: setting bit 0x20 turns D (0x44)
// into d (0x64). Names under three units are rejected first, as the subtraction below would wrap.
bool NamesLibrary(const ds_string& name) {
  if (name.size() < 3) return false;
  const std::u16string_view end(name.data() + name.size() - 3, 3);
  return (end[0] | 0x20) == u'd' && (end[1] | 0x20) == u'l' && (end[2] | 0x20) == u'l';
}

}  // namespace

// [SECTION] Direction and motion

DS_DirectionBased::DS_DirectionBased(unsigned amountValue, float amountScale, unsigned speedValue, float speedScale,
                                     int effectId)
    : DS_FX_Constructor(speedValue, speedScale, effectId), amount(amountValue, amountScale, 0.0f) {
  // The binding refreshes the vector when the direction changes later; the direct call below fills
  // it for the starting value.
  listeners_.push_back(BindMethod(direction, *this, &DS_DirectionBased::Recompute));
  Recompute();
}

DS_DirectionBased::DS_DirectionBased(const DS_DirectionBased& other)
    : DS_FX_Constructor(other),
      amount(other.amount),
      direction(other.direction.Get()) {
  // A copy needs a binding to its own direction, because the source's listeners are owned by the
  // source and update its vector.
  listeners_.push_back(BindMethod(direction, *this, &DS_DirectionBased::Recompute));
  Recompute();
}

void DS_DirectionBased::Recompute() {
  // The modulo folds full turns and the subtraction mirrors the angle: 450 becomes 90, a is 270°,
  // and the vector is (0, −1).
  const float a = (360.0f - static_cast<float>(direction.Get() % 360u)) * 3.1415927f / 180.0f;
  directionVector = {std::cos(a), std::sin(a), 0.0f, 1.0f};
}

void DS_DirectionBased::ReadDirectionSection(DS_IOF_Virtual& ar) {
  // Consumes the nested header from WriteDirectionSection and drops its version. Without this call
  // amount would be read from header bytes.
  ReadSectionVersion(ar);
  amount.Read(ar);
  direction.Read(ar);
}

void DS_DirectionBased::WriteDirectionSection(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_DirectionBased", kVersion);
  amount.Write(ar);
  direction.Write(ar);
}

DS_MoveFX::DS_MoveFX() : DS_DirectionBased(50, 0.0002f, 50, 0.02f, 91) {}

DS_MoveFX::DS_MoveFX(const DS_MoveFX& other)
    : DS_DirectionBased(other), motionMode(other.motionMode.Get()), displacement(other.displacement) {}

void DS_MoveFX::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  motionMode.Read(ar);
  ReadDirectionSection(ar);
  ReadFxSection(ar);
}

void DS_MoveFX::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_MoveFX", kVersion);
  motionMode.Write(ar);
  WriteDirectionSection(ar);
  WriteFxSection(ar);
}

std::unique_ptr<DS_FX_Constructor> DS_MoveFX::Clone() const {
  return std::unique_ptr<DS_FX_Constructor>(new DS_MoveFX(*this));
}

void DS_MoveFX::Update(float time) {
  // The base goes first so that Phase() is read after it has handled the new time.
  DS_FX_Constructor::Update(time);
  // Both motions stay within −1 … 1. The noise has one octave, so 0.5 has no effect, and its
  // argument moves 50 / 75 of a lattice step per unit of phase: a new random value every 1.5
  // units.
  const float w = motionMode.Get() == 1 ? Noise(50.0f * Phase(), 75.0f, 0.5f, 1) : std::sin(Phase());
  const float b = w * amount.Result();
  displacement = {directionVector.x * b, directionVector.y * b};
}

// The direction has unit length and the swing never exceeds 1, so the displacement is at most the
// amount, whatever the phase.
float DS_MoveFX::BackgroundReach() const { return std::hypot(directionVector.x, directionVector.y) * std::fabs(amount.Result()); }

void DS_MoveFX::Render(DS_2D_Light& layer) {
  if (effect) effect->SetFloatArray("Direction", {displacement[0], displacement[1]});
  CommonDraw(layer);
}

// [SECTION] Pattern

DS_PatternBrush::DS_PatternBrush() : DS_FX_Constructor(50, 0.02f, 78) {}

// Bound frames, delays and the animation position are copied too, so a clone can go on from the
// same frame without being bound again.
DS_PatternBrush::DS_PatternBrush(const DS_PatternBrush& other)
    : DS_FX_Constructor(other),
      pattern(other.pattern.Name(), other.pattern.Number()),
      flipV(other.flipV.Get()),
      flipU(other.flipU.Get()),
      angle(other.angle.Get()),
      patternSize(other.patternSize),
      shiftX(other.shiftX),
      shiftY(other.shiftY),
      frames(other.frames),
      delays(other.delays),
      patternWidth(other.patternWidth),
      patternHeight(other.patternHeight),
      frameIndex(other.frameIndex),
      lastSwitch(other.lastSwitch) {}

void DS_PatternBrush::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  pattern.Read(ar);
  flipV.Read(ar);
  flipU.Read(ar);
  angle.Read(ar);
  patternSize.Read(ar);
  shiftX.Read(ar);
  shiftY.Read(ar);
  ReadFxSection(ar);
}

void DS_PatternBrush::WritePatternSection(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_PatternBrush", kVersion);
  pattern.Write(ar);
  flipV.Write(ar);
  flipU.Write(ar);
  angle.Write(ar);
  patternSize.Write(ar);
  shiftX.Write(ar);
  shiftY.Write(ar);
  WriteFxSection(ar);
}

void DS_PatternBrush::Write(DS_IOF_Virtual& ar) const { WritePatternSection(ar); }

std::unique_ptr<DS_FX_Constructor> DS_PatternBrush::Clone() const {
  return std::unique_ptr<DS_FX_Constructor>(new DS_PatternBrush(*this));
}

void DS_PatternBrush::BindResources(TexturePtr& entry) {
  DS_FX_Constructor::BindResources(entry);
  // The pattern's name decides the lookup: a library resource or an image file.
  const FrameSet& set = NamesLibrary(pattern.Name()) ? pattern.GetLibraryImage() : pattern.GetImage();
  frames = set.frames;
  delays = set.delays;
  patternWidth = set.width;
  patternHeight = set.height;
  // The new set may have fewer frames than the last, so the animation starts over.
  frameIndex = 0;
}

void DS_PatternBrush::Update(float time) {
  DS_FX_Constructor::Update(time);
  const float t = Phase();
  // A phase that has run backwards restarts the wait; otherwise the frame would stand still until
  // the phase caught up.
  if (t - lastSwitch < 0.0f) lastSwitch = t;
  // At most one frame is advanced per call, and the wait restarts at t: with a delay of 0.1 and
  // 0.35 elapsed, one step is taken and the rest is dropped. Without delays the image stands
  // still.
  if (!delays.empty() && delays[frameIndex % delays.size()] < t - lastSwitch) {
    lastSwitch = t;
    frameIndex = static_cast<std::uint32_t>((frameIndex + 1) % delays.size());
  }
}

void DS_PatternBrush::Render(DS_2D_Light& layer) {
  // A height of 0 means no pattern is bound; nothing is drawn, and the divisions by the height
  // below are avoided.
  if (patternHeight == 0) return;
  if (effect) {
    if (!frames.empty()) effect->SetTexture("Pattern", frames[frameIndex % frames.size()]);
    effect->SetFloatArray("scale", {static_cast<float>(patternWidth) / static_cast<float>(patternHeight), 1.0f});
    effect->SetFloatArray("offset", {shiftX.Result(), shiftY.Result()});
    const float p = patternSize.Result();
    // Repeats across the picture: 800 pixels over a 200 pixel pattern at size 1 give 4, at size 2
    // give 2. A negative count mirrors that axis.
    float sx = static_cast<float>(layer.PictureWidth()) / (static_cast<float>(patternWidth) * p);
    float sy = static_cast<float>(layer.PictureHeight()) / (static_cast<float>(patternHeight) * p);
    if (flipU.Get() != 0) sx = -sx;
    if (flipV.Get() != 0) sy = -sy;
    D3DXMATRIX scaling, rotation;
    D3DXMatrixScaling(&scaling, sx, sy, 1.0f);
    D3DXMatrixRotationZ(&rotation, static_cast<float>(angle.Get() % 360u) * 3.1415927f / 180.0f);
    // Row vectors are scaled first, then turned. With sx = 4, sy = 3 and 90° the four values are
    // (0, 4, −3, 0).
    const D3DXMATRIX m = scaling * rotation;
    const float transform[4] = {m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1]};
    effect->SetFloatArray("coord_transf", transform, 4);
  }
  CommonDraw(layer);
}

// The caller has taken the outer header; the inner "DS_PatternBrush" header is consumed here
// before the base reads the fields.
void DS_PatternBrushC::Read(DS_IOF_Virtual& ar, std::uint32_t) { DS_PatternBrush::Read(ar, ReadSectionVersion(ar)); }

void DS_PatternBrushC::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_PatternBrushC", kVersion);
  WritePatternSection(ar);
}

// [SECTION] Background copy

DS_BackgroundCopy::DS_BackgroundCopy() : DS_FX_Constructor(0, 1.0f, 75) {}

DS_BackgroundCopy::DS_BackgroundCopy(const DS_BackgroundCopy& other)
    : DS_FX_Constructor(other), yFlag(other.yFlag.Get()), xFlag(other.xFlag.Get()) {
  sourceRectangle.left.Set(other.sourceRectangle.left.Get());
  sourceRectangle.right.Set(other.sourceRectangle.right.Get());
  sourceRectangle.top.Set(other.sourceRectangle.top.Get());
  sourceRectangle.bottom.Set(other.sourceRectangle.bottom.Get());
  sourceRectangle.centreX.Set(other.sourceRectangle.centreX.Get());
  sourceRectangle.centreY.Set(other.sourceRectangle.centreY.Get());
}

void DS_BackgroundCopy::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  sourceRectangle.Read(ar);
  yFlag.Read(ar);
  xFlag.Read(ar);
  ReadFxSection(ar);
}

void DS_BackgroundCopy::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_BackgroundCopy", kVersion);
  sourceRectangle.Write(ar);
  yFlag.Write(ar);
  xFlag.Write(ar);
  WriteFxSection(ar);
}

std::unique_ptr<DS_FX_Constructor> DS_BackgroundCopy::Clone() const {
  return std::unique_ptr<DS_FX_Constructor>(new DS_BackgroundCopy(*this));
}

void DS_BackgroundCopy::Render(DS_2D_Light& layer) {
  if (effect) {
    // The centre becomes a fraction of the picture, and a set flag adds one whole picture: 200 of
    // 800 gives 0.25, or 1.25 with xFlag.
    float x = static_cast<float>(sourceRectangle.centreX.Get()) / static_cast<float>(layer.PictureWidth());
    float y = static_cast<float>(sourceRectangle.centreY.Get()) / static_cast<float>(layer.PictureHeight());
    if (xFlag.Get() != 0) x += 1.0f;
    if (yFlag.Get() != 0) y += 1.0f;
    effect->SetFloatArray("offset", {x, y});
  }
  CommonDraw(layer);
}
