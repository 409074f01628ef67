/*
 * Builds random bolt paths and lays one sprite along each segment. Two paths of equal length are
 * held, the old and the next, and a sprite's pose is a blend of the segments with the same index.
 * PrepareFrame must run before a frame's UpdateParticle calls, because it sets the shared cursor
 * back to the first segment and each call then takes the next one. InitParticle makes the paths
 * again only when the sprite count has changed.
 */
#include "particles/ds_discharge_fx_constructor.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::uint32_t kVersion = 1;

D3DXVECTOR3 Normalized(D3DXVECTOR3 v) {
  D3DXVec3Normalize(&v, &v);
  return v;
}

// t is not held to 1, so a larger value runs on past b.
D3DXVECTOR3 Lerp(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float t) { return a + (b - a) * t; }

}  // namespace

DS_DischargeFXConstructor::DS_DischargeFXConstructor() {
  // The base constructors have run by now, so `right` and `bottom` are set. With `right` at 1 and
  // a picture 1024 wide, the bolt ends at x 924.
  endPoint.Set({right * PictureFrameWidth() - 100.0f, bottom * PictureFrameHeight() - 100.0f, 0.0f});
  effectFile.Set(u"common_res.dll", 97);
  size.Set(50);
  blendMode.Set(1);
  color.Set(0xFFFFCC);
  glowColor.Set(0xFF9900);
}

// The running state is copied along with the settings, so a clone goes on with the same bolt.
DS_DischargeFXConstructor::DS_DischargeFXConstructor(const DS_DischargeFXConstructor& other)
    : DS_GlowEffectCtrl(other),
      startPoint(other.startPoint.Get()),
      endPoint(other.endPoint.Get()),
      jitter(other.jitter),
      variant(other.variant.Get()),
      flickerInterval(other.flickerInterval),
      morphRate(other.morphRate),
      pathA(other.pathA),
      pathB(other.pathB),
      jumpTime(other.jumpTime),
      segmentCursor(other.segmentCursor) {}

void DS_DischargeFXConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  D3DXVECTOR3 s, e;
  ar.ReadFloat(s.x);
  ar.ReadFloat(s.y);
  ar.ReadFloat(s.z);
  ar.ReadFloat(e.x);
  ar.ReadFloat(e.y);
  ar.ReadFloat(e.z);
  startPoint.Set(s);
  endPoint.Set(e);
  jitter.Read(ar);
  variant.Read(ar);
  flickerInterval.Read(ar);
  morphRate.Read(ar);
  ReadGlowSection(ar);
}

void DS_DischargeFXConstructor::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_DischargeFXConstructor", kVersion);
  for (const D3DXVECTOR3& v : {startPoint.Get(), endPoint.Get()}) {
    ar.WriteFloat(v.x);
    ar.WriteFloat(v.y);
    ar.WriteFloat(v.z);
  }
  jitter.Write(ar);
  variant.Write(ar);
  flickerInterval.Write(ar);
  morphRate.Write(ar);
  WriteGlowSection(ar);
}

std::unique_ptr<DS_BaseSpriteProp> DS_DischargeFXConstructor::Clone() const {
  return std::unique_ptr<DS_BaseSpriteProp>(new DS_DischargeFXConstructor(*this));
}

void DS_DischargeFXConstructor::BindEffect() {
  DS_FXParticleSystemCtrl::BindEffect();
  // Replaces whatever texture link was loaded, and must come before BindImages so that the
  // variant's picture is the one bound.
  texture.Set(u"common_res.dll", variant.Get() != 0 ? 95 : 98);
  BindImages();
}

std::vector<BoltSegment> DS_DischargeFXConstructor::MakePath(std::size_t n) const {
  std::vector<BoltSegment> path(n);
  const D3DXVECTOR3 s = startPoint.Get(), e = endPoint.Get();
  const D3DXVECTOR3 delta = e - s;
  // Taken from the straight line between the end points and shared by the whole path, so
  // neighbouring segments meet along one common edge even where the bolt bends.
  const D3DXVECTOR3 normal = Normalized({delta.y, -delta.x, 0.0f});
  const float j = jitter.Result();
  D3DXVECTOR3 p = s;
  for (std::size_t k = 0; k < n; ++k) {
    const D3DXVECTOR3 r = e - p;
    // What is left of the way, divided by the segments left, so later segments make up for earlier
    // detours. From (0,0) to (100,0) in two segments, with t2 = 0.5, the first aims along (100,50)
    // for 50 pixels and ends near (44.7,22.4); the second is then 59.7 long and lands on (100,0).
    const float length = D3DXVec3Length(&r) / static_cast<float>(n - k);
    D3DXVECTOR3 d = r;  // the last segment ends exactly at the end point
    if (k + 1 < n) {
      const float t1 = RandomIn(-j, j);
      const float t2 = RandomIn(-j, j);
      d = {r.x + t1 * r.y, r.y + t2 * r.x, 2.0f * r.z};
    }
    const D3DXVECTOR3 direction = Normalized(d);
    const D3DXVECTOR3 next = p + direction * length;
    path[k] = BoltSegment{(p + next) * 0.5f, direction, normal, length};
    p = next;
  }
  return path;
}

void DS_DischargeFXConstructor::InitParticle(Particle&) {
  // Every new sprite asks for the paths of the whole bolt; made once for the count, they serve all the
  // sprites added with it (made again for each, n sprites would cost n² segments).
  const std::size_t n = SpriteCount();
  if (pathA.size() == n && pathB.size() == n) return;
  pathA = MakePath(n);
  pathB = MakePath(n);
}

void DS_DischargeFXConstructor::PrepareFrame() {
  segmentCursor = 0;
  if (elapsed - jumpTime > 0.1f) {
    jumpTime = elapsed;
    // The next path has to move over before it is replaced. Taking the size from pathB keeps both
    // paths equally long.
    pathA = pathB;
    pathB = MakePath(pathB.size());
  }
}

void DS_DischargeFXConstructor::UpdateParticle(Particle& p) {
  const std::int32_t i = segmentCursor;
  const auto k = static_cast<std::size_t>(std::max(i, 0));
  // Moved on before the early return below, so surplus sprites use up an index too.
  segmentCursor = i + 1;
  // Sprites beyond the count (left over when it went down) have no segment and are not drawn.
  if (k >= pathA.size() || k >= pathB.size()) return;
  const BoltSegment& a = pathA[k];
  const BoltSegment& b = pathB[k];
  // With a morph rate result of 5, t is 0.5 after 0.1 seconds: the bolt gets halfway to the new
  // path and then jumps onto it.
  const float t = (elapsed - jumpTime) * morphRate.Result();
  p.rightAxis = Lerp(a.direction, b.direction, t);
  p.upAxis = Lerp(a.normal, b.normal, t);
  p.halfWidth = (a.length + t * (b.length - a.length)) * 0.5f;
  p.halfHeight = static_cast<float>(SpriteSize()) * 0.5f;
  p.motionA = {};
  p.velocity = {};
  p.position = Lerp(a.centre, b.centre, t);
  // Two even draws, half of the image and upright or flipped, give four looks of equal chance.
  // They stay until the interval has passed again.
  if (flickerInterval.Result() < lastTime - p.timer) {
    p.timer = lastTime;
    if (EvenOdds()) {
      p.vTop = 0.5f;
      p.vBottom = 1.0f;
    } else {
      p.vTop = 0.0f;
      p.vBottom = 0.5f;
    }
    if (EvenOdds()) std::swap(p.vTop, p.vBottom);
  }
  // The first segment shows 0 to 0.805, inner ones 0.195 to 0.805 and the last 0.195 to 1. A bolt
  // of a single segment shows the whole width.
  p.uLeft = k == 0 ? 0.0f : 0.195f;
  p.uRight = k + 1 == pathA.size() ? 1.0f : 0.805f;
  TintSprite(p, *this);
}
