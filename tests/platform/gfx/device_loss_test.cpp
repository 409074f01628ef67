// Device loss as the host meets it: the cooperative level, frames skipped while lost, Reset, managed
// objects kept and default-pool objects lost, effects rebuilt.
#include "platform/gfx/effect.h"
#include "tests/platform/gfx/gl_test_util.h"
#include "tests/platform/gfx/test_effect.h"

namespace {

// Provokes device losses and checks what survives them: return codes, buffer and texture contents,
// render states and effects. Most tests make objects, lose and reset the device through
// LoseAndReset, then draw or lock the same objects again. The fixture hands over a device with its
// scene already open, so a test that resets by hand has to end the scene first and begin it again
// before drawing. Because a reset drops states and bindings, the drawing code sets them anew each
// time.
class LossTest : public GlTest {
 protected:
  // A picture quad over the left half of the screen, as the image layer draws it.
  void DrawPicture(const TexturePtr& picture, const VertexBufferPtr& quad) {
    // Camera, states and texture are set on each call, so the same call draws the same picture
    // after a reset has cleared them.
    SetScreenCamera(*device_, kWidth, kHeight);
    SetPictureStates();
    device_->SetTexture(0, picture);
    DrawStrip<VertexXyzTex>(*device_, quad, kFvfXyzTex, 4);
  }

  // Ends the scene, loses the device, resets it and opens a new scene, so the caller can draw at
  // once. The cooperative level isn't queried in between: Reset has to work straight from the lost
  // state. The result is Reset's, not BeginScene's.
  HRESULT LoseAndReset(UINT width = kWidth, UINT height = kHeight) {
    device_->EndScene();
    device_->ProvokeDeviceLoss();
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    const HRESULT hr = device_->Reset(&params);
    device_->BeginScene();
    return hr;
  }

  // Strip order: top left, top right, bottom left, bottom right, each as x, y, z, u, v. The quad
  // covers pixels 0 to 64 across and 0 to 96 down.
  const std::vector<VertexXyzTex> leftHalf_ = {
      {0, 0, 0, 0, 0}, {64, 0, 0, 1, 0}, {0, 96, 0, 0, 1}, {64, 96, 0, 1, 1}};
};

TEST_F(LossTest, TheHostSeesLostThenNotResetAndNothingDrawsMeanwhile) {
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  device_->ProvokeDeviceLoss();
  // The query itself moves the state on: the first call after a loss answers DEVICELOST, the
  // following ones DEVICENOTRESET until Reset succeeds.
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST) << "first: skip the frame";
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET) << "then: time to reset";
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Scene code that still draws is not harmed: the calls succeed and do nothing.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
  // 80 bytes are four vertices of five floats, enough for the two triangles drawn below.
  VertexBufferPtr quad = device_->CreateVertexBuffer(80, 0, kFvfXyzTex, D3DPOOL_MANAGED);
  EXPECT_TRUE(quad) << "managed objects can be made while lost";
  EXPECT_FALSE(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT))
      << "default-pool objects cannot";
  device_->SetFVF(kFvfXyzTex);
  device_->SetStreamSource(0, quad, 0, sizeof(VertexXyzTex));
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  device_->EndScene();
  // Clear and DrawPrimitive hide the loss behind D3D_OK; Present does report it.
  EXPECT_EQ(device_->Present(), D3DERR_DEVICELOST);

  D3DPRESENT_PARAMETERS params;
  params.BackBufferWidth = kWidth;
  params.BackBufferHeight = kHeight;
  ASSERT_EQ(device_->Reset(&params), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device_->Present(), D3D_OK);
}

TEST_F(LossTest, ManagedTexturesStillDrawAfterAProvokedLossAndReset) {
  TexturePtr picture = MakeArgbTexture(*device_, 2, 2, {kRed, kGreen, kBlue, kYellow});
  VertexBufferPtr quad = MakeVertices(*device_, leftHalf_, kFvfXyzTex);
  DrawPicture(picture, quad);
  const FramePixels before = Frame();
  // The 2 × 2 picture is stretched over 64 × 96 pixels, so each texel covers 32 × 48 and (16, 24)
  // is the centre of the red one.
  ASSERT_EQ(before.At(16, 24), kRed);

  ASSERT_EQ(LoseAndReset(), D3D_OK);
  // Reset put every state back to Direct3D's defaults, as after the device's creation.
  DWORD lighting = 0;
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, DWORD{TRUE});
  EXPECT_FALSE(device_->GetTexture(0)) << "textures are unbound";

  // The frames are compared whole, so the right half, which the quad doesn't touch, has to be
  // black again as well.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
  DrawPicture(picture, quad);
  const FramePixels after = Frame();
  EXPECT_FALSE(picture->IsLost());
  EXPECT_EQ(after.rgba, before.rgba) << "the same picture in the same place";
}

TEST_F(LossTest, DefaultPoolObjectsAreLostAndManagedOnesKeepTheirContents) {
  TexturePtr target = device_->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  VertexBufferPtr dynamic = device_->CreateVertexBuffer(80, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kFvfXyzTex, D3DPOOL_DEFAULT);
  TexturePtr managed = MakeArgbTexture(*device_, 2, 1, {0x11223344, 0x55667788});
  ASSERT_TRUE(target && dynamic && managed);

  ASSERT_EQ(LoseAndReset(), D3D_OK);
  EXPECT_TRUE(target->IsLost());
  EXPECT_TRUE(dynamic->IsLost());
  void* data = nullptr;
  EXPECT_EQ(dynamic->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
  // A lost target can still be set (code that restores a saved target keeps working), but draws and
  // clears into it go nowhere and cannot be read.
  EXPECT_EQ(device_->SetRenderTarget(0, target->GetSurfaceLevel(0)), D3D_OK);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
  FramePixels pixels;
  EXPECT_EQ(device_->ReadSurface(target->GetSurfaceLevel(0), &pixels), D3DERR_INVALIDCALL);
  // The back buffer goes back in before the next push, so that the later pop doesn't restore the
  // lost target.
  device_->SetRenderTarget(0, device_->GetBackBuffer());

  D3DLOCKED_RECT locked;
  ASSERT_EQ(managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Index 1 is the second texel of the only row. It lies outside the first four bytes, so the
  // check covers more than the start of the data.
  EXPECT_EQ(static_cast<const std::uint32_t*>(locked.pBits)[1], 0x55667788u);
  managed->UnlockRect(0);

  // New default-pool objects work as before.
  TexturePtr fresh = device_->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  ASSERT_TRUE(fresh);
  device_->PushRenderTarget(fresh->GetSurfaceLevel(0));
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
  device_->PopRenderTarget();
  ASSERT_EQ(device_->ReadSurface(fresh->GetSurfaceLevel(0), &pixels), D3D_OK);
  EXPECT_EQ(pixels.At(5, 5), kRed);
}

// The bytes of a texture's level as a read-only lock gives them.
std::vector<std::uint8_t> LevelBytes(Texture& texture, UINT level) {
  D3DLOCKED_RECT locked{};
  // A failed lock gives an empty vector, which can't equal the non-empty bytes the tests expect,
  // so the caller's comparison fails.
  if (FAILED(texture.LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) return {};
  D3DSURFACE_DESC desc{};
  texture.GetLevelDesc(level, &desc);
  // DXT1 stores one row of blocks for four rows of texels, rounded up: height 4 gives 1 row,
  // height 5 gives 2. Other formats count as uncompressed here, so another block format would need
  // its own case.
  const UINT rows = desc.Format == D3DFMT_DXT1 ? (desc.Height + 3) / 4 : desc.Height;
  const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
  // The bytes are copied out before the unlock, because the pointer is good only while the lock is
  // held.
  std::vector<std::uint8_t> bytes(bits, bits + std::size_t{rows} * static_cast<std::size_t>(locked.Pitch));
  texture.UnlockRect(level);
  return bytes;
}

TEST_F(LossTest, EveryLevelOfAManagedTextureReadsTheSameBeforeWhileLostAndAfterReset) {
  // A mip chain handed over level by level, and a DXT1 texture written through LockRect.
  TexturePtr chain = device_->CreateTexture(6, 5, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  TexturePtr blocks = device_->CreateTexture(8, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED);
  ASSERT_TRUE(chain && blocks);
  // Odd sizes round down: 6 × 5, 3 × 2, 1 × 1.
  ASSERT_EQ(chain->GetLevelCount(), 3u);
  std::vector<std::vector<std::uint8_t>> written;
  for (UINT level = 0; level < chain->GetLevelCount(); ++level) {
    D3DSURFACE_DESC desc{};
    chain->GetLevelDesc(level, &desc);
    std::vector<std::uint8_t> bytes(std::size_t{chain->GetLevelPitch(level)} * desc.Height);
    // A pattern that shows mix-ups: levels start at 0, 31 and 62, and a step of 7 repeats only
    // after 256 bytes, so swapped levels or shifted rows don't match.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + level * 31);
    // The copy is kept first, since the next call moves the bytes away.
    written.push_back(bytes);
    ASSERT_EQ(chain->SetLevelBytes(level, std::move(bytes)), D3D_OK);
  }
  std::vector<std::uint8_t> wrong(3);
  // The refused write must also leave level 0 alone; the checks below still expect the earlier
  // bytes.
  EXPECT_EQ(chain->SetLevelBytes(0, std::move(wrong)), D3DERR_INVALIDCALL) << "not pitch x rows";
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(blocks->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Eight texels are two blocks of 8 bytes, and four rows are one block row, so these 16 bytes are
  // the whole level.
  ASSERT_EQ(locked.Pitch, 16);
  for (int i = 0; i < 16; ++i) static_cast<std::uint8_t*>(locked.pBits)[i] = static_cast<std::uint8_t>(0xA0 + i);
  const std::vector<std::uint8_t> block(static_cast<std::uint8_t*>(locked.pBits),
                                        static_cast<std::uint8_t*>(locked.pBits) + 16);
  ASSERT_EQ(blocks->UnlockRect(0), D3D_OK);

  // Captures by reference, so the later change to written[2] is part of what the last call
  // expects.
  auto expectAsWritten = [&](const char* when) {
    for (UINT level = 0; level < chain->GetLevelCount(); ++level) {
      EXPECT_EQ(LevelBytes(*chain, level), written[level]) << when << ", level " << level;
    }
    EXPECT_EQ(LevelBytes(*blocks, 0), block) << when;
  };
  expectAsWritten("before the loss");
  // Done by hand instead of with LoseAndReset, so that the contents can be read between the loss
  // and the reset.
  device_->EndScene();
  device_->ProvokeDeviceLoss();
  expectAsWritten("while lost");
  D3DPRESENT_PARAMETERS params;
  params.BackBufferWidth = kWidth;
  params.BackBufferHeight = kHeight;
  ASSERT_EQ(device_->Reset(&params), D3D_OK);
  device_->BeginScene();
  expectAsWritten("after the reset");
  // A write while the device is lost comes back at the next reset.
  device_->EndScene();
  device_->ProvokeDeviceLoss();
  ASSERT_EQ(chain->LockRect(2, &locked, nullptr, 0), D3D_OK);
  // Level 2 is a single texel whose first byte was 2 × 31 = 62 = 0x3E, so 0x5A is a visible
  // change.
  static_cast<std::uint8_t*>(locked.pBits)[0] = 0x5A;
  written[2][0] = 0x5A;
  ASSERT_EQ(chain->UnlockRect(2), D3D_OK);
  ASSERT_EQ(device_->Reset(&params), D3D_OK);
  device_->BeginScene();
  expectAsWritten("after a write while lost and a reset");
}

TEST_F(LossTest, ResetTakesANewBackBufferSize) {
  ASSERT_EQ(LoseAndReset(64, 48), D3D_OK);
  D3DSURFACE_DESC desc;
  device_->GetBackBuffer()->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 64u);
  EXPECT_EQ(desc.Height, 48u);
  // These states come after the reset, which would have put them back to the defaults.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  DrawStrip<VertexRhwDiffuseTex>(*device_, MakeVertices(*device_, PixelQuad(32, 24, 64, 48, kGreen), kFvfRhwDiffuseTex),
                                 kFvfRhwDiffuseTex, 4);
  const FramePixels frame = Frame();
  EXPECT_EQ(frame.width, 64u);
  EXPECT_EQ(frame.At(63, 47), kGreen);
  // The quad starts at (32, 24), so this pixel is just outside its corner. Nothing here clears
  // after the reset, so black also means that the new back buffer starts black.
  EXPECT_EQ(frame.At(31, 23), kBlack);
}

TEST_F(LossTest, EffectsDrawAgainAfterReset) {
  EffectPtr effect = CreateEffect(*device_, Bytes(kTestEffect));
  ASSERT_TRUE(effect);
  const D3DXVECTOR4 green{0, 1, 0, 1};
  effect->SetVector("Tint", &green);
  // The order matters: OnLostDevice before the reset, OnResetDevice after it succeeded.
  effect->OnLostDevice();
  ASSERT_EQ(LoseAndReset(), D3D_OK);
  EXPECT_EQ(effect->OnResetDevice(), D3D_OK);

  VertexBufferPtr quad = MakeVertices(*device_, PixelQuad(0, 0, 32, 32, kWhite), kFvfRhwDiffuseTex);
  // Format and stream are bound after the reset, since it drops the bindings made before.
  device_->SetFVF(kFvfRhwDiffuseTex);
  device_->SetStreamSource(0, quad, 0, sizeof(VertexRhwDiffuseTex));
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  effect->BeginPass(0);
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  effect->EndPass();
  effect->End();
  // The vertices are white, so green can only come from Tint, which was set once, before the loss.
  EXPECT_EQ(Frame().At(16, 16), kGreen) << "the parameter kept its value";

  // An effect whose owner forgot OnLostDevice / OnResetDevice rebuilds at its next Begin.
  ASSERT_EQ(LoseAndReset(), D3D_OK);
  device_->SetFVF(kFvfRhwDiffuseTex);
  device_->SetStreamSource(0, quad, 0, sizeof(VertexRhwDiffuseTex));
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  effect->BeginPass(0);
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  effect->EndPass();
  effect->End();
  EXPECT_EQ(Frame().At(16, 16), kGreen);
}

TEST_F(LossTest, ObjectsOutlivingTheDeviceAreDeadButHarmless) {
  TexturePtr picture = MakeArgbTexture(*device_, 1, 1, {kRed});
  VertexBufferPtr quad = MakeVertices(*device_, leftHalf_, kFvfXyzTex);
  EffectPtr effect = CreateEffect(*device_, Bytes(kTestEffect));
  // The fixture gives up its device while the three objects are still held, so the calls below run
  // without one.
  device_.reset();
  // A managed texture isn't lost after a loss and reset, but it is once its device is gone.
  EXPECT_TRUE(picture->IsLost());
  D3DLOCKED_RECT locked;
  EXPECT_EQ(picture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  void* data = nullptr;
  EXPECT_EQ(quad->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
  UINT passes = 0;
  EXPECT_EQ(effect->Begin(&passes, 0), D3DERR_INVALIDCALL);
}

}  // namespace
