// Render targets: drawn into and then sampled like a picture, the viewport on every bind, the target
// stack, clears, and copies from one target to another.
#include "tests/platform/gfx/gl_test_util.h"

namespace {

class TargetTest : public GlTest {
 protected:
  TexturePtr MakeTarget(UINT width, UINT height) {
    return device_->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  }
  void DrawPixelQuad(float x0, float y0, float x1, float y1, D3DCOLOR color) {
    buffers_.push_back(MakeVertices(*device_, PixelQuad(x0, y0, x1, y1, color), kFvfRhwDiffuseTex));
    DrawStrip<VertexRhwDiffuseTex>(*device_, buffers_.back(), kFvfRhwDiffuseTex, 4);
  }
  FramePixels Read(const TexturePtr& texture) {
    FramePixels pixels;
    EXPECT_EQ(device_->ReadSurface(texture->GetSurfaceLevel(0), &pixels), D3D_OK);
    return pixels;
  }
  std::vector<VertexBufferPtr> buffers_;
};

TEST_F(TargetTest, ATargetDrawnIntoThenSampledShowsThePictureTheSameWayUp) {
  // The background copy: a picture drawn into a target with the screen camera of the target's size,
  // then the target drawn on the screen like any picture.
  TexturePtr picture = MakeArgbTexture(*device_, 2, 2, {kRed, kGreen, kBlue, kYellow});
  TexturePtr capture = MakeTarget(64, 48);
  ASSERT_TRUE(capture);
  SetPictureStates();
  const std::vector<VertexXyzTex> full = {{0, 0, 0, 0, 0}, {64, 0, 0, 1, 0}, {0, 48, 0, 0, 1}, {64, 48, 0, 1, 1}};
  ASSERT_EQ(device_->PushRenderTarget(capture->GetSurfaceLevel(0)), D3D_OK);
  SetScreenCamera(*device_, 64, 48);
  device_->SetTexture(0, picture);
  DrawStrip<VertexXyzTex>(*device_, MakeVertices(*device_, full, kFvfXyzTex), kFvfXyzTex, 4);
  ASSERT_EQ(device_->PopRenderTarget(), D3D_OK);

  const FramePixels inside = Read(capture);
  EXPECT_EQ(inside.At(8, 8), kRed) << "row 0 of a target is its top";
  EXPECT_EQ(inside.At(56, 40), kYellow);

  SetScreenCamera(*device_, kWidth, kHeight);
  device_->SetTexture(0, capture);
  const std::vector<VertexXyzTex> onScreen = {{32, 16, 0, 0, 0}, {96, 16, 0, 1, 0}, {32, 80, 0, 0, 1}, {96, 80, 0, 1, 1}};
  DrawStrip<VertexXyzTex>(*device_, MakeVertices(*device_, onScreen, kFvfXyzTex), kFvfXyzTex, 4);
  const FramePixels frame = Frame();
  EXPECT_EQ(frame.At(40, 24), kRed) << "top left";
  EXPECT_EQ(frame.At(88, 24), kGreen) << "top right";
  EXPECT_EQ(frame.At(40, 72), kBlue) << "bottom left";
  EXPECT_EQ(frame.At(88, 72), kYellow) << "bottom right";
}

TEST_F(TargetTest, EveryBindSetsTheViewportToTheWholeTarget) {
  // A 32 × 32 target inside a 128 × 96 frame: pre-transformed pixels are the target's, and after going
  // back the whole back buffer is reachable again.
  TexturePtr glow = MakeTarget(32, 32);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  SurfacePtr screen = device_->GetRenderTarget(0);
  ASSERT_EQ(device_->SetRenderTarget(0, glow->GetSurfaceLevel(0)), D3D_OK);
  DrawPixelQuad(16, 0, 32, 32, kGreen);
  ASSERT_EQ(device_->SetRenderTarget(0, screen), D3D_OK);
  DrawPixelQuad(64, 48, 128, 96, kBlue);

  const FramePixels target = Read(glow);
  EXPECT_EQ(target.At(15, 16), 0u) << "left half untouched (transparent black)";
  EXPECT_EQ(target.At(16, 16), kGreen);
  EXPECT_EQ(target.At(31, 31), kGreen) << "the far corner of the target";
  const FramePixels frame = Frame();
  EXPECT_EQ(frame.At(127, 95), kBlue) << "the far corner of the back buffer";
  EXPECT_EQ(frame.At(63, 47), kBlack);
}

TEST_F(TargetTest, TheTargetStackNests) {
  TexturePtr capture = MakeTarget(64, 64), glow = MakeTarget(16, 16);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  ASSERT_EQ(device_->PushRenderTarget(capture->GetSurfaceLevel(0)), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
  ASSERT_EQ(device_->PushRenderTarget(glow->GetSurfaceLevel(0)), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  DrawPixelQuad(0, 0, 16, 16, kGreen);
  ASSERT_EQ(device_->PopRenderTarget(), D3D_OK);
  DrawPixelQuad(0, 0, 8, 8, kBlue);  // lands in the capture, which is current again
  ASSERT_EQ(device_->PopRenderTarget(), D3D_OK);
  EXPECT_EQ(device_->PopRenderTarget(), D3DERR_INVALIDCALL) << "the stack is empty";
  DrawPixelQuad(120, 0, 128, 8, kYellow);

  EXPECT_EQ(Read(glow).At(8, 8), kGreen);
  const FramePixels inCapture = Read(capture);
  EXPECT_EQ(inCapture.At(4, 4), kBlue);
  EXPECT_EQ(inCapture.At(40, 40), kRed);
  const FramePixels frame = Frame();
  EXPECT_EQ(frame.At(124, 4), kYellow);
  EXPECT_EQ(frame.At(4, 4), kBlack);
}

TEST_F(TargetTest, ClearsFillColourEvenWhenNamingAMissingDepthBuffer) {
  // The background switch clears "target and z" with no depth surface bound; the colour must still go.
  TexturePtr capture = MakeTarget(32, 32);
  device_->PushRenderTarget(capture->GetSurfaceLevel(0));
  SurfacePtr depth = device_->GetDepthStencilSurface();
  device_->SetDepthStencilSurface(nullptr);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Read(capture).At(10, 10), 0xFF000000u);
  device_->SetDepthStencilSurface(depth);
  device_->PopRenderTarget();

  const D3DRECT rect{100, 10, 110, 20};
  device_->Clear(1, &rect, D3DCLEAR_TARGET, kWhite, 1.0f, 0);
  const FramePixels frame = Frame();
  EXPECT_EQ(frame.At(100, 10), kWhite);
  EXPECT_EQ(frame.At(109, 19), kWhite);
  EXPECT_EQ(frame.At(110, 19), kBlack);
  EXPECT_EQ(frame.At(99, 15), kBlack);
}

TEST_F(TargetTest, OnlyRenderTargetsAndTheBackBufferCanBeBound) {
  TexturePtr picture = MakeArgbTexture(*device_, 4, 4, std::vector<std::uint32_t>(16, kRed));
  EXPECT_EQ(device_->SetRenderTarget(0, picture->GetSurfaceLevel(0)), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetRenderTarget(0, device_->GetBackBuffer()), D3D_OK);
  D3DSURFACE_DESC desc;
  device_->GetBackBuffer()->GetDesc(&desc);
  EXPECT_EQ(desc.Width, kWidth);
  EXPECT_EQ(desc.Height, kHeight);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  // Render targets live in the default pool, have one level and cannot be locked.
  EXPECT_FALSE(device_->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
  EXPECT_FALSE(device_->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_V8U8, D3DPOOL_DEFAULT));
  D3DLOCKED_RECT locked;
  EXPECT_EQ(MakeTarget(32, 32)->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
}

TEST_F(TargetTest, StretchRectCopiesAPartOfTheFrameWhereItLiesWithoutTouchingTheBoundTarget) {
  // The frame: black with a red square at (10, 10)–(20, 20) and a green one at (40, 30)–(50, 40).
  const D3DRECT red{10, 10, 20, 20}, green{40, 30, 50, 40};
  device_->Clear(1, &red, D3DCLEAR_TARGET, kRed, 1.0f, 0);
  device_->Clear(1, &green, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
  TexturePtr copy = device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
  ASSERT_TRUE(copy);
  device_->PushRenderTarget(copy->GetSurfaceLevel(0));
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kWhite, 1.0f, 0);
  device_->PopRenderTarget();

  RECT part;
  part.left = 5, part.top = 5, part.right = 25, part.bottom = 25;  // the red square and a black rim
  ASSERT_EQ(device_->StretchRect(device_->GetBackBuffer(), &part, copy->GetSurfaceLevel(0), &part, D3DTEXF_NONE), D3D_OK);
  const FramePixels copied = Read(copy);
  EXPECT_EQ(copied.At(15, 15), kRed) << "the part lies where it lay on the frame";
  EXPECT_EQ(copied.At(6, 6), kBlack);
  EXPECT_EQ(copied.At(45, 35), kWhite) << "outside the part the copy keeps what it held";
  EXPECT_EQ(copied.At(4, 15), kWhite);

  // The frame's target is still bound: a clear goes to it, not to the copy.
  const D3DRECT blue{0, 0, 4, 4};
  device_->Clear(1, &blue, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
  EXPECT_EQ(Frame().At(1, 1), kBlue);
  EXPECT_EQ(Read(copy).At(1, 1), kWhite);

  // Only live render targets of this device, distinct, with parts inside them.
  TexturePtr picture = MakeArgbTexture(*device_, 4, 4, std::vector<std::uint32_t>(16, kRed));
  RECT outside;
  outside.left = 0, outside.top = 0, outside.right = static_cast<LONG>(kWidth) + 1, outside.bottom = 4;
  EXPECT_EQ(device_->StretchRect(picture->GetSurfaceLevel(0), nullptr, copy->GetSurfaceLevel(0), nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->StretchRect(copy->GetSurfaceLevel(0), nullptr, copy->GetSurfaceLevel(0), nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->StretchRect(device_->GetBackBuffer(), &outside, copy->GetSurfaceLevel(0), &outside, D3DTEXF_NONE), D3DERR_INVALIDCALL);
}

}  // namespace
