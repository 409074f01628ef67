/*
 * Stores the clock's settings, keeps its rectangle in step with its centre and size, and turns the
 * hands to the local time. Centre and size are what count: the four edges are worked out from them
 * again when the root's animator is made and whenever the size or the rectangle changes. Face and
 * hands are one mesh with two textures, the hands being thin, shifted copies on child frames. The
 * time is read anew for each hand in each frame, so the hands keep no state of their own.
 */
#include "objects3d/ds_clock_constructor.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "document/ds_iof_item.h"
#include "objects3d/local_time.h"
#include "objects3d/transforms.h"

namespace {
constexpr std::uint32_t kClockVersion = 1;
}  // namespace

// [SECTION] Constructor

DS_ClockConstructor::DS_ClockConstructor() {
  size.Set(400);
  texture.Set(u"common_res.dll", 71);
  mesh.Set(u"common_res.dll", 70);
  // Centres the clock on the picture. For a 1920 × 1080 picture and size 400 the centre is (960,
  // 540), with edges 760 and 1160 across and 340 and 740 down.
  const int cx = static_cast<int>(PictureFrameWidth() / 2.0f), cy = static_cast<int>(PictureFrameHeight() / 2.0f);
  const int h = static_cast<int>(size.Get() / 2);
  clockRectangle.centreX.Set(cx);
  clockRectangle.centreY.Set(cy);
  clockRectangle.left.Set(cx - h);
  clockRectangle.right.Set(cx + h);
  clockRectangle.top.Set(cy - h);
  clockRectangle.bottom.Set(cy + h);
  faceListener_ = BindMethod(texture, *this, &DS_ClockConstructor::FaceTextureChanged);
}

DS_ClockConstructor::DS_ClockConstructor(const DS_ClockConstructor& other) : DS_3D_Obj_Ctrl(other) {
  for (auto [to, from] : {std::pair{&clockRectangle.left, &other.clockRectangle.left},
                          std::pair{&clockRectangle.right, &other.clockRectangle.right},
                          std::pair{&clockRectangle.top, &other.clockRectangle.top},
                          std::pair{&clockRectangle.bottom, &other.clockRectangle.bottom}}) {
    to->Set(from->Get());
  }
  clockRectangle.centreX.Set(other.clockRectangle.centreX.Get());
  clockRectangle.centreY.Set(other.clockRectangle.centreY.Get());
  handsTexture.Assign(other.handsTexture);
  // The listener is not copied but bound again, so that each control follows its own texture.
  faceListener_ = BindMethod(texture, *this, &DS_ClockConstructor::FaceTextureChanged);
}

void DS_ClockConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t /*version*/) {
  // The same order as in Write: rectangle, hands texture, then the shared section, which ends the
  // record.
  clockRectangle.Read(ar);
  handsTexture.Read(ar);
  ReadObjectSection(ar);
}

void DS_ClockConstructor::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_ClockConstructor", kClockVersion);
  clockRectangle.Write(ar);
  handsTexture.Write(ar);
  WriteObjectSection(ar);
}

std::array<DX_V::PT, 4> DS_ClockConstructor::GetQuad() const {
  const MediaRectangle& r = clockRectangle;
  return RectangleStrip(static_cast<float>(r.left.Get()), static_cast<float>(r.top.Get()),
                        static_cast<float>(r.right.Get()), static_cast<float>(r.bottom.Get()));
}

// All four edges count as inside. The test covers the whole square, corners around a round face
// included.
bool DS_ClockConstructor::HitTest(float x, float y) {
  return x >= static_cast<float>(clockRectangle.left.Get()) && x <= static_cast<float>(clockRectangle.right.Get()) &&
         y >= static_cast<float>(clockRectangle.top.Get()) && y <= static_cast<float>(clockRectangle.bottom.Get());
}

void DS_ClockConstructor::BuildParts(std::vector<MeshPart>& parts) {
  parts.clear();
  parts.resize(2);
  LoadPart(parts[0], mesh, texture);
  LoadPart(parts[1], mesh, handsTexture);
  parts[0].twoSided = true;
  parts[1].twoSided = true;
  // Remembered so that a later change of the face texture can reach the part. The vector belongs
  // to the runtime array, which has to keep it in place while this control can still be notified.
  parts_ = &parts;
}

void DS_ClockConstructor::FaceTextureChanged() {
  // Does nothing before BuildParts has run, nor after the array has emptied its parts on the way
  // down, when this control still exists.
  if (parts_ != nullptr && !parts_->empty()) LoadPart(parts_->front(), mesh, texture);
}

void DS_ClockConstructor::AttachInstances(std::list<FrameTree>& instances, std::vector<MeshPart>& parts) {
  if (parts.size() < 2) return;
  // Cleared first, because the old pointers may belong to instances already removed. The hands are
  // the root's children, the face is the root itself.
  parts[0].frames.clear();
  parts[1].frames.clear();
  for (FrameTree& instance : instances) {
    for (DS_Frame* hand : instance.Root().children) parts[1].frames.push_back(hand);
    parts[0].frames.push_back(&instance.Root());
  }
}

void DS_ClockConstructor::CreateInstance(FrameTree& instance) {
  DS_Frame& root = instance.Root();
  // Together with the scale in AC_Static, 100 mesh units become as many pixels as the size: at
  // size 400 the factor is 0.01 × 400 = 4. The quarter turn about x brings the mesh's x-z plane
  // into the picture plane.
  root.local = Scaling(0.01f) * RotationX(90.0f);
  root.animator = std::make_unique<AC_Static>(*this);
  DS_Frame& hour = instance.AddChild();
  // Squeezes the mesh to a hundredth of its width and 0.3 of its length, then shifts it 10 units
  // along z. The shift precedes the hand's rotation, so the hand swings about the mesh origin and
  // not about its own middle.
  hour.local = Scaling(0.01f, 1.0f, 0.3f) * Translation(0.0f, 0.0f, 10.0f);
  // Kind 1 is the hour hand and kind 0, below, the minute hand; HandAngle tells them apart by this
  // number.
  hour.animator = std::make_unique<AC_ClockArrow>(1);
  DS_Frame& minute = instance.AddChild();
  minute.local = Scaling(0.01f, 1.0f, 0.38f) * Translation(0.0f, 0.0f, 13.0f);
  minute.animator = std::make_unique<AC_ClockArrow>(0);
}

std::unique_ptr<DS_3D_Obj_Ctrl> DS_ClockConstructor::Clone() const {
  return std::unique_ptr<DS_3D_Obj_Ctrl>(new DS_ClockConstructor(*this));
}

// [SECTION] Animators

AC_Static::AC_Static(DS_ClockConstructor& clone) : clone_(&clone) {
  // Also rewrites the edges, so edges read from a document give way to centre ± half the size as
  // soon as an instance is made.
  SizeChanged(clone.size.Get());
  place_ = Translation(static_cast<float>(clone.clockRectangle.centreX.Get()),
                       static_cast<float>(clone.clockRectangle.centreY.Get()), 0.0f);
  sizeListener_ = BindMethod<unsigned>(clone.size, *this, &AC_Static::SizeChanged);
  rectangleListener_ = BindMethod(clone.clockRectangle, *this, &AC_Static::RectangleChanged);
}

// The position comes last and so is not scaled: the clock grows about its centre.
void AC_Static::Animate(DS_Frame& frame) { frame.world = scale_ * frame.local * place_; }

void AC_Static::SetEdges(unsigned s) {
  MediaRectangle& r = clone_->clockRectangle;
  // In 64 bits and clamped, so that a damaged size or centre cannot overflow an edge.
  const auto h = static_cast<std::int64_t>(s / 2);
  const auto edge = [](std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  r.left.Set(edge(std::int64_t{r.centreX.Get()} - h));
  r.right.Set(edge(std::int64_t{r.centreX.Get()} + h));
  r.top.Set(edge(std::int64_t{r.centreY.Get()} - h));
  r.bottom.Set(edge(std::int64_t{r.centreY.Get()} + h));
}

void AC_Static::SizeChanged(unsigned s) {
  SetEdges(s);
  scale_ = Scaling(static_cast<float>(s));
}

// The size is left alone, so moving a single edge has no lasting effect: it is set back from the
// centre. Moving the centre moves the clock.
void AC_Static::RectangleChanged() {
  SetEdges(clone_->size.Get());
  place_ = Translation(static_cast<float>(clone_->clockRectangle.centreX.Get()),
                       static_cast<float>(clone_->clockRectangle.centreY.Get()), 0.0f);
}

// Degrees from twelve o'clock. The minute hand takes 6 per minute and creeps with the seconds: 15
// min 30 s gives 15.5 × 6 = 93. The hour hand takes 30 per hour and ignores seconds: 15:30 gives
// (3 + 0.5) × 30 = 105.
float HandAngle(int kind, const std::tm& t) {
  if (kind == 0) return (static_cast<float>(t.tm_sec) / 60.0f + static_cast<float>(t.tm_min)) * 6.0f;
  return (static_cast<float>(t.tm_hour % 12) + static_cast<float>(t.tm_min) / 60.0f) * 30.0f;
}

void AC_ClockArrow::Animate(DS_Frame& frame) {
  std::tm now{};
  // Without a time the hand keeps the matrix it had.
  if (!LocalTimeNow(now)) return;
  frame.world = frame.local * RotationY(HandAngle(kind_, now));
}
