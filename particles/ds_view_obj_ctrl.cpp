/*
 * Keeps an object's view rectangle in two forms, whole-pixel edges and fractions of the picture
 * frame, and runs its effect clock. A pixel edge that is set passes through its binding to a
 * setter, which divides by the frame size; SyncRectangle multiplies back and truncates. Drawing
 * and hit limits come from the fractions, so they follow a changed frame at once, while the
 * integer edges wait for the next sync. Reading and writing keep both forms, in one fixed field
 * order.
 */
#include "particles/ds_view_obj_ctrl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "layers/screen_view.h"
#include "params/bound_control.h"

namespace {

constexpr std::uint32_t kViewVersion = 2;

// Truncated toward zero; a value outside int (or NaN, from a damaged fraction) gives the nearest end
// (0 for NaN) instead of an undefined conversion.
int TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  // The largest int has no exact float and rounds up to 2147483648, so the test must be >=: that
  // value itself would already overflow the conversion.
  const float limit = static_cast<float>(std::numeric_limits<int>::max());
  if (value >= limit) return std::numeric_limits<int>::max();
  if (value <= -limit) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

void SetEdge(MediaParamT<int>& edge, float pixels) {
  const int p = TruncateToInt(pixels);
  // Setting an edge makes its binding recompute the fraction from the truncated pixel, so an
  // unchanged edge is left alone. With a frame 1000 wide, left = 0.3335 gives 333, and setting
  // that would turn the fraction into 0.333.
  if (p != edge.Get()) edge.Set(p);
}

}  // namespace

float PictureFrameWidth() {
  const float w = CurrentPictureFrame().width;
  return w > 0.0f ? w : 1.0f;
}

float PictureFrameHeight() {
  const float h = CurrentPictureFrame().height;
  return h > 0.0f ? h : 1.0f;
}

DS_ViewObjCtrl::DS_ViewObjCtrl() {
  // Syncing comes before binding, so that these first edge values cannot write their truncated
  // pixels back into the fractions.
  SyncRectangle();
  BindRectangle();
}

DS_ViewObjCtrl::DS_ViewObjCtrl(const DS_ViewObjCtrl& other)
    : DS_ABObj_Constructor(other),
      speed(other.speed.Get()),
      viewFlag(other.viewFlag),
      left(other.left),
      right(other.right),
      top(other.top),
      bottom(other.bottom) {
  SyncRectangle();
  BindRectangle();
}

DS_ViewObjCtrl::~DS_ViewObjCtrl() = default;

void DS_ViewObjCtrl::BindRectangle() {
  edgeBindings_.clear();
  edgeBindings_.push_back(BindMethod<int>(rectangle.left, *this, &DS_ViewObjCtrl::SetLeftEdge));
  edgeBindings_.push_back(BindMethod<int>(rectangle.right, *this, &DS_ViewObjCtrl::SetRightEdge));
  edgeBindings_.push_back(BindMethod<int>(rectangle.top, *this, &DS_ViewObjCtrl::SetTopEdge));
  edgeBindings_.push_back(BindMethod<int>(rectangle.bottom, *this, &DS_ViewObjCtrl::SetBottomEdge));
}

void DS_ViewObjCtrl::SetLeftEdge(int a) { left = static_cast<float>(a) / PictureFrameWidth(); }
void DS_ViewObjCtrl::SetRightEdge(int a) { right = static_cast<float>(a) / PictureFrameWidth(); }
void DS_ViewObjCtrl::SetTopEdge(int a) { top = static_cast<float>(a) / PictureFrameHeight(); }
void DS_ViewObjCtrl::SetBottomEdge(int a) { bottom = static_cast<float>(a) / PictureFrameHeight(); }

void DS_ViewObjCtrl::SyncRectangle() {
  SetEdge(rectangle.left, left * PictureFrameWidth());
  SetEdge(rectangle.right, right * PictureFrameWidth());
  SetEdge(rectangle.top, top * PictureFrameHeight());
  SetEdge(rectangle.bottom, bottom * PictureFrameHeight());
}

// Not truncated, so these can differ from the integer edges by a part of a pixel: 0.3335 of 1000
// is 333.5 here and 333 in the rectangle.
float DS_ViewObjCtrl::PixelLeft() const { return left * PictureFrameWidth(); }
float DS_ViewObjCtrl::PixelRight() const { return right * PictureFrameWidth(); }
float DS_ViewObjCtrl::PixelTop() const { return top * PictureFrameHeight(); }
float DS_ViewObjCtrl::PixelBottom() const { return bottom * PictureFrameHeight(); }

std::array<DX_V::PT, 4> RectangleStrip(float l, float t, float r, float b) {
  return {DX_V::PT{l, b, 1.0f, 0.0f, 1.0f}, DX_V::PT{l, t, 1.0f, 0.0f, 0.0f}, DX_V::PT{r, b, 1.0f, 1.0f, 1.0f},
          DX_V::PT{r, t, 1.0f, 1.0f, 0.0f}};
}

std::array<DX_V::PT, 4> DS_ViewObjCtrl::GetQuad() const {
  return RectangleStrip(PixelLeft(), PixelTop(), PixelRight(), PixelBottom());
}

void DS_ViewObjCtrl::Advance(float time) {
  // Backwards counts as forwards, so a slide that starts again still moves its objects on.
  const float d = std::min(std::fabs(time - lastTime), 0.2f);
  // At speed 50 a frame of 0.016 s adds 0.016 × 50 × 0.02 = 0.016; at speed 100 it adds 0.032. A
  // pause of 3 s counts as 0.2 s.
  step = d * static_cast<float>(speed.Get()) * 0.02f;
  elapsed += step;
  lastTime = time;
}

void DS_ViewObjCtrl::ReadViewSection(DS_IOF_Virtual& ar) {
  const std::uint32_t w = ReadSectionVersion(ar);
  rectangle.Read(ar);
  // Read after the edges, so the stored fractions replace whatever the edge bindings may have
  // computed.
  ar.ReadFloat(left);
  ar.ReadFloat(right);
  ar.ReadFloat(top);
  ar.ReadFloat(bottom);
  ar.ReadBool(viewFlag);
  // Version 1 has no speed field; the object then keeps the speed it already had.
  if (w > 1) speed.Read(ar);
  ReadConstructorSection(ar);
}

void DS_ViewObjCtrl::WriteViewSection(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_ViewObjCtrl", kViewVersion);
  rectangle.Write(ar);
  ar.WriteFloat(left);
  ar.WriteFloat(right);
  ar.WriteFloat(top);
  ar.WriteFloat(bottom);
  ar.WriteBool(viewFlag);
  speed.Write(ar);
  WriteConstructorSection(ar);
}
