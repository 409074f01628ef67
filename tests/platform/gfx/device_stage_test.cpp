// Colours out of the texture stages and the blender: MODULATE tints, SELECTARG1, the texture factor,
// two stages, stages without a texture, and alpha blending with SRCALPHA / INVSRCALPHA / ONE.
#include "tests/platform/gfx/gl_test_util.h"

namespace {

// Draws flat quads through the fixed-function stages and compares the resulting pixels with values
// worked out by hand. A typical test sets stage, sampler or blend states, draws with DrawQuad or
// its own strip, and reads the frame back. States stay set from one draw to the next, so loops
// over cases set again whatever a case varies. The vertices are already in screen space, which
// keeps transforms and lighting out of the colours.
class StageTest : public GlTest {
 protected:
  // A pre-transformed quad over the left half of the screen in `diffuse`.
  void DrawQuad(D3DCOLOR diffuse) {
    buffer_ = MakeVertices(*device_, PixelQuad(0, 0, 64, 96, diffuse), kFvfRhwDiffuseTex);
    DrawStrip<VertexRhwDiffuseTex>(*device_, buffer_, kFvfRhwDiffuseTex, 4);
  }
  // Keeps the latest quad's vertices alive after DrawQuad returns; the next call replaces them.
  VertexBufferPtr buffer_;
};

TEST_F(StageTest, StageOperationsGiveTheColoursTheirArgumentsMake) {
  constexpr D3DCOLOR kPicture = 0xFFC86432;  // (200, 100, 50)
  // The same grey as kFactor, so modulating by stage 1's texture and by the texture factor give
  // the same result.
  constexpr D3DCOLOR kOther = 0xFF808080;    // half grey
  constexpr D3DCOLOR kTint = 0xFFFF8000;     // (255, 128, 0)
  constexpr D3DCOLOR kFactor = 0xFF808080;
  struct Case {
    const char* what;
    DWORD op0, arg01, arg02;  // stage 0 colour
    DWORD op1, arg11, arg12;  // stage 1 colour
    bool texture0, texture1;
    D3DCOLOR expected;
  };
  // Channels multiply as a × b / 255. Picture (200, 100, 50) times tint (255, 128, 0) gives (200,
  // 50, 0) = 0xC83200; times the half grey 128 it gives (100, 50, 25) = 0x643219.
  const Case cases[] = {
      {"MODULATE tints the picture by the diffuse colour", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, true, false, 0xFFC83200},
      {"SELECTARG1 TEXTURE ignores the diffuse colour", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, true, false, kPicture},
      {"SELECTARG1 DIFFUSE shows the vertex colour", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE,
       D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, true, false, kTint},
      {"TEXTURE × TFACTOR halves the picture", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_DISABLE,
       D3DTA_TEXTURE, D3DTA_CURRENT, true, false, 0xFF643219},
      {"COLOROP DISABLE on stage 0 leaves the diffuse colour", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT,
       D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, true, false, kTint},
      {"a stage reading a missing texture passes the diffuse colour on", D3DTOP_SELECTARG1, D3DTA_TEXTURE,
       D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, false, false, kTint},
      {"stage 1 modulates stage 0's result", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE,
       D3DTA_TEXTURE, D3DTA_CURRENT, true, true, 0xFF643219},
      {"stage 1 without a texture passes stage 0's result on", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT,
       D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, true, false, kPicture},
  };
  // One texel is enough: whatever coordinates a stage uses, it reads the same colour.
  TexturePtr picture = MakeArgbTexture(*device_, 1, 1, {kPicture});
  TexturePtr other = MakeArgbTexture(*device_, 1, 1, {kOther});
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All six stage states are set for each case, or one case's operations would carry over into
    // the next.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, c.op0);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg01);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg02);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, c.op1);
    device_->SetTextureStageState(1, D3DTSS_COLORARG1, c.arg11);
    device_->SetTextureStageState(1, D3DTSS_COLORARG2, c.arg12);
    // Null unbinds the stage, so the cases without a texture don't see the one from the case
    // before.
    device_->SetTexture(0, c.texture0 ? picture : nullptr);
    device_->SetTexture(1, c.texture1 ? other : nullptr);
    DrawQuad(kTint);
    // There is no clear between cases, because blending is off and each opaque quad replaces the
    // last one.
    EXPECT_TRUE(ColorNear(Frame().At(32, 48), c.expected));
  }
}

TEST_F(StageTest, AlphaBlendingMixesHalfAtAlpha128AndAddsWithOne) {
  struct Case {
    const char* what;
    D3DCOLOR background, quad;
    DWORD destBlend;
    D3DCOLOR expected;
  };
  // Row one: red 255 × 128/255 = 128 = 0x80, and blue keeps 255 × 127/255 = 127 = 0x7F. Row three:
  // (255, 100, 0) at half is (128, 50, 0), plus the background (100, 50, 0) gives (228, 100, 0) =
  // 0xE46400.
  const Case cases[] = {
      {"red at alpha 128 over blue is the half mix", kBlue, 0x80FF0000, D3DBLEND_INVSRCALPHA, 0xFF80007F},
      {"opaque colour with ONE adds to what is there", 0xFF643200, 0xFF3264C8, D3DBLEND_ONE, 0xFF9696C8},
      {"alpha 128 with ONE adds half the colour", 0xFF643200, 0x80FF6400, D3DBLEND_ONE, 0xFFE46400},
      {"alpha 0 with INVSRCALPHA leaves the background", kGreen, 0x00FF0000, D3DBLEND_INVSRCALPHA, kGreen},
  };
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  // Alpha has its own operation and arguments. Its first argument is the texture by default, so it
  // is pointed at the diffuse colour for the quad's alpha to reach the blender.
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Blending reads what is already there, so each case needs its own background instead of the
    // previous result.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, c.background, 1.0f, 0);
    device_->SetRenderState(D3DRS_DESTBLEND, c.destBlend);
    DrawQuad(c.quad);
    const FramePixels frame = Frame();
    EXPECT_TRUE(ColorNear(frame.At(32, 48), c.expected));
    EXPECT_EQ(frame.At(100, 48), c.background) << "outside the quad";
  }
}

TEST_F(StageTest, AlphaOperationsModulateTextureAndDiffuseAlpha) {
  // A white picture at alpha 128 drawn with diffuse alpha 128: 64/255 of white over black.
  device_->SetTexture(0, MakeArgbTexture(*device_, 1, 1, {0x80FFFFFF}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  // The first alpha argument stays at its default, the texture, so the product is 128 × 128 / 255
  // = 64 = 0x40.
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  DrawQuad(0x80FFFFFF);
  EXPECT_TRUE(ColorNear(Frame().At(32, 48), 0xFF404040));
}

TEST_F(StageTest, StatesStartAtDirect3DDefaultsAndStayAsSet) {
  struct Expect {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  // With SRCBLEND ONE and DESTBLEND ZERO, turning blending on by itself changes nothing: the
  // result is source × 1 + destination × 0.
  const Expect defaults[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},      {D3DRS_LIGHTING, TRUE},          {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_ALPHABLENDENABLE, FALSE},  {D3DRS_SRCBLEND, D3DBLEND_ONE},  {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}, {D3DRS_AMBIENT, 0},             {D3DRS_COLORVERTEX, TRUE},
      {D3DRS_LOCALVIEWER, TRUE},        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
  };
  for (const Expect& e : defaults) {
    DWORD value = 0;
    // Some of the expected values are 0, the same as the initial value, so the return code has to
    // be checked too.
    ASSERT_EQ(device_->GetRenderState(e.state, &value), D3D_OK);
    EXPECT_EQ(value, e.value) << "render state " << e.state;
  }
  DWORD value = 0;
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, DWORD{D3DTOP_MODULATE});
  device_->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, DWORD{D3DTOP_DISABLE});
  device_->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &value);
  // By default a stage reads the texture coordinate set with its own number.
  EXPECT_EQ(value, 1u);
  device_->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
  EXPECT_EQ(value, DWORD{D3DTEXF_POINT});
  device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
  EXPECT_EQ(value, DWORD{D3DTADDRESS_WRAP});

  // A state leaks from one frame into the next.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // Ending the scene, presenting and beginning again make one frame boundary.
  device_->EndScene();
  device_->Present();
  device_->BeginScene();
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, DWORD{TRUE});
}

TEST_F(StageTest, SamplerAddressModesRepeatMirrorOrClampTheCoordinates) {
  // A 2 × 1 picture, red then green, drawn with u from 0 to 2 across 4 texel-wide columns of 32 pixels.
  struct Case {
    D3DTEXTUREADDRESS mode;
    D3DCOLOR columns[4];
  };
  // The column centres lie at u = 0.25, 0.75, 1.25 and 1.75. At 1.25, wrap goes back to 0.25
  // (red), mirror folds to 0.75 (green), and clamp stays on the last texel (green).
  const Case cases[] = {
      {D3DTADDRESS_WRAP, {kRed, kGreen, kRed, kGreen}},
      {D3DTADDRESS_MIRROR, {kRed, kGreen, kGreen, kRed}},
      {D3DTADDRESS_CLAMP, {kRed, kGreen, kGreen, kGreen}},
  };
  device_->SetTexture(0, MakeArgbTexture(*device_, 2, 1, {kRed, kGreen}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  std::vector<VertexRhwDiffuseTex> quad = PixelQuad(0, 0, 128, 96, kWhite);
  // Doubling u makes the quad span the picture twice, which puts half of its coordinates outside 0
  // to 1.
  for (VertexRhwDiffuseTex& v : quad) v.u *= 2.0f;
  VertexBufferPtr buffer = MakeVertices(*device_, quad, kFvfRhwDiffuseTex);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode);
    DrawStrip<VertexRhwDiffuseTex>(*device_, buffer, kFvfRhwDiffuseTex, 4);
    const FramePixels frame = Frame();
    // Each column is read at its middle, x = 16, 48, 80 and 112. The match can be exact because
    // the default filter is point sampling.
    for (UINT column = 0; column < 4; ++column) EXPECT_EQ(frame.At(column * 32 + 16, 48), c.columns[column]);
  }
}

TEST_F(StageTest, LinearFilteringBlendsNeighbouringTexels) {
  // Between a black and a white texel, linear filtering gives grey where point sampling gives either.
  device_->SetTexture(0, MakeArgbTexture(*device_, 2, 1, {kBlack, kWhite}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  // Two texels stretched over 64 pixels are magnified, so this is the filter that counts.
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  DrawQuad(kWhite);
  const std::uint32_t middle = Frame().At(32, 48);
  // One texel spans 32 pixels, so neighbouring pixels differ by about 255 / 32 = 8 levels; the
  // tolerance allows for where in the ramp the pixel is sampled.
  EXPECT_TRUE(ColorNear(middle, 0xFF808080, 8));
}

TEST_F(StageTest, MipFilteringAveragesAMinifiedPicture) {
  // A 64 × 64 checkerboard of single black and white texels shrunk onto 8 × 8 pixels: with the mip
  // chain and MIPFILTER LINEAR it is an even grey.
  std::vector<std::uint32_t> checker(64 * 64);
  for (UINT y = 0; y < 64; ++y) {
    for (UINT x = 0; x < 64; ++x) checker[y * 64 + x] = (x + y) % 2 ? kWhite : kBlack;
  }
  TexturePtr texture = device_->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  ASSERT_TRUE(texture);
  // The sides are 64, 32, 16, 8, 4, 2 and 1.
  EXPECT_EQ(texture->GetLevelCount(), 7u);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // A single copy works because a row is 64 × 4 = 256 bytes with no padding; a larger pitch would
  // need a copy per row.
  std::memcpy(locked.pBits, checker.data(), checker.size() * 4);
  texture->UnlockRect(0);
  // Comes after the unlock, when level 0 is complete. Each 2 × 2 group holds two black and two
  // white texels, so level 1 is already an even grey, and so are the levels below it.
  texture->GenerateMipSubLevels();
  device_->SetTexture(0, texture);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  // At 8 texels per pixel the matching level is 3, which is 8 × 8. Without a mip filter the
  // sampler would stay on the black and white level 0.
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  DrawStrip<VertexRhwDiffuseTex>(*device_, MakeVertices(*device_, PixelQuad(8, 8, 16, 16, kWhite), kFvfRhwDiffuseTex),
                                 kFvfRhwDiffuseTex, 4);
  const FramePixels frame = Frame();
  // Reads nine pixels at 9, 11 and 13 each way, inside the quad's range of 8 to 16 and clear of
  // its edges.
  for (UINT y = 9; y < 15; y += 2) {
    for (UINT x = 9; x < 15; x += 2) EXPECT_TRUE(ColorNear(frame.At(x, y), 0xFF808080, 6)) << x << ", " << y;
  }
}

}  // namespace
