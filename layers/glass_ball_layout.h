// Where the glass ball layer puts its backdrop and its ball, and how the ball looks into the slide: the
// arithmetic of the layer, without a device.
//
// The ball is a 512 × 512 quad around the origin seen by a perspective camera on the z axis; its second
// texture stage takes the camera-space position through a texture matrix (no divide) to find the point of
// the captured slide behind each pixel, and the bump map bends that lookup like a sphere would.
//
// Call order: PlaceBackdrop() whenever the layer is laid out (every frame, as the camera moves); then per
// frame the motion's Advance(), and PlaceBall() before each ball pass.
#pragma once

#include <array>

#include "layers/ds_mesh.h"
#include "layers/screen_view.h"
#include "platform/math/d3dx_math.h"

// The ball quad's vertices: a position and two texture coordinate pairs (D3DFVF_XYZ | D3DFVF_TEX2).
struct BallVertex {
  float x, y, z;
  float u0, v0;
  float u1, v1;
  static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_TEX2;
};
static_assert(sizeof(BallVertex) == 28);

// The backdrop as laid out for the target, and the ball's camera and scales that follow from it.
struct GlassBallPlacement {
  float sx = 1.0f, sy = 1.0f;  // the backdrop's scale by mode and camera
  float ox = 0.0f, oy = 0.0f;  // its offset by mode and camera, target pixels
  float kx = 1.0f, ky = 1.0f;  // cover ratios: the scaled backdrop against it plus its margins
  float cameraZ = -600.0f;     // the ball camera's z (negative, in front of the ball)
  float refractionScale = 1.0f;
  float swingScale = 0.125f;   // how far a swing of 1 moves the ball's content, in slide widths
  std::array<DX_V::TLCT, 4> backdropQuad{};  // target pixels, strip order, white
};

// From a view in which the backdrop (Wb × Hb pixels) has just been placed: the backdrop quad scaled by
// mode and camera about the fitted rectangle's top-left corner, the cover ratios, and the ball camera
// for `ballSize` (percent; 100 about as tall as the view) and `magnification`.
GlassBallPlacement PlaceBackdrop(const ScreenView& backdrop, float Wb, float Hb, unsigned ballSize,
                                 unsigned magnification);

// What a ball pass sets on the device.
struct BallTransforms {
  D3DXMATRIX world, view, projection;
  D3DXMATRIX texture;  // stage 1's: camera-space position → texture coordinates
};

struct BallInputs {
  float targetWidth = 1.0f, targetHeight = 1.0f;  // Wt, Ht: the pushed target, else the back buffer
  float layerWidth = 1.0f, layerHeight = 1.0f;    // the layer's current size
  float pictureAspect = 1.0f;                     // picture width ÷ height
  float backdropAspect = 1.0f;                    // backdrop width ÷ height
  int backdropMode = 0;                           // 1: the backdrop image; otherwise the gradient
  int offsetX = 0, offsetY = 0;                   // ballOffset, in units of a 500-unit square
  unsigned magnification = 0;
  float swing = 0.0f;                             // -1 … 1
  float scroll = 0.0f;                            // the content moved right by this part of its width
};

// The transforms of a ball pass. Refracting: stage 1 looks into the slide through the ball (magnified
// by the refraction scale, shifted by swing and scroll). Otherwise stage 1 looks at the backdrop.
BallTransforms PlaceBall(const GlassBallPlacement& placement, const BallInputs& in, bool refracting);

// The texture matrix of the mask pass: the backdrop's own placement, so that the backdrop drawn into the
// ball square's corners meets the backdrop around it.
D3DXMATRIX MaskTextureMatrix(const GlassBallPlacement& placement, const BallInputs& in);

// A texture matrix of PlaceBall as the ball effect takes it: uv = (x, y) × (x, y scale) + (z, w offset) for
// the quad's own x and y, the ball's offset in `world` folded in (the camera only looks along z).
D3DXVECTOR4 LookupOf(const D3DXMATRIX& texture, const D3DXMATRIX& world);

struct ScreenRect {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;  // target pixels
};

// Where the ball's 512 × 512 square lands on a target of width × height.
ScreenRect BallSquareOnScreen(const BallTransforms& t, float width, float height);

// The backdrop quad less what `hole` covers: up to four quads around it (above, below, left, right), each
// with its part of the texture. Returns how many were written.
int BackdropAround(const std::array<DX_V::TLCT, 4>& quad, const ScreenRect& hole,
                   std::array<std::array<DX_V::TLCT, 4>, 4>& out);

// The ball content's motion over time: still, scrolling sideways (modes 1 and 2, in opposite directions)
// or swinging (mode 3). A speed of 1 makes one cycle in 32 seconds.
struct GlassBallMotion {
  float phase = 0.0f;      // grows by 0.0625 × speed a second
  float previous = 0.0f;   // time of the last advance
  bool started = false;    // previous holds a time
  float swing = 0.0f;      // mode 3: a triangle wave -1 … 1
  float scroll = 0.0f;     // modes 1 and 2: 0 … 1

  // A clock that went back gives no step.
  void Advance(float time, int motionMode, float speed);
};
