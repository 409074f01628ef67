// Effects: techniques chosen by name, unknown names ignored, parameters reaching the program, pass
// states undone at End, and bytes that are not our format refused.
#include "platform/gfx/effect.h"
#include "tests/platform/gfx/gl_test_util.h"
#include "tests/platform/gfx/test_effect.h"

namespace {

class EffectTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    std::string errors;
    effect_ = CreateEffect(*device_, Bytes(kTestEffect), &errors);
    ASSERT_TRUE(effect_) << errors;
  }

  // Every pass of the current technique over the pixels [x0, x1) × [y0, y1).
  void DrawWithEffect(float x0, float y0, float x1, float y1) {
    buffers_.push_back(MakeVertices(*device_, PixelQuad(x0, y0, x1, y1, kWhite), kFvfRhwDiffuseTex));
    device_->SetFVF(kFvfRhwDiffuseTex);
    device_->SetStreamSource(0, buffers_.back(), 0, sizeof(VertexRhwDiffuseTex));
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    for (UINT pass = 0; pass < passes; ++pass) {
      effect_->BeginPass(pass);
      device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
      effect_->EndPass();
    }
    effect_->End();
  }

  void SetTint(float r, float g, float b, float a) {
    const D3DXVECTOR4 tint{r, g, b, a};
    effect_->SetVector("Tint", &tint);
  }

  EffectPtr effect_;
  std::vector<VertexBufferPtr> buffers_;
};

TEST_F(EffectTest, SwitchesTechniquesAndIgnoresUnknownNames) {
  TexturePtr picture = MakeArgbTexture(*device_, 1, 1, {0xFF3366CC});
  effect_->SetTexture("Picture", picture);
  SetTint(1, 0, 0, 1);
  EXPECT_STREQ(effect_->GetCurrentTechniqueName(), "Flat") << "the first technique is current";
  DrawWithEffect(0, 0, 32, 32);

  ASSERT_EQ(effect_->SetTechnique("Textured"), D3D_OK);
  SetTint(1, 1, 1, 1);
  DrawWithEffect(32, 0, 64, 32);

  // Names the file does not have change nothing: the technique stays, the parameters keep their values.
  EXPECT_EQ(effect_->SetTechnique("NoSuchTechnique"), D3DERR_INVALIDCALL);
  EXPECT_STREQ(effect_->GetCurrentTechniqueName(), "Textured");
  EXPECT_EQ(effect_->SetFloat("NoSuchParameter", 0.0f), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->SetTexture("NoSuchTexture", nullptr), D3DERR_INVALIDCALL);
  const D3DXMATRIX m = IdentityMatrix();
  EXPECT_EQ(effect_->SetMatrix("Tint", &m), D3DERR_INVALIDCALL) << "a vector is no matrix";
  DrawWithEffect(64, 0, 96, 32);

  const FramePixels frame = Frame();
  EXPECT_TRUE(ColorNear(frame.At(16, 16), kRed)) << "Flat";
  EXPECT_TRUE(ColorNear(frame.At(48, 16), 0xFF3366CC)) << "Textured";
  EXPECT_TRUE(ColorNear(frame.At(80, 16), 0xFF3366CC)) << "still Textured";
}

TEST_F(EffectTest, PassStatesHoldDuringThePassAndAreUndoneAtEnd) {
  // Flat adds (ONE, ONE) onto the target: red onto blue is magenta. Afterwards the device's own
  // blending (off, ONE, ZERO) is back, so a plain draw replaces what is there.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
  SetTint(1, 0, 0, 1);
  DrawWithEffect(0, 0, 32, 32);
  EXPECT_TRUE(ColorNear(Frame().At(16, 16), 0xFFFF00FF));
  DWORD blend = 0, destination = 0;
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  device_->GetRenderState(D3DRS_DESTBLEND, &destination);
  EXPECT_EQ(blend, DWORD{FALSE});
  EXPECT_EQ(destination, DWORD{D3DBLEND_ZERO});
}

TEST_F(EffectTest, AnUnsetSamplerReadsOpaqueWhite) {
  // A brush whose mask is missing must not be masked out: the sampler sees white.
  effect_->SetTechnique("Textured");
  SetTint(0.5f, 0.5f, 0.5f, 1.0f);
  DrawWithEffect(0, 0, 32, 32);
  effect_->SetTexture("Picture", nullptr);
  DrawWithEffect(32, 0, 64, 32);
  const FramePixels frame = Frame();
  EXPECT_TRUE(ColorNear(frame.At(16, 16), 0xFF808080));
  EXPECT_TRUE(ColorNear(frame.At(48, 16), 0xFF808080));
}

TEST_F(EffectTest, ParametersReachTheProgramAtBeginPassAndCommitChanges) {
  SetTint(1, 1, 1, 1);
  effect_->SetTechnique("Textured");
  effect_->SetTexture("Picture", MakeArgbTexture(*device_, 2, 1, {kRed, kGreen}));
  VertexBufferPtr left = MakeVertices(*device_, PixelQuad(0, 0, 32, 32, kWhite), kFvfRhwDiffuseTex);
  VertexBufferPtr right = MakeVertices(*device_, PixelQuad(32, 0, 64, 32, kWhite), kFvfRhwDiffuseTex);
  device_->SetFVF(kFvfRhwDiffuseTex);
  UINT passes = 0;
  effect_->Begin(&passes, 0);
  effect_->BeginPass(0);
  device_->SetStreamSource(0, left, 0, sizeof(VertexRhwDiffuseTex));
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  // A float2 moved half a picture to the right: the red half now reads green (the sampler clamps).
  const float offset[2] = {0.5f, 0.0f};
  effect_->SetFloatArray("Offset", offset, 2);
  SetTint(0.5f, 0.5f, 0.5f, 1.0f);
  effect_->CommitChanges();
  device_->SetStreamSource(0, right, 0, sizeof(VertexRhwDiffuseTex));
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  effect_->EndPass();
  effect_->End();
  const FramePixels frame = Frame();
  EXPECT_EQ(frame.At(8, 16), kRed);
  EXPECT_EQ(frame.At(24, 16), kGreen);
  EXPECT_TRUE(ColorNear(frame.At(40, 16), 0xFF008000)) << "moved and dimmed";
  EXPECT_TRUE(ColorNear(frame.At(56, 16), 0xFF008000));
}

TEST_F(EffectTest, TheFixedFunctionTransformPlacesAnEffectsQuad) {
  // Without a vertex stage of its own a pass uses world × view × projection, like a brush on its
  // picture quad; with one it uses its matrix parameter the way Direct3D's mul(v, M) would.
  SetScreenCamera(*device_, kWidth, kHeight);
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 64, 32, 0);
  device_->SetTransform(D3DTS_WORLD, &world);
  const std::vector<VertexXyzTex> quad = {{0, 0, 0, 0, 0}, {16, 0, 0, 1, 0}, {0, 16, 0, 0, 1}, {16, 16, 0, 1, 1}};
  VertexBufferPtr buffer = MakeVertices(*device_, quad, kFvfXyzTex);
  device_->SetFVF(kFvfXyzTex);
  device_->SetStreamSource(0, buffer, 0, sizeof(VertexXyzTex));
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  SetTint(0, 1, 0, 1);
  UINT passes = 0;
  effect_->Begin(&passes, 0);
  effect_->BeginPass(0);
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  effect_->EndPass();
  effect_->End();

  // The same quad placed by the Placement parameter: world moved to (16, 48), then view × projection.
  D3DXMATRIX view, projection, placed;
  device_->GetTransform(D3DTS_VIEW, &view);
  device_->GetTransform(D3DTS_PROJECTION, &projection);
  D3DXMatrixTranslation(&placed, 16, 48, 0);
  const D3DXMATRIX placement = placed * view * projection;
  effect_->SetTechnique("Placed");
  effect_->SetMatrix("Placement", &placement);
  SetTint(0, 0, 1, 1);
  effect_->Begin(&passes, 0);
  effect_->BeginPass(0);
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  effect_->EndPass();
  effect_->End();

  const FramePixels frame = Frame();
  EXPECT_EQ(frame.At(72, 40), kGreen);
  EXPECT_EQ(frame.At(62, 40), kBlack);
  EXPECT_EQ(frame.At(24, 56), kBlue);
  EXPECT_EQ(frame.At(24, 66), kBlack);
}

TEST_F(EffectTest, BytesThatAreNotAnEffectOfOursGiveNoEffect) {
  const std::string compiled("\x01\x09\xFF\xFE\x10\x00\x00\x00", 8);  // how a compiled D3D9 effect begins
  const std::string noTechnique = "tessaloom-effect 1\nglsl A\nvoid main() {}\nend\n";
  const std::string badGlsl =
      "tessaloom-effect 1\ntechnique T\npass P fragment=A\nglsl A\nvoid main() { fragColor = nonsense; }\nend\n";
  const std::string unknownState =
      "tessaloom-effect 1\ntechnique T\npass P fragment=A\nstate ZENABLE TRUE\nglsl A\nvoid main() {}\nend\n";
  const std::string missingBlock = "tessaloom-effect 1\ntechnique T\npass P fragment=Nowhere\n";
  const std::string unclosed = "tessaloom-effect 1\ntechnique T\npass P fragment=A\nglsl A\nvoid main() {}\n";
  const std::string samplerOnAFloat =
      "tessaloom-effect 1\nparameter float F\nsampler S F\ntechnique T\npass P fragment=A\nglsl A\nvoid main() {}\nend\n";
  const std::string* cases[] = {&compiled, &noTechnique, &badGlsl, &unknownState, &missingBlock, &unclosed, &samplerOnAFloat};
  for (const std::string* bytes : cases) {
    std::string errors;
    EXPECT_FALSE(CreateEffect(*device_, Bytes(*bytes), &errors)) << *bytes;
    EXPECT_FALSE(errors.empty());
  }
  EXPECT_FALSE(CreateEffect(*device_, {}));
}

}  // namespace
