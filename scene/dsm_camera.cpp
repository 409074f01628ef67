#include "scene/dsm_camera.h"

#include <cmath>

#include "platform/random/random.h"

namespace {

// A random value in 0 … 1, from the scene generator.
float RandomUnit() { return static_cast<float>(SceneRand()) / 32767.0f; }

}  // namespace

void DSM_Camera::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  motion.Read(ar);
  zoom.Read(ar);
  speed.Read(ar);
}

void DSM_Camera::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DSM_Camera", 1);
  motion.Write(ar);
  zoom.Write(ar);
  speed.Write(ar);
}

bool DSM_Camera::Restart() {
  const bool wasRunning = IsRunning();
  running.Set(1);
  fromX = toX = fromY = toY = 0.0f;
  segmentStart = segmentEnd = 0.0f;
  return wasRunning;
}

void DSM_Camera::NewSegment(float d) {
  segmentStart = d;
  fromX = toX;
  fromY = toY;
  if (SceneRand() % 2 == 0) {
    segmentEnd = segmentStart + 0.5f;
    return;
  }
  toX = RandomUnit() * 2.0f - 1.0f;
  toY = RandomUnit() * 2.0f - 1.0f;
  segmentEnd = segmentStart + RandomUnit() * 2.0f + 5.0f;
}

D3DXMATRIX DSM_Camera::Advance(float time, float pictureWidth, float pictureHeight) {
  speed.Update(time);
  const float d = speed.Phase();

  float z = 1.0f, x = 0.0f, y = 0.0f;
  if (motion.Get() != 0 && IsRunning()) {
    if (d >= segmentEnd) NewSegment(d);
    z = zoom.Result();
    // After months of camera time a half-second segment no longer fits in a float and the span can
    // come out 0; the move is then simply at its end.
    const float span = segmentEnd - segmentStart;
    const float f = span > 0.0f ? (1.0f - std::cos(D3DX_PI * (d - segmentStart) / span)) * 0.5f : 1.0f;
    x = fromX + f * (toX - fromX);
    y = fromY + f * (toY - fromY);
  }

  // A zoom of 0 (stored 0) shrinks the picture to a point; the offsets, divided by z, are then left 0.
  const float a = (1.0f - z) * 0.5f;
  const float tx = z != 0.0f ? (x + 1.0f) * a * pictureWidth / z : 0.0f;
  const float ty = z != 0.0f ? (y + 1.0f) * a * pictureHeight / z : 0.0f;
  D3DXMATRIX translation, scale;
  D3DXMatrixTranslation(&translation, tx, ty, 0.0f);
  D3DXMatrixScaling(&scale, z, z, 1.0f);
  return translation * scale;
}
