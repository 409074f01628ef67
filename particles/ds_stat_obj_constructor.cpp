/*
 * Places still sprites at a fixed centre and angle, with one variant that sways about its foot and
 * one that picks random image cells. InitParticle turns the centre, angle and sprite size into the
 * rotation matrix, the sprite axes and the bounding edges in `placement`. GetQuad and HitTest read
 * those edges, and the flower's update reads the matrix and axes, so InitParticle has to run
 * before them. The derived classes store their own header and fields first, then the whole
 * still-sprite section.
 */
#include "particles/ds_stat_obj_constructor.h"

#include <cmath>
#include <limits>

#include "particles/ds_sprite_array_obj.h"
#include "platform/random/random.h"

namespace {

constexpr std::uint32_t kStatVersion = 2;
constexpr std::uint32_t kVersion = 1;
constexpr float kDegrees = D3DX_PI / 180.0f;

// Truncated toward zero, held inside int (NaN gives 0), so a damaged size cannot make the conversion
// undefined.
int Truncate(float value) {
  // This test comes first because every comparison with NaN is false, so NaN would otherwise reach
  // the cast.
  if (std::isnan(value)) return 0;
  // The largest int, 2147483647, rounds up to 2147483648 as a float. That value no longer fits in
  // an int, so the test below has to be >= and not >.
  const float limit = static_cast<float>(std::numeric_limits<int>::max());
  if (value >= limit) return std::numeric_limits<int>::max();
  if (value <= -limit) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

D3DXVECTOR3 Transformed(D3DXVECTOR3 v, const D3DXMATRIX& m) {
  D3DXVec3TransformNormal(&v, &v, &m);
  return v;
}

}  // namespace

// [SECTION] Still sprite

DS_StatObjConstructor::DS_StatObjConstructor() {
  placement.centreX.Set(static_cast<int>(PictureFrameWidth()) / 2);
  placement.centreY.Set(static_cast<int>(PictureFrameHeight()) / 2);
  D3DXMatrixIdentity(&rotation);
}

DS_StatObjConstructor::DS_StatObjConstructor(const DS_StatObjConstructor& other)
    : DS_ParticleSystemCtrl(other), angle(other.angle.Get()), rotation(other.rotation) {
  placement.left.Set(other.placement.left.Get());
  placement.right.Set(other.placement.right.Get());
  placement.top.Set(other.placement.top.Get());
  placement.bottom.Set(other.placement.bottom.Get());
  placement.centreX.Set(other.placement.centreX.Get());
  placement.centreY.Set(other.placement.centreY.Get());
}

void DS_StatObjConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t a) { ReadStatFields(ar, a); }

void DS_StatObjConstructor::ReadStatFields(DS_IOF_Virtual& ar, std::uint32_t a) {
  placement.Read(ar);
  angle.Read(ar);
  // Version 1 keeps the two flips between the angle and the sprite section. They have to be
  // consumed here, or the sprite section would be read from the wrong position.
  if (a < 2) {
    flipVertical.Read(ar);
    flipHorizontal.Read(ar);
  }
  ReadSpriteSection(ar);
}

void DS_StatObjConstructor::Write(DS_IOF_Virtual& ar) const { WriteStatSection(ar); }

void DS_StatObjConstructor::WriteStatSection(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_StatObjConstructor", kStatVersion);
  placement.Write(ar);
  angle.Write(ar);
  WriteSpriteSection(ar);
}

std::unique_ptr<DS_ABObj> DS_StatObjConstructor::CreateObject() {
  std::unique_ptr<DS_ABObj> object = DS_ParticleSystemCtrl::CreateObject();
  // An object of another type is returned unchanged, without the outline flag.
  if (auto* sprites = dynamic_cast<DS_SpriteArrayObj*>(object.get())) sprites->outlineFlag = 1;
  return object;
}

std::array<DX_V::PT, 4> DS_StatObjConstructor::GetQuad() const {
  const auto l = static_cast<float>(placement.left.Get()), r = static_cast<float>(placement.right.Get());
  const auto t = static_cast<float>(placement.top.Get()), b = static_cast<float>(placement.bottom.Get());
  // The corners run bottom left, top left, bottom right, top right, the order of a triangle strip.
  // They outline the upright bounding box, so a turned sprite's quad is larger than its image.
  return {DX_V::PT{l, b, 1.0f, 0.0f, 1.0f}, DX_V::PT{l, t, 1.0f, 0.0f, 0.0f}, DX_V::PT{r, b, 1.0f, 1.0f, 1.0f},
          DX_V::PT{r, t, 1.0f, 1.0f, 0.0f}};
}

bool DS_StatObjConstructor::HitTest(float x, float y) {
  // Edges count as hits, and so do the empty corners of the box around a turned sprite.
  return x >= static_cast<float>(placement.left.Get()) && x <= static_cast<float>(placement.right.Get()) &&
         y >= static_cast<float>(placement.top.Get()) && y <= static_cast<float>(placement.bottom.Get());
}

std::unique_ptr<DS_BaseSpriteProp> DS_StatObjConstructor::Clone() const {
  return std::unique_ptr<DS_BaseSpriteProp>(new DS_StatObjConstructor(*this));
}

void DS_StatObjConstructor::InitParticle(Particle& p) {
  const auto x = static_cast<float>(placement.centreX.Get());
  const auto y = static_cast<float>(placement.centreY.Get());
  p.position = {x, y, 0.0f};
  SizeSprite(p, *this);
  TintSprite(p, *this);
  // With y pointing down the screen, a turn about z by −angle is counter-clockwise as seen.
  D3DXMatrixRotationZ(&rotation, -static_cast<float>(angle.Get() % 360u) * kDegrees);
  p.rightAxis = Transformed({1.0f, 0.0f, 0.0f}, rotation);
  p.upAxis = Transformed({0.0f, 1.0f, 0.0f}, rotation);
  const float hw = p.halfWidth, hh = p.halfHeight;
  // Half extents of the upright box around the turned sprite. At 90° with half sizes 50 and 20,
  // the right axis is (0, −1) and the up axis (1, 0), so dx is 20 and dy is 50; a centre of (400,
  // 300) gives edges 380, 420, 250 and 350. SizeSprite has to run before this, as it supplies the
  // half sizes.
  const float dx = std::fabs(p.rightAxis.x * hw) + std::fabs(p.upAxis.x * hh);
  const float dy = std::fabs(p.upAxis.y * hh) + std::fabs(p.rightAxis.y * hw);
  placement.left.Set(Truncate(x - dx));
  placement.right.Set(Truncate(x + dx));
  placement.top.Set(Truncate(y - dy));
  placement.bottom.Set(Truncate(y + dy));
}

// [SECTION] Flower

void DS_FlowerConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  ar.ReadFloat(swayAngle);
  ReadStatSection(ar);
}

void DS_FlowerConstructor::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_FlowerConstructor", kVersion);
  ar.WriteFloat(swayAngle);
  WriteStatSection(ar);
}

std::unique_ptr<DS_BaseSpriteProp> DS_FlowerConstructor::Clone() const {
  return std::unique_ptr<DS_BaseSpriteProp>(new DS_FlowerConstructor(*this));
}

void DS_FlowerConstructor::UpdateParticle(Particle& p) {
  // Every flower sprite has zero velocity, so all sprites of one system sway in step.
  const float s = std::sin(elapsed + p.velocity.y);
  // The tangent turns the lean angle into a sideways shift per unit of height. With swayAngle 45,
  // s = 1 and no rotation, c is 1 and the up axis (1, 1). At half height 20 the centre moves 20
  // left, the foot stays put and the top moves 40 left.
  const float c = std::tan(s * swayAngle * kDegrees);
  p.upAxis = Transformed({c, 1.0f, 0.0f}, rotation);  // not normalised: the sprite leans
  // The middle of the bottom edge stays on the centre's foot while the top swings.
  p.position.x = static_cast<float>(placement.centreX.Get()) - c * p.halfHeight * p.rightAxis.x;
  p.position.y = static_cast<float>(placement.centreY.Get()) - c * p.halfHeight * p.rightAxis.y;
}

// [SECTION] Discharge

void DS_DischargeConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t) { ReadStatSection(ar); }

void DS_DischargeConstructor::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_DischargeConstructor", kVersion);
  WriteStatSection(ar);
}

std::unique_ptr<DS_BaseSpriteProp> DS_DischargeConstructor::Clone() const {
  return std::unique_ptr<DS_BaseSpriteProp>(new DS_DischargeConstructor(*this));
}

int DS_DischargeConstructor::NextCell(int cell) {
  const unsigned n = CellCount();
  // With a single cell the loop below could never find a different one, so this exit is what
  // guarantees an end.
  if (n <= 1) return 0;
  for (;;) {
    // Drawing again until the cell differs leaves the other cells on equal terms. With 4 cells and
    // cell 2 showing, a draw of 6 gives 2 and is rejected, while 9 gives 1 and is returned.
    const auto r = static_cast<int>(static_cast<unsigned>(SceneRand()) % n);
    if (r != cell) return r;
  }
}
