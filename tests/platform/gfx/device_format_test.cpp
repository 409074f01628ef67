// Texture formats: what a texel of each format reads as once it is on the device, and how textures are
// laid out for LockRect.
#include "platform/gfx/effect.h"
#include "tests/platform/gfx/gl_test_util.h"
#include "tests/platform/gfx/test_effect.h"

namespace {

// Draws small textures through the device and compares the pixels, or locks them and compares
// pitch and addresses. The drawing tests build texel bytes by hand, let the device turn them into
// a texture, and read one pixel back; Sample does this off screen with an effect, while the mask
// test goes through the fixed function into the frame. The lock tests draw nothing. They depend on
// pairing: a level has to be unlocked before the next lock of it can succeed.
class FormatTest : public GlTest {
 protected:
  // What the texture reads as, through the test effect, written into an A8R8G8B8 target so that alpha
  // survives.
  std::uint32_t Sample(const TexturePtr& texture, const char* technique) {
    EffectPtr effect = CreateEffect(*device_, Bytes(kTestEffect));
    EXPECT_TRUE(effect);
    // 0 is transparent black, which is far from each expected colour in the table, so a failed
    // effect also fails the comparison instead of crashing here.
    if (!effect) return 0;
    TexturePtr target = device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    // Push and pop have to pair up, because Sample runs once per table row on the same device and
    // must leave the previous target in place.
    device_->PushRenderTarget(target->GetSurfaceLevel(0));
    effect->SetTechnique(technique);
    effect->SetTexture("Picture", texture);
    VertexBufferPtr quad = MakeVertices(*device_, PixelQuad(0, 0, 8, 8, kWhite), kFvfRhwDiffuseTex);
    device_->SetFVF(kFvfRhwDiffuseTex);
    device_->SetStreamSource(0, quad, 0, sizeof(VertexRhwDiffuseTex));
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    effect->EndPass();
    effect->End();
    device_->PopRenderTarget();
    FramePixels pixels;
    device_->ReadSurface(target->GetSurfaceLevel(0), &pixels);
    // The middle of the 8 × 8 target, well away from the quad's edges.
    return pixels.At(4, 4);
  }
};

TEST_F(FormatTest, EachFormatReadsAsDirect3DReadsIt) {
  // DXT blocks: colour 0 pure red (RGB565 0xF800) above colour 1 black, every index 0; DXT5 adds an
  // alpha block whose two end points are 128.
  const std::vector<std::uint8_t> dxt1 = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
  // End points are stored low byte first, so 0xF800 is written 0x00, 0xF8. In DXT5 the 8 alpha
  // bytes come before the 8 colour bytes; with both alpha end points 128 and index 0, alpha reads
  // as 128 = 0x80.
  const std::vector<std::uint8_t> dxt5 = {128, 128, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
  struct Case {
    const char* what;
    D3DFORMAT format;
    UINT side;
    // The bytes in memory order: one texel, or one whole 4 × 4 block for the DXT formats.
    std::vector<std::uint8_t> texel;
    const char* technique;
    std::uint32_t expected;
  };
  // The signed rows fit c × 0.5 + 0.5. For V8U8, U = 64/127 = 0.504 gives 0.752 × 255 = 192 =
  // 0xC0, and V = 0xC0 = -64 gives 63 = 0x3F. For V16U16, 0x4000 is 0.50002, which gives 191 =
  // 0xBF.
  const Case cases[] = {
      {"A8R8G8B8 is stored B, G, R, A", D3DFMT_A8R8G8B8, 1, {0x30, 0x60, 0x90, 0xC0}, "Textured", 0xC0906030},
      {"X8R8G8B8 reads alpha as 1", D3DFMT_X8R8G8B8, 1, {0x30, 0x60, 0x90, 0x00}, "Textured", 0xFF906030},
      {"R8G8B8 is made as X8R8G8B8", D3DFMT_R8G8B8, 1, {0x30, 0x60, 0x90, 0x00}, "Textured", 0xFF906030},
      {"A8 is alpha over black", D3DFMT_A8, 1, {200}, "Textured", 0xC8000000},
      {"L8 is grey and opaque", D3DFMT_L8, 1, {100}, "Textured", 0xFF646464},
      {"V8U8 holds signed U then V", D3DFMT_V8U8, 1, {64, 0xC0}, "Signed", 0xFFC03FFF},
      {"V16U16 holds signed 16-bit U then V", D3DFMT_V16U16, 1, {0x00, 0x40, 0x00, 0xC0}, "Signed", 0xFFBF40FF},
      {"DXT1 blocks stay compressed and decode", D3DFMT_DXT1, 4, dxt1, "Textured", 0xFFFF0000},
      {"DXT5 carries interpolated alpha", D3DFMT_DXT5, 4, dxt5, "Textured", 0x80FF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> texels;
    // A DXT case is 4 × 4 texels, exactly one block, so its bytes go in once; the others repeat
    // their texel side × side times.
    for (UINT i = 0; i < (c.format == D3DFMT_DXT1 || c.format == D3DFMT_DXT5 ? 1 : c.side * c.side); ++i) {
      texels.insert(texels.end(), c.texel.begin(), c.texel.end());
    }
    TexturePtr texture = MakeTexture(*device_, c.side, c.side, c.format, texels);
    ASSERT_TRUE(texture);
    EXPECT_TRUE(ColorNear(Sample(texture, c.technique), c.expected));
  }
}

TEST_F(FormatTest, A8MaskBlendsOverWhatIsThere) {
  // A brush mask as the fixed function sees it: colour 0, alpha from the texel. Alpha 200 over white
  // leaves 55/255 of the white.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kWhite, 1.0f, 0);
  device_->SetTexture(0, MakeTexture(*device_, 1, 1, D3DFMT_A8, std::vector<std::uint8_t>{200}));
  // The colour comes from the texel alone, which is black for A8; the default MODULATE would bring
  // in the diffuse colour.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  DrawStrip<VertexRhwDiffuseTex>(*device_, MakeVertices(*device_, PixelQuad(0, 0, 64, 64, kWhite), kFvfRhwDiffuseTex),
                                 kFvfRhwDiffuseTex, 4);
  // The black source adds nothing, so what remains is 255 × (1 - 200/255) = 55 = 0x37.
  EXPECT_TRUE(ColorNear(Frame().At(32, 32), 0xFF373737));
}

TEST_F(FormatTest, LockRectHandsOutDirect3DLayouts) {
  struct Case {
    D3DFORMAT requested, made;
    UINT width;
    int pitch;
  };
  // Rows are tightly packed: A8 at width 10 has pitch 10, not rounded up to 12. DXT pitch counts a
  // row of blocks: (10 + 3) / 4 = 3 blocks, times 8 bytes for DXT1 = 24, times 16 for DXT3 = 48.
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 10, 40}, {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, 10, 40},
      {D3DFMT_A8, D3DFMT_A8, 10, 10},             {D3DFMT_V8U8, D3DFMT_V8U8, 10, 20},
      {D3DFMT_V16U16, D3DFMT_V16U16, 10, 40},     {D3DFMT_DXT1, D3DFMT_DXT1, 10, 24},
      {D3DFMT_DXT3, D3DFMT_DXT3, 10, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    TexturePtr texture = device_->CreateTexture(c.width, 8, 1, 0, c.requested, D3DPOOL_MANAGED);
    ASSERT_TRUE(texture);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, c.made);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, c.pitch);
    // The refused second lock must leave the first one standing, since the unlock that follows
    // still succeeds.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "already locked";
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL) << "not locked";
  }
  EXPECT_FALSE(device_->CreateTexture(8, 8, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED));
  EXPECT_FALSE(device_->CreateTexture(0, 8, 1, 0, D3DFMT_A8, D3DPOOL_MANAGED));
}

TEST_F(FormatTest, ARectangleLockPointsAtItsCornerAndAWholeChainHasEveryLevel) {
  TexturePtr texture = device_->CreateTexture(16, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  // The longer side sets the count; the shorter one stops at 1 instead of reaching 0.
  ASSERT_EQ(texture->GetLevelCount(), 5u);  // 16×4, 8×2, 4×1, 2×1, 1×1
  D3DSURFACE_DESC desc;
  texture->GetLevelDesc(4, &desc);
  EXPECT_EQ(desc.Width, 1u);
  EXPECT_EQ(desc.Height, 1u);

  // Write one texel through a rectangle lock, read it back through a whole-level lock.
  const RECT corner{3, 2, 5, 4};
  D3DLOCKED_RECT locked;
  // With 4-byte texels and a pitch of 64, pBits points 2 × 64 + 3 × 4 = 140 bytes into the level.
  ASSERT_EQ(texture->LockRect(0, &locked, &corner, 0), D3D_OK);
  *static_cast<std::uint32_t*>(locked.pBits) = 0xDEADBEEF;
  texture->UnlockRect(0);
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Pitch is in bytes, so the row step is taken on a byte pointer before the cast to texels.
  const auto* row2 = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) + 2 * locked.Pitch);
  EXPECT_EQ(row2[3], 0xDEADBEEFu);
  texture->UnlockRect(0);
  const RECT outside{0, 0, 17, 1};
  // The right edge 17 is past the width of 16, and the lock is refused, not clipped. The level was
  // unlocked just before, so the error can't come from a lock still held.
  EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
}

}  // namespace
