/*
 * Works out where the glass ball stands, what it shows and how it moves, without touching a
 * device. PlaceBackdrop comes first: its scales, offsets and camera distance feed PlaceBall and
 * MaskTextureMatrix. GlassBallMotion turns slide time into a swing or a scroll, which PlaceBall
 * takes through its inputs and adds to the refracted lookup. LookupOf packs the resulting matrices
 * for the shader, while BallSquareOnScreen and BackdropAround find the part of the backdrop that
 * the ball's square leaves to be drawn.
 */
#include "layers/glass_ball_layout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFieldOfView = D3DX_PI / 4.0f;
constexpr float kNear = 1.0f, kFar = 3000.0f;

// Using floor keeps the result from 0 up to 1 for negative input too: −0.25 gives 0.75.
float Frac(float a) { return a - std::floor(a); }

// A ratio that must stay finite and positive, or 1.
float Positive(float v) { return std::isfinite(v) && v > 0.0f ? v : 1.0f; }

}  // namespace

GlassBallPlacement PlaceBackdrop(const ScreenView& backdrop, float Wb, float Hb, unsigned ballSize,
                                 unsigned magnification) {
  Wb = std::max(Wb, 1.0f);
  Hb = std::max(Hb, 1.0f);
  GlassBallPlacement p;
  const auto& q = backdrop.fittedQuad;
  // Corner 0 is left bottom, 1 left top and 2 right bottom, hence the height from corner 0 and the
  // width from corner 2.
  const float L = q[1].x, T = q[1].y, w = q[2].x - L, h = q[0].y - T;
  const D3DXMATRIX M = backdrop.cameraTransform * backdrop.modeTranslation * backdrop.modeScale;
  p.sx = M.m[0][0];
  p.sy = M.m[1][1];
  // The scale cancels out, leaving the translation times w / Wb: 10 units on a quad 800 wide with
  // Wb 400 give 20 pixels. A zero scale gives 0 instead of a division by zero.
  p.ox = (p.sx != 0.0f ? M.m[3][0] / p.sx : 0.0f) * p.sx * w / Wb;
  p.oy = (p.sy != 0.0f ? M.m[3][1] / p.sy : 0.0f) * p.sy * h / Hb;
  for (std::size_t i = 0; i < q.size(); ++i) {
    p.backdropQuad[i] = {L + p.sx * (q[i].x - L) + p.ox, T + p.sy * (q[i].y - T) + p.oy, 0.0f, 1.0f, 0xFFFFFFFF,
                         q[i].u, q[i].v};
  }
  const float Wq = p.sx * w, Hq = p.sy * h;
  // The quad's share of its width plus a margin on both sides: with scale 1, L 100 and w 800 it is
  // 800 / 1002, about 0.8.
  p.kx = Positive(Wq / (Wq + 2.0f * (std::trunc(p.sx * L) + 1.0f)));
  p.ky = Positive(Hq / (Hq + 2.0f * (std::trunc(p.sy * T) + 1.0f)));

  const float size = static_cast<float>(ballSize), m = static_cast<float>(magnification);
  const float zoom = Positive(p.sx * p.ky);
  // Negative, so the camera stands in front of the ball. At zoom 1, size 100 gives −600 and size
  // 50 gives −960: a smaller ball is the same square seen from further off.
  p.cameraZ = (-600.0f / (size * 0.75f / 100.0f + 0.25f)) / zoom;
  // At zoom 1 and size 100 this is about 1.56 for magnification 0 and 1.96 for 50.
  p.refractionScale = (m * 0.5f / 100.0f + 1.0f) * ((zoom * size / 100.0f) * 1.105f + 0.385f) * 1.05f;
  p.swingScale = m * 0.5f * 0.125f / 100.0f + 0.125f;
  return p;
}

BallTransforms PlaceBall(const GlassBallPlacement& placement, const BallInputs& in, bool refracting) {
  const float Wt = std::max(in.targetWidth, 1.0f), Ht = std::max(in.targetHeight, 1.0f);
  const float layerAspect = Positive(in.layerWidth / in.layerHeight);
  // Scaling is about −250, which therefore stays in place: at scale 2 an offset of 0 becomes 250.
  const float px = (static_cast<float>(in.offsetX) + 250.0f) * placement.sx - 250.0f +
                   placement.ox * 500.0f / Wt / placement.kx;
  const float py = (static_cast<float>(in.offsetY) + 250.0f) * placement.sy - 250.0f +
                   placement.oy * 500.0f / Ht / placement.ky;
  // At a camera distance of 600 one offset unit is one world unit. cameraZ is negative, so y
  // changes sign and a growing offset moves the ball down.
  float bx = px * (-placement.cameraZ / 600.0f);
  float by = py * (placement.cameraZ / 600.0f);
  if (in.backdropMode == 1) {
    by = by * placement.ky;
    bx = layerAspect * bx * placement.kx;
  }

  BallTransforms t;
  D3DXMatrixTranslation(&t.world, bx, by, 0.0f);
  const D3DXVECTOR3 eye{0.0f, 0.0f, placement.cameraZ}, at{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
  D3DXMatrixLookAtLH(&t.view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&t.projection, kFieldOfView, layerAspect, kNear, kFar);

  // Stage 1 maps the plane at the camera's distance (times k) onto the texture like the projection would:
  // k > 1 takes in less of the slide, so the ball magnifies.
  const float pictureAspect = Positive(in.pictureAspect);
  const float aspect = !refracting && in.backdropMode != 0 ? Positive(in.backdropAspect) : pictureAspect;
  D3DXMATRIX P;
  D3DXMatrixPerspectiveFovLH(&P, kFieldOfView, aspect, kNear, kFar);
  const float k = refracting ? placement.refractionScale : placement.ky;
  const float d = std::abs(placement.cameraZ) * k;
  // The projection's depth term at distance d, close to d itself: about 599.2 at 600. A larger k
  // raises it and so shrinks the texture scale.
  const float q = P.m[2][2] * d + P.m[3][2];
  t.texture = D3DXMATRIX{};
  t.texture.m[0][0] = P.m[0][0] / q * 0.5f;
  t.texture.m[1][1] = P.m[1][1] / q * -0.5f;
  float du = 0.0f, dv = 0.0f;
  if (refracting) {
    // The integer halving comes first, so magnifications 50 and 51 both give 1.25.
    const float g = 1.5f - static_cast<float>(in.magnification / 2) * 0.02f * 0.5f;
    du = in.swing * placement.swingScale - g * (bx / Wt) / pictureAspect - in.scroll;
    dv = g * (by / Ht);
  }
  // Just the horizontal shift is wrapped, as scrolling runs around the slide: −0.2 becomes 0.8 and
  // then 1.3, which a wrapping sampler reads as 0.3.
  t.texture.m[3][0] = Frac(du) + 0.5f;
  t.texture.m[3][1] = dv + 0.5f;
  return t;
}

D3DXMATRIX MaskTextureMatrix(const GlassBallPlacement& placement, const BallInputs& in) {
  const float Wt = std::max(in.targetWidth, 1.0f), Ht = std::max(in.targetHeight, 1.0f);
  const float sx = placement.sx != 0.0f ? placement.sx : 1.0f, sy = placement.sy != 0.0f ? placement.sy : 1.0f;
  // Starts from the unrefracted lookup and undoes the backdrop's own shift and scale, so the
  // corners show what lies behind them. With 0.5, a shift of 0.1 and scale 2, the offset becomes
  // 0.2.
  D3DXMATRIX T = PlaceBall(placement, in, false).texture;
  T.m[0][0] /= sx;
  T.m[1][1] /= sy;
  T.m[3][0] = (T.m[3][0] - (placement.ox / Wt) / placement.kx) / sx;
  T.m[3][1] = (T.m[3][1] - (placement.oy / Ht) / placement.ky) / sy;
  return T;
}

D3DXVECTOR4 LookupOf(const D3DXMATRIX& texture, const D3DXMATRIX& world) {
  const float bx = world.m[3][0], by = world.m[3][1];
  // Folds the ball's position into the offset, as (x + bx) × s + o equals x × s + (o + bx × s).
  // With s 0.001, bx 100 and o 0.5, the offset is 0.6.
  return {texture.m[0][0], texture.m[1][1], texture.m[3][0] + bx * texture.m[0][0], texture.m[3][1] + by * texture.m[1][1]};
}

ScreenRect BallSquareOnScreen(const BallTransforms& t, float width, float height) {
  const D3DXMATRIX m = t.world * t.view * t.projection;
  // Starts inside out, so the first corner sets all four sides.
  ScreenRect r{1e30f, 1e30f, -1e30f, -1e30f};
  for (const float x : {-256.0f, 256.0f}) {
    for (const float y : {-256.0f, 256.0f}) {
      const D3DXVECTOR4 in{x, y, 0.0f, 1.0f};
      D3DXVECTOR4 clip;
      D3DXVec4Transform(&clip, &in, &m);
      if (clip.w <= 0.0f) return {};  // behind the camera: no square to leave out
      const float px = (clip.x / clip.w + 1.0f) * 0.5f * width, py = (1.0f - clip.y / clip.w) * 0.5f * height;
      r = {std::min(r.left, px), std::min(r.top, py), std::max(r.right, px), std::max(r.bottom, py)};
    }
  }
  return r;
}

int BackdropAround(const std::array<DX_V::TLCT, 4>& quad, const ScreenRect& hole,
                   std::array<std::array<DX_V::TLCT, 4>, 4>& out) {
  // The quad in strip order: (left, bottom), (left, top), (right, bottom), (right, top).
  const float x0 = quad[1].x, y0 = quad[1].y, x1 = quad[2].x, y1 = quad[2].y;
  const float u0 = quad[1].u, v0 = quad[1].v, u1 = quad[2].u, v1 = quad[2].v;
  const auto piece = [&](float left, float top, float right, float bottom) {
    const auto u = [&](float x) { return x1 != x0 ? u0 + (u1 - u0) * (x - x0) / (x1 - x0) : u0; };
    const auto v = [&](float y) { return y1 != y0 ? v0 + (v1 - v0) * (y - y0) / (y1 - y0) : v0; };
    const D3DCOLOR c = quad[0].color;
    return std::array<DX_V::TLCT, 4>{{{left, bottom, 0.0f, 1.0f, c, u(left), v(bottom)},
                                      {left, top, 0.0f, 1.0f, c, u(left), v(top)},
                                      {right, bottom, 0.0f, 1.0f, c, u(right), v(bottom)},
                                      {right, top, 0.0f, 1.0f, c, u(right), v(top)}}};
  };
  // The hole inside the quad, a pixel smaller all round so that the pieces reach under the square's edge.
  const float hl = std::clamp(hole.left + 1.0f, x0, x1), hr = std::clamp(hole.right - 1.0f, x0, x1);
  const float ht = std::clamp(hole.top + 1.0f, y0, y1), hb = std::clamp(hole.bottom - 1.0f, y0, y1);
  if (!(hl < hr && ht < hb)) {
    out[0] = quad;
    return 1;
  }
  // The top and bottom pieces span the full width and the side pieces fill the height between, so
  // none overlap. For a quad of 1000 × 600 and a hole from (300, 100) to (700, 500), they are rows
  // 0–101 and 499–600, then columns 0–301 and 699–1000.
  int n = 0;
  if (y0 < ht) out[static_cast<std::size_t>(n++)] = piece(x0, y0, x1, ht);
  if (hb < y1) out[static_cast<std::size_t>(n++)] = piece(x0, hb, x1, y1);
  if (x0 < hl) out[static_cast<std::size_t>(n++)] = piece(x0, ht, hl, hb);
  if (hr < x1) out[static_cast<std::size_t>(n++)] = piece(hr, ht, x1, hb);
  return n;
}

void GlassBallMotion::Advance(float time, int motionMode, float speed) {
  if (motionMode == 0) {
    swing = 0.0f;
    scroll = 0.0f;
    return;
  }
  // The first moving frame sets the reference time, so starting late in a slide causes no jump.
  if (!started) {
    previous = time;
    started = true;
  }
  // Time running backwards adds nothing. At speed 16 the phase grows by 1 per unit of time.
  phase += std::max(time - previous, 0.0f) * speed * 0.0625f;
  previous = time;
  swing = 0.0f;
  scroll = 0.0f;
  if (motionMode == 1) scroll = Frac(-0.5f * phase);
  if (motionMode == 2) scroll = Frac(0.5f * phase);
  // A triangle wave over two units of phase: 1 at phase 0, 0 at 0.5, −1 at 1 and back to 1 at 2.
  if (motionMode == 3) swing = std::abs(Frac(0.5f * phase) * 2.0f - 1.0f) * 2.0f - 1.0f;
}
