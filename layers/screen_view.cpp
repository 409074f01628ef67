/*
 * Works out where a picture lies on its target and supplies the matrices to draw it there. Place
 * derives the fitted rectangle, the screen quad, the borders and the mode's scale and offset; the
 * other methods only multiply the stored matrices. Place does not touch cameraTransform, which
 * starts as the identity. Separately, a process-wide pointer names the current picture frame, and
 * scopes set and restore it.
 */
#include "layers/screen_view.h"

#include <algorithm>
#include <cmath>

namespace {

const PictureFrame kNoPictureFrame{};
const PictureFrame* g_currentFrame = nullptr;  // the frame of the layer being served, or null

// An opaque black strip over [x0, x1) × [y0, y1), as a four-vertex strip in the layout's order.
std::array<DX_V::TLC, 4> BlackStrip(float x0, float y0, float x1, float y1) {
  constexpr D3DCOLOR kOpaqueBlack = 0xFF000000;
  return {{{x0, y1, 0.0f, 1.0f, kOpaqueBlack},
           {x0, y0, 0.0f, 1.0f, kOpaqueBlack},
           {x1, y1, 0.0f, 1.0f, kOpaqueBlack},
           {x1, y0, 0.0f, 1.0f, kOpaqueBlack}}};
}

// A margin as the borders cover it: truncated, plus one pixel when there is a margin at all, so that
// the border overlaps the picture's edge instead of leaving a seam.
float BorderExtent(float margin) { return margin > 0.0f ? std::trunc(margin) + 1.0f : 0.0f; }

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

}  // namespace

int ValidPicturePosition(int mode) { return mode >= kPictureStretch && mode <= kPictureCapture ? mode : kPictureFit; }

const PictureFrame& CurrentPictureFrame() { return g_currentFrame != nullptr ? *g_currentFrame : kNoPictureFrame; }

// Keeps the address, not a copy: the frame must outlive the scope, and nested scopes must end in
// reverse order to restore the right one.
PictureFrameScope::PictureFrameScope(const PictureFrame& frame) : previous_(g_currentFrame) { g_currentFrame = &frame; }

PictureFrameScope::~PictureFrameScope() { g_currentFrame = previous_; }

ScreenView::ScreenView()
    : pictureTransform(Identity()),
      identityWorld(Identity()),
      viewMatrix(Identity()),
      projection(Identity()),
      modeScale(Identity()),
      modeTranslation(Identity()),
      cameraTransform(Identity()) {}

void ScreenView::Place(float a, float b, float W, float H, int placeMode, bool keepTargetScale,
                       float backBufferWidth, float backBufferHeight) {
  // Sides of at least 1 keep every division below away from zero.
  a = std::max(a, 1.0f);
  b = std::max(b, 1.0f);
  W = std::max(W, 1.0f);
  H = std::max(H, 1.0f);
  mode = placeMode;
  pictureWidth = W;
  pictureHeight = H;

  // The fitted rectangle: the whole picture, aspect kept, centred.
  const float e = H / W;
  float w, h, left, top;
  // The target is wider than the picture, so bars go left and right: a 1200 × 1200 picture on 1600
  // × 900 becomes 900 × 900 with left = 350.
  if (b / a < e) {
    h = b;
    w = b / e;
    left = (a - w) / 2.0f;
    top = 0.0f;
  } else {
    w = a;
    h = a * e;
    left = 0.0f;
    top = (b - h) / 2.0f;
  }
  fittedLeft = left;
  fittedTop = top;
  fittedWidth = w;
  fittedHeight = h;
  picturePixelsPerTargetPixel = w != a ? H / b : W / a;

  // The quad and borders are in back-buffer pixels unless the target's scale is kept; the matrices
  // below use target units either way.
  const float rx = keepTargetScale ? 1.0f : std::max(backBufferWidth, 1.0f) / a;
  const float ry = keepTargetScale ? 1.0f : std::max(backBufferHeight, 1.0f) / b;
  const float ql = left * rx, qt = top * ry, qw = w * rx, qh = h * ry;
  fittedQuad = {{{ql, qt + qh, 1.0f, 0.0f, 1.0f},
                 {ql, qt, 1.0f, 0.0f, 0.0f},
                 {ql + qw, qt + qh, 1.0f, 1.0f, 1.0f},
                 {ql + qw, qt, 1.0f, 1.0f, 0.0f}}};
  backgroundScale = {std::max(backBufferWidth, 1.0f) / qw, std::max(backBufferHeight, 1.0f) / qh};

  const float L = BorderExtent(ql), T = BorderExtent(qt);
  // Left, right, top, bottom. The picture fills at least one axis, so at most one pair has any
  // area; a margin of 350 gives strips 351 wide.
  borders[0] = BlackStrip(0.0f, 0.0f, L, qh);
  borders[1] = BlackStrip(ql + qw, 0.0f, ql + qw + L, qh);
  borders[2] = BlackStrip(0.0f, 0.0f, qw, T);
  borders[3] = BlackStrip(0.0f, qt + qh, qw, qt + qh + T);

  D3DXMatrixIdentity(&identityWorld);
  const D3DXVECTOR3 eye{0.0f, 0.0f, -1.0f}, at{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
  D3DXMatrixLookAtLH(&viewMatrix, &eye, &at, &up);
  // Bottom is b and top is 0, so y runs down from the top left corner in target pixels.
  D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, a, b, 0.0f, -5000.0f, 5000.0f);

  // Picture pixels to the fitted rectangle: the scale of whichever side the picture fills.
  const float Q = top != 0.0f ? a / W : b / H;
  D3DXMATRIX scale, translation;
  D3DXMatrixScaling(&scale, Q, Q, 1.0f);
  D3DXMatrixTranslation(&translation, left, top, 0.0f);
  pictureTransform = scale * translation;

  // The mode scales the fitted picture about its centre: translate first, then scale.
  float sx = 1.0f, sy = 1.0f;
  // In the 1600 × 900 example stretching gives sx = 1600 / 900 = 1.78 and sy = 1. Fill uses 1.78
  // for both, and the picture overflows at top and bottom.
  if (mode == kPictureStretch || mode == kPictureCapture) {
    sx = (2.0f * left + w) / w;
    sy = (2.0f * top + h) / h;
  } else if (mode == kPictureFill) {
    sx = sy = left == 0.0f ? (2.0f * top + h) / h : (2.0f * left + w) / w;
  }
  inverseScaleX = 1.0f / sx;
  inverseScaleY = 1.0f / sy;
  // In picture pixels, divided by the scale because it is applied before it. In the example it is
  // -262.5, and the centre stays put: (600 - 262.5) × 1.78 = 600.
  modeOffsetX = (1.0f - sx) / 2.0f * W / sx;
  modeOffsetY = (1.0f - sy) / 2.0f * H / sy;
  D3DXMatrixScaling(&modeScale, sx, sy, 1.0f);
  D3DXMatrixTranslation(&modeTranslation, modeOffsetX, modeOffsetY, 0.0f);
}

// Row vectors: the leftmost matrix acts first, so the camera moves the picture before the mode
// scales it. Capture leaves the camera out.
D3DXMATRIX ScreenView::World(const D3DXMATRIX& node) const {
  if (mode == kPictureCapture) return node * modeTranslation * modeScale * pictureTransform;
  return node * cameraTransform * modeTranslation * modeScale * pictureTransform;
}

D3DXMATRIX ScreenView::WorldViewProjection(const D3DXMATRIX& node) const { return World(node) * viewMatrix * projection; }

D3DXMATRIX ScreenView::ViewProjection() const {
  // Outside capture mode this holds the fitted placement only, without camera or mode.
  const D3DXMATRIX placed = mode == kPictureCapture ? modeTranslation * modeScale * pictureTransform : pictureTransform;
  return placed * viewMatrix * projection;
}

D3DXVECTOR2 ScreenView::CombinedScale() const {
  const D3DXMATRIX m = cameraTransform * modeTranslation * modeScale;
  return {m.m[0][0], m.m[1][1]};
}

D3DXVECTOR2 ScreenView::CombinedOffset() const {
  const D3DXMATRIX m = cameraTransform * modeTranslation * modeScale;
  // Dividing by the scale gives the shift as applied before scaling, so with an identity camera it
  // equals modeOffsetX and modeOffsetY. A zero scale gives no shift.
  return {m.m[0][0] != 0.0f ? m.m[3][0] / m.m[0][0] : 0.0f, m.m[1][1] != 0.0f ? m.m[3][1] / m.m[1][1] : 0.0f};
}
