// Where things land on the screen: quads placed by world × view × projection, pre-transformed quads,
// and which windings each cull mode drops.
#include <cmath>

#include "tests/platform/gfx/gl_test_util.h"

namespace {

// A 2 × 2 picture: red top left, green top right, blue bottom left, yellow bottom right.
TexturePtr QuadrantPicture(Device& device) { return MakeArgbTexture(device, 2, 2, {kRed, kGreen, kBlue, kYellow}); }

struct Rect {
  int x0, y0, x1, y1;
};

// The four quadrant colours at the quadrants' centres, and black just outside the rectangle.
void ExpectQuadrants(const FramePixels& frame, Rect r, D3DCOLOR topLeft, D3DCOLOR topRight, D3DCOLOR bottomLeft,
                     D3DCOLOR bottomRight) {
  const int qx0 = r.x0 + (r.x1 - r.x0) / 4, qx1 = r.x0 + 3 * (r.x1 - r.x0) / 4;
  const int qy0 = r.y0 + (r.y1 - r.y0) / 4, qy1 = r.y0 + 3 * (r.y1 - r.y0) / 4;
  auto at = [&frame](int x, int y) { return frame.At(static_cast<UINT>(x), static_cast<UINT>(y)); };
  EXPECT_TRUE(ColorNear(at(qx0, qy0), topLeft)) << "top left";
  EXPECT_TRUE(ColorNear(at(qx1, qy0), topRight)) << "top right";
  EXPECT_TRUE(ColorNear(at(qx0, qy1), bottomLeft)) << "bottom left";
  EXPECT_TRUE(ColorNear(at(qx1, qy1), bottomRight)) << "bottom right";
  if (r.x0 > 1) {
    EXPECT_TRUE(ColorNear(at(r.x0 - 2, (r.y0 + r.y1) / 2), kBlack)) << "left of the quad";
  }
  if (r.y1 < static_cast<int>(frame.height) - 2) {
    EXPECT_TRUE(ColorNear(at((r.x0 + r.x1) / 2, r.y1 + 1), kBlack)) << "below the quad";
  }
}

class DrawTest : public GlTest {};

TEST_F(DrawTest, TexturedQuadLandsWhereWorldViewProjectionPutsItTheRightWayUp) {
  // A picture quad in screen pixels (the image layer's camera), moved by different world matrices.
  const std::vector<VertexXyzTex> quad = {
      {32, 16, 0, 0, 0}, {96, 16, 0, 1, 0}, {32, 80, 0, 0, 1}, {96, 80, 0, 1, 1}};
  D3DXMATRIX translation, scaling, rotation, turned;
  D3DXMatrixTranslation(&translation, 16, 8, 0);
  D3DXMatrixScaling(&scaling, 0.5f, 0.5f, 1.0f);
  D3DXMatrixRotationZ(&rotation, D3DX_PI);
  D3DXMatrixTranslation(&turned, 128, 96, 0);
  turned = rotation * turned;  // half a turn about the screen's centre
  struct Case {
    const char* what;
    D3DXMATRIX world;
    Rect where;
    D3DCOLOR tl, tr, bl, br;
  };
  const Case cases[] = {
      {"identity", IdentityMatrix(), {32, 16, 96, 80}, kRed, kGreen, kBlue, kYellow},
      {"moved right and down", translation, {48, 24, 112, 88}, kRed, kGreen, kBlue, kYellow},
      {"half size towards the origin", scaling, {16, 8, 48, 40}, kRed, kGreen, kBlue, kYellow},
      {"turned upside down", turned, {32, 16, 96, 80}, kYellow, kBlue, kGreen, kRed},
  };
  TexturePtr picture = QuadrantPicture(*device_);
  VertexBufferPtr buffer = MakeVertices(*device_, quad, kFvfXyzTex);
  SetPictureStates();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    SetScreenCamera(*device_, kWidth, kHeight);
    device_->SetTransform(D3DTS_WORLD, &c.world);
    device_->SetTexture(0, picture);
    DrawStrip<VertexXyzTex>(*device_, buffer, kFvfXyzTex, 4);
    ExpectQuadrants(Frame(), c.where, c.tl, c.tr, c.bl, c.br);
  }
}

TEST_F(DrawTest, PerspectiveCameraShowsAWorldQuadWithYUp) {
  // Eye 2 units in front of a 2 × 2 quad, 90° vertical field of view: the quad fills the middle half of
  // the height; world +y (v = 0) is the top of the screen.
  const std::vector<VertexXyzTex> quad = {{-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}};
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye{0, 0, -2}, at{0, 0, 0}, up{0, 1, 0};
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, static_cast<float>(kWidth) / kHeight, 1.0f, 100.0f);
  const D3DXMATRIX world = IdentityMatrix();
  device_->SetTransform(D3DTS_WORLD, &world);
  device_->SetTransform(D3DTS_VIEW, &view);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  SetPictureStates();
  device_->SetTexture(0, QuadrantPicture(*device_));
  DrawStrip<VertexXyzTex>(*device_, MakeVertices(*device_, quad, kFvfXyzTex), kFvfXyzTex, 4);
  ExpectQuadrants(Frame(), {40, 24, 88, 72}, kRed, kGreen, kBlue, kYellow);
}

TEST_F(DrawTest, QuadsOutsideDirect3DsDepthRangeAreClipped) {
  // Direct3D clips depth to 0 ≤ z ≤ w (near to far), not GL's -w ≤ z ≤ w: with near 0 and far 100, a
  // quad at z = -5 is in front of the near plane and vanishes, one at 50 shows, one at 105 is too far.
  D3DXMATRIX projection;
  D3DXMatrixOrthoOffCenterLH(&projection, 0, kWidth, kHeight, 0, 0.0f, 100.0f);
  const D3DXMATRIX identity = IdentityMatrix();
  device_->SetTransform(D3DTS_WORLD, &identity);
  device_->SetTransform(D3DTS_VIEW, &identity);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  SetPictureStates();
  device_->SetTexture(0, MakeArgbTexture(*device_, 1, 1, {kWhite}));
  struct Case {
    float z;
    bool shown;
  };
  const Case cases[] = {{-5.0f, false}, {50.0f, true}, {105.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    const std::vector<VertexXyzTex> quad = {
        {0, 0, c.z, 0, 0}, {64, 0, c.z, 1, 0}, {0, 64, c.z, 0, 1}, {64, 64, c.z, 1, 1}};
    DrawStrip<VertexXyzTex>(*device_, MakeVertices(*device_, quad, kFvfXyzTex), kFvfXyzTex, 4);
    EXPECT_EQ(Frame().At(32, 32), c.shown ? kWhite : kBlack);
  }
}

TEST_F(DrawTest, PreTransformedQuadCoversExactlyItsPixels) {
  // Pixels 10..29 across and 20..24 down, in the vertex colour; their neighbours stay black.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  const std::vector<VertexRhwDiffuse> quad = {
      {10, 20, 0, 1, kGreen}, {30, 20, 0, 1, kGreen}, {10, 25, 0, 1, kGreen}, {30, 25, 0, 1, kGreen}};
  DrawStrip<VertexRhwDiffuse>(*device_, MakeVertices(*device_, quad, kFvfRhwDiffuse), kFvfRhwDiffuse, 4);
  const FramePixels frame = Frame();
  for (UINT y = 18; y < 27; ++y) {
    for (UINT x = 8; x < 32; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 20 && y < 25;
      ASSERT_EQ(frame.At(x, y), inside ? kGreen : kBlack) << "pixel " << x << ", " << y;
    }
  }
}

TEST_F(DrawTest, VertexWithoutDiffuseIsOpaqueWhiteUnderModulate) {
  // Default stage 0 is MODULATE(texture, diffuse); a vertex format without DIFFUSE must not darken.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  SetScreenCamera(*device_, kWidth, kHeight);
  device_->SetTexture(0, MakeArgbTexture(*device_, 1, 1, {0xFF336699}));
  const std::vector<VertexXyzTex> quad = {{0, 0, 0, 0, 0}, {64, 0, 0, 1, 0}, {0, 64, 0, 0, 1}, {64, 64, 0, 1, 1}};
  DrawStrip<VertexXyzTex>(*device_, MakeVertices(*device_, quad, kFvfXyzTex), kFvfXyzTex, 4);
  EXPECT_TRUE(ColorNear(Frame().At(32, 32), 0xFF336699));
}

TEST_F(DrawTest, CullModesDropTheWindingTheyName) {
  // Two pre-transformed triangles: the left one runs clockwise on the screen, the right one
  // counter-clockwise.
  const std::vector<VertexRhwDiffuse> triangles = {
      {10, 10, 0, 1, kWhite}, {50, 10, 0, 1, kWhite}, {10, 50, 0, 1, kWhite},  // clockwise
      {70, 10, 0, 1, kWhite}, {70, 50, 0, 1, kWhite}, {110, 10, 0, 1, kWhite},  // counter-clockwise
  };
  struct Case {
    D3DCULL mode;
    bool clockwiseShown, counterClockwiseShown;
  };
  const Case cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
  VertexBufferPtr buffer = MakeVertices(*device_, triangles, kFvfRhwDiffuse);
  device_->SetFVF(kFvfRhwDiffuse);
  device_->SetStreamSource(0, buffer, 0, sizeof(VertexRhwDiffuse));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device_->SetRenderState(D3DRS_CULLMODE, c.mode);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    const FramePixels frame = Frame();
    EXPECT_EQ(frame.At(20, 20) == kWhite, c.clockwiseShown);
    EXPECT_EQ(frame.At(80, 20) == kWhite, c.counterClockwiseShown);
  }
}

TEST_F(DrawTest, CullingAlsoHoldsThroughTheTransform) {
  // In the screen camera (y down) a triangle listed top-left, top-right, bottom-left is clockwise on the
  // screen; the default CULL_CCW keeps it and CULL_CW drops it.
  SetScreenCamera(*device_, kWidth, kHeight);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  struct VertexXyzDiffuse {
    float x, y, z;
    D3DCOLOR color;
  };
  const std::vector<VertexXyzDiffuse> triangle = {{10, 10, 0, kWhite}, {50, 10, 0, kWhite}, {10, 50, 0, kWhite}};
  VertexBufferPtr buffer = MakeVertices(*device_, triangle, D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device_->SetStreamSource(0, buffer, 0, sizeof(VertexXyzDiffuse));
  device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
  EXPECT_EQ(Frame().At(20, 20), kWhite) << "kept by the default CULL_CCW";
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
  EXPECT_EQ(Frame().At(20, 20), kBlack) << "dropped by CULL_CW";
}

TEST_F(DrawTest, IndexedDrawsAndOutOfRangeDataAreSkippedNotRead) {
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  const std::vector<VertexRhwDiffuse> corners = {
      {0, 0, 0, 1, kBlue}, {40, 0, 0, 1, kBlue}, {0, 40, 0, 1, kBlue}, {40, 40, 0, 1, kBlue}};
  VertexBufferPtr vertices = MakeVertices(*device_, corners, kFvfRhwDiffuse);
  IndexBufferPtr indices = device_->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED);
  ASSERT_TRUE(indices);
  std::uint16_t* index = nullptr;
  ASSERT_EQ(indices->Lock(0, 0, reinterpret_cast<void**>(&index), 0), D3D_OK);
  const std::uint16_t list[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(index, list, sizeof list);
  indices->Unlock();
  device_->SetFVF(kFvfRhwDiffuse);
  device_->SetStreamSource(0, vertices, 0, sizeof(VertexRhwDiffuse));
  device_->SetIndices(indices);
  ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(Frame().At(30, 30), kBlue);

  // A base vertex that pushes the indices past the 4 vertices, more indices than the buffer holds, and
  // more vertices than the stream holds: each draw is refused and nothing is drawn.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
  device_->SetStreamSource(0, nullptr, 0, 0);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(Frame().At(30, 30), kBlack);
}

}  // namespace
