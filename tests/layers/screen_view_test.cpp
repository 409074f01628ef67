// Placing a picture on a target: the fitted rectangle, the black borders of Fit, the mode factors of
// Stretch and Fill, the camera, and a layer's own placement and picture frame.
#include <gtest/gtest.h>

#include <cmath>

#include "layers/ds_2d_light.h"
#include "tests/slideshow/show_fixtures.h"

namespace {

// Where a picture point lands in target pixels, through the view's world transform of an identity node.
D3DXVECTOR3 OnTarget(const ScreenView& view, float u, float v) {
  // The view must already have been through Place. With an identity node the result is the view's
  // own placement alone: mode scale, translation and any camera transform.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const D3DXMATRIX world = view.World(identity);
  const D3DXVECTOR3 p{u, v, 0.0f};
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &p, &world);
  return out;
}

// A strip's extent: x from vertex 0 to 2, y from vertex 1 to 0.
struct Extent {
  float x0, x1, y0, y1;
};
// Vertex 1 lies above vertex 0, and screen y grows downwards, so reading y from vertex 1 to vertex
// 0 gives y0 <= y1 and a positive height.
Extent StripExtent(const std::array<DX_V::TLC, 4>& strip) { return {strip[0].x, strip[2].x, strip[1].y, strip[0].y}; }

TEST(ScreenViewTest, PlacesAPictureInEveryModeAsAPersonWouldExpect) {
  struct Case {
    const char* name;
    // Target size a × b and picture size W × H, both in pixels.
    float a, b, W, H;
    int mode;
    float left, top, width, height;  // fitted rectangle
    float sx, sy;                    // mode factors
    float borderX, borderY;          // width of the side borders, height of the top and bottom ones
  };
  // The fitted rectangle uses the smaller of the two axis ratios. For 1600 × 1200 on 1920 × 1080
  // that is min(1.2, 0.9) = 0.9, giving 1440 × 1080 with a left margin of (1920 - 1440) / 2 = 240.
  // The rectangle and the borders come out the same in all three modes; only the factors sx and sy
  // change. A border is one pixel wider than its margin (241 for 240), and 0 where there is no
  // margin.
  const Case cases[] = {
      {"4:3 on 16:9, Fit", 1920, 1080, 1600, 1200, kPictureFit, 240, 0, 1440, 1080, 1, 1, 241, 0},
      {"4:3 on 16:9, Stretch", 1920, 1080, 1600, 1200, kPictureStretch, 240, 0, 1440, 1080, 1920.0f / 1440.0f, 1, 241, 0},
      {"4:3 on 16:9, Fill", 1920, 1080, 1600, 1200, kPictureFill, 240, 0, 1440, 1080, 1920.0f / 1440.0f,
       1920.0f / 1440.0f, 241, 0},
      {"4:3 on 640 × 360, Fit", 640, 360, 1600, 1200, kPictureFit, 80, 0, 480, 360, 1, 1, 81, 0},
      {"panorama on 16:9, Fit", 640, 360, 2000, 500, kPictureFit, 0, 100, 640, 160, 1, 1, 0, 101},
      {"panorama on 16:9, Fill", 640, 360, 2000, 500, kPictureFill, 0, 100, 640, 160, 2.25f, 2.25f, 0, 101},
      {"same aspect, Fit", 640, 360, 1920, 1080, kPictureFit, 0, 0, 640, 360, 1, 1, 0, 0},
      {"same aspect, Stretch", 640, 360, 1920, 1080, kPictureStretch, 0, 0, 640, 360, 1, 1, 0, 0},
      {"same aspect, Fill", 640, 360, 1920, 1080, kPictureFill, 0, 0, 640, 360, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenView view;
    view.Place(c.a, c.b, c.W, c.H, c.mode, false, c.a, c.b);
    EXPECT_FLOAT_EQ(view.fittedLeft, c.left);
    EXPECT_FLOAT_EQ(view.fittedTop, c.top);
    EXPECT_FLOAT_EQ(view.fittedWidth, c.width);
    EXPECT_FLOAT_EQ(view.fittedHeight, c.height);
    EXPECT_FLOAT_EQ(view.modeScale.m[0][0], c.sx);
    EXPECT_FLOAT_EQ(view.modeScale.m[1][1], c.sy);

    // The strips are stored in the order left, right, top, bottom.
    const Extent left = StripExtent(view.borders[0]), right = StripExtent(view.borders[1]);
    const Extent top = StripExtent(view.borders[2]), bottom = StripExtent(view.borders[3]);
    // Border sizes are compared exactly, since a fraction of a pixel could add or lose a column.
    EXPECT_EQ(left.x1 - left.x0, c.borderX);
    EXPECT_EQ(right.x0, c.left + c.width) << "the right border starts where the picture ends";
    EXPECT_EQ(right.x1 - right.x0, c.borderX);
    EXPECT_EQ(top.y1 - top.y0, c.borderY);
    EXPECT_EQ(bottom.y0, c.top + c.height);
    EXPECT_EQ(bottom.y1 - bottom.y0, c.borderY);

    // The picture's corners on the target: Fit fills the fitted rectangle, Stretch the whole target,
    // Fill a rectangle that covers the target, centred on it.
    const D3DXVECTOR3 topLeft = OnTarget(view, 0, 0), bottomRight = OnTarget(view, c.W, c.H);
    // The mode factors scale about the centre of the fitted rectangle. In the first Fill case the
    // centre is (960, 540) and the factor 4/3, so the corners land at (0, -180) and (1920, 1260):
    // the full width shows and 180 rows are cut at each end.
    const float cx = c.left + c.width / 2, cy = c.top + c.height / 2;
    EXPECT_NEAR(topLeft.x, cx - c.sx * c.width / 2, 0.01f);
    EXPECT_NEAR(topLeft.y, cy - c.sy * c.height / 2, 0.01f);
    EXPECT_NEAR(bottomRight.x, cx + c.sx * c.width / 2, 0.01f);
    EXPECT_NEAR(bottomRight.y, cy + c.sy * c.height / 2, 0.01f);
    if (c.mode == kPictureStretch) {
      EXPECT_NEAR(topLeft.x, 0, 0.01f);
      EXPECT_NEAR(bottomRight.x, c.a, 0.01f);
      EXPECT_NEAR(bottomRight.y, c.b, 0.01f);
    }
    if (c.mode == kPictureFill) {
      EXPECT_LE(topLeft.x, 0.01f);
      EXPECT_LE(topLeft.y, 0.01f);
      EXPECT_GE(bottomRight.x, c.a - 0.01f);
      EXPECT_GE(bottomRight.y, c.b - 0.01f);
    }
  }
}

TEST(ScreenViewTest, TheCameraZoomsAboutTheCentreExceptWhileCapturing) {
  // No zoom is set, so the 1.2 expected below is the camera's default.
  DSM_Camera camera;
  camera.motion.Set(1);
  camera.Restart();
  for (int mode : {kPictureStretch, kPictureFit, kPictureFill, kPictureCapture}) {
    ScreenView view;
    view.Place(640, 360, 800, 600, mode, false, 640, 360);
    // Measured before the camera transform is assigned, so these points are the baseline for the
    // growth. In Fit the 800 × 600 picture is drawn 480 × 360, its corner 240 left of the centre;
    // zoomed, that distance becomes 288.
    const D3DXVECTOR3 centreBefore = OnTarget(view, 400, 300), cornerBefore = OnTarget(view, 0, 0);
    view.cameraTransform = camera.Advance(0.0f, view.pictureWidth, view.pictureHeight);
    const D3DXVECTOR3 centre = OnTarget(view, 400, 300), corner = OnTarget(view, 0, 0);
    EXPECT_NEAR(centre.x, centreBefore.x, 0.01f) << "mode " << mode;
    EXPECT_NEAR(centre.y, centreBefore.y, 0.01f) << "mode " << mode;
    // While capturing, the view has to ignore the camera transform even though one was assigned.
    const float grow = mode == kPictureCapture ? 1.0f : 1.2f;
    EXPECT_NEAR(centre.x - corner.x, grow * (centreBefore.x - cornerBefore.x), 0.01f) << "mode " << mode;
    EXPECT_NEAR(centre.y - corner.y, grow * (centreBefore.y - cornerBefore.y), 0.01f) << "mode " << mode;
  }
}

TEST(ScreenViewTest, EmptySizesGiveAFinitePlacement) {
  for (float size : {0.0f, 1.0f}) {
    ScreenView view;
    // A 0 × 0 picture makes every size ratio a division by zero, and one infinity or NaN would
    // spread through the matrices into each vertex.
    view.Place(size, size, 0, 0, kPictureFill, false, 0, 0);
    for (const D3DXMATRIX* m : {&view.pictureTransform, &view.modeScale, &view.modeTranslation, &view.projection}) {
      for (const auto& row : m->m) {
        for (float value : row) EXPECT_TRUE(std::isfinite(value));
      }
    }
    for (const auto& strip : view.borders) {
      for (const auto& vertex : strip) EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y));
    }
  }
}

// Without a device no picture loads: the layers below lay out a 1 × 1 picture.
TEST(LayerPlacementTest, PushTargetThenPopTargetRestoresSizeModeAndTransformsExactly) {
  DS_2D_Light layer;
  layer.InitResources();
  layer.Resize(640, 360);
  layer.SetPicturePosition(kPictureFill);
  // A copy, not a reference: the pushes below change the layer's view, and a reference would
  // compare it with itself.
  const ScreenView before = layer.View();

  D3DSURFACE_DESC glow;
  glow.Width = 512;
  glow.Height = 512;
  layer.PushTarget(glow, kPictureCapture);
  EXPECT_EQ(layer.Width(), 512u);
  EXPECT_EQ(layer.View().mode, kPictureCapture);
  // The nested target has the same size but another mode, so the mode shows which level the next
  // pop returns to.
  layer.PushTarget(glow, kPictureFit);
  layer.PopTarget();
  EXPECT_EQ(layer.View().mode, kPictureCapture);
  layer.PopTarget();
  layer.PopTarget();  // one too many changes nothing

  EXPECT_EQ(layer.Width(), 640u);
  EXPECT_EQ(layer.Height(), 360u);
  EXPECT_EQ(layer.View().mode, kPictureFill);
  // Matrices are compared exactly, so repeated push and pop may not let the placement drift.
  EXPECT_EQ(layer.View().pictureTransform, before.pictureTransform);
  EXPECT_EQ(layer.View().modeScale, before.modeScale);
  EXPECT_EQ(layer.View().modeTranslation, before.modeTranslation);
  EXPECT_EQ(layer.View().projection, before.projection);
}

TEST(LayerPlacementTest, EachLayerKeepsItsOwnPictureFrame) {
  // Two render units with monitors of different sizes: laying out one never moves the other.
  DS_2D_Light first, second;
  first.InitResources();
  second.InitResources();
  first.Resize(640, 360);
  // Copied before the second layer is resized, to catch a frame shared between layers.
  const PictureFrame before = first.Frame();
  second.Resize(320, 240);
  EXPECT_EQ(first.Frame().quad[2].x, before.quad[2].x);
  EXPECT_FLOAT_EQ(first.Frame().quad[2].x, 500.0f) << "a square fitted 360 wide from 140";
  EXPECT_FLOAT_EQ(second.Frame().quad[2].x, 280.0f) << "a square fitted 240 wide from 40";
  // The projection maps the target's width onto the clip range of 2; a shared view would give 2 /
  // 320 here.
  EXPECT_EQ(first.View().projection.m[0][0], 2.0f / 640.0f);
}

TEST(LayerPlacementTest, AnUnknownPicturePositionIsTakenAsFit) {
  DS_2D_Light layer;
  layer.Resize(640, 360);
  for (int mode : {-1, 4, 99}) {
    layer.SetPicturePosition(mode);
    // Both the layer's setting and the view built from it must fall back.
    EXPECT_EQ(layer.PictureMode(), kPictureFit);
    EXPECT_EQ(layer.View().mode, kPictureFit);
  }
  // A valid mode still takes effect after the fallbacks.
  layer.SetPicturePosition(kPictureStretch);
  EXPECT_EQ(layer.View().mode, kPictureStretch);
}

}  // namespace
