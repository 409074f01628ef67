// The screen view: how an image layer turns picture pixels into render-target pixels for the
// picture-position mode and the camera, and where the black borders of Fit mode go.
//
// Everything on a layer is positioned in picture pixels (x to the right, y downwards, 0 … W × 0 … H).
// The layer's world transform for a node is
//     node × camera (left out in the capture mode) × modeTranslation × modeScale × pictureTransform
// (row vectors: the node matrix acts first), then `viewMatrix` and `projection` map target pixels to
// clip space with y growing downwards.
//
// Each layer owns its view, and a layer belongs to one render unit, so monitors of different sizes never
// draw with each other's placement.
//
// Does not: touch the device. The layer uploads the border vertices and sets the transforms.
#pragma once

#include <array>

#include "layers/ds_mesh.h"
#include "platform/math/d3dx_math.h"

// Picture-position modes (the user's setting, plus the mode used while capturing a background copy).
enum PicturePosition : int {
  kPictureStretch = 0,  // scaled separately in x and y to cover the target exactly
  kPictureFit = 1,      // whole picture, aspect kept, centred; the margins are drawn black
  kPictureFill = 2,     // scaled uniformly to cover the target; the overflow is cut off
  kPictureCapture = 3,  // like Stretch without the camera; only while a background copy is drawn
};

// A setting outside Stretch, Fit and Fill (and the capture mode) is taken as Fit.
int ValidPicturePosition(int mode);

// Where a layer's picture lies on the back buffer, published by the layer each time it is laid out for
// the objects that place themselves on the picture.
struct PictureFrame {
  float ratioX = 0.0f;              // back-buffer width ÷ target width
  float ratioY = 0.0f;              // back-buffer height ÷ target height
  std::array<DX_V::PT, 4> quad{};   // the fitted quad, back-buffer pixels, strip order
  float width = 0.0f;               // picture width W, pixels
  float height = 0.0f;              // picture height H, pixels
};

// The picture frame of the layer whose slide is being built, updated or drawn (a PictureFrameScope is
// open); all zero outside such a scope.
const PictureFrame& CurrentPictureFrame();

// Publishes a layer's picture frame as the current one until the scope closes; scopes nest.
class PictureFrameScope {
 public:
  explicit PictureFrameScope(const PictureFrame& frame);
  ~PictureFrameScope();
  PictureFrameScope(const PictureFrameScope&) = delete;
  PictureFrameScope& operator=(const PictureFrameScope&) = delete;

 private:
  const PictureFrame* previous_;
};

class ScreenView {
 public:
  ScreenView();

  // Lays a picture of W × H pixels out on a target of a × b pixels in `mode`. Unless keepTargetScale is
  // set, the fitted quad and the borders are given in back-buffer pixels (scaled by
  // backBufferWidth ÷ a and backBufferHeight ÷ b); targets other than the back buffer keep their own.
  // Sizes below 1 are taken as 1.
  void Place(float a, float b, float W, float H, int mode, bool keepTargetScale, float backBufferWidth,
             float backBufferHeight);

  // The world transform of a node drawn on the layer (see the header comment).
  D3DXMATRIX World(const D3DXMATRIX& node) const;
  D3DXMATRIX WorldViewProjection(const D3DXMATRIX& node) const;
  // Picture pixels to clip space without the node and the camera (with the mode's factors in the
  // capture mode only).
  D3DXMATRIX ViewProjection() const;
  // Of M = cameraTransform × modeTranslation × modeScale: (M₀₀, M₁₁), and (M₃₀ ÷ M₀₀, M₃₁ ÷ M₁₁) in picture
  // pixels (0 where the scale is 0).
  D3DXVECTOR2 CombinedScale() const;
  D3DXVECTOR2 CombinedOffset() const;

  D3DXMATRIX pictureTransform;   // picture pixels → target pixels, fitted and centred
  D3DXMATRIX identityWorld;
  D3DXMATRIX viewMatrix;         // eye at (0, 0, −1) looking at the origin, up (0, 1, 0)
  D3DXMATRIX projection;         // orthographic, x 0 … a, y 0 (top) … b, z −5000 … 5000
  D3DXMATRIX modeScale;          // (sx, sy, 1) of the mode
  D3DXMATRIX modeTranslation;    // (tx, ty, 0) of the mode, picture pixels
  D3DXMATRIX cameraTransform;    // the camera's zoom and pan; identity until the camera moves
  float inverseScaleX = 1.0f;    // 1 ÷ sx
  float inverseScaleY = 1.0f;    // 1 ÷ sy
  float modeOffsetX = 0.0f;      // tx
  float modeOffsetY = 0.0f;      // ty

  int mode = kPictureFit;        // mode of the last placement
  float pictureWidth = 0.0f;     // W of the last placement, pixels
  float pictureHeight = 0.0f;    // H of the last placement, pixels
  D3DXVECTOR2 backgroundScale{1.0f, 1.0f};  // back-buffer size ÷ fitted size, for brush shaders
  float picturePixelsPerTargetPixel = 1.0f;

  // The fitted rectangle in target pixels, and the fitted quad as placed (back-buffer pixels unless the
  // placement kept the target's scale).
  float fittedLeft = 0.0f, fittedTop = 0.0f, fittedWidth = 0.0f, fittedHeight = 0.0f;
  std::array<DX_V::PT, 4> fittedQuad{};
  // Left, right, top and bottom borders, opaque black strips in the fitted quad's pixels.
  std::array<std::array<DX_V::TLC, 4>, 4> borders{};
};
