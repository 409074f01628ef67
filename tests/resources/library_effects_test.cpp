// The library's effects on a headless device: each builds, answers to the techniques and parameter names
// the brush and flame classes set, and draws inside its brush mask only: "Main" blends over what is on
// the target and leaves everything outside the mask as it was, "MainFX" covers its whole quad opaquely
// with the background outside the mask (or, for the water, blends over the frame beneath as "Main"
// does, which is the same where the frame is what lies beneath).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "document/library_file.h"
#include "platform/gfx/effect.h"
#include "platform/image/picture_texture.h"
#include "tests/platform/gfx/gl_test_util.h"

namespace {

// The file is read and parsed on the first call only. The static keeps the library for the rest of
// the process, so the returned reference stays valid across tests.
const ResourceLibrary& Library() {
  static const std::optional<ResourceLibrary> library = [] {
    std::ifstream in(TESSALOOM_LIBRARY_FILE, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ResourceLibrary::FromBytes(std::move(bytes));
  }();
  EXPECT_TRUE(library.has_value());
  return *library;
}

// Picks the setter used for a parameter, and for the float kinds how many values are passed.
enum class Kind { Texture, Float, Float2, Float3, Float4, Matrix };

struct Param {
  const char* name;
  Kind kind;
};

// The first technique listed must be the one that is current straight after the effect is built.
struct LibraryEffect {
  std::uint16_t id;
  std::vector<const char*> techniques;
  std::vector<Param> params;
};

constexpr Kind T = Kind::Texture, F = Kind::Float, F2 = Kind::Float2, F3 = Kind::Float3, F4 = Kind::Float4;

// The names are lookup keys and have to match the effects letter for letter, including spellings
// such as "stenght" and "BampTrans"; correcting one only here would make its setter fail. Effect
// 92 differs from the other brushes: it has "AsEffect" in place of "MainFX" and takes its own
// matrices.
const std::vector<LibraryEffect>& Effects() {
  static const std::vector<LibraryEffect> effects{
      {63, {"BumpmapDistortLow2"}, {{"SceneTex", T}, {"BackgroundPlace", F4}, {"Bumpmap", T}, {"stenght", F}, {"Offset", F2}, {"bump_scale", F2}}},
      {75, {"Main", "MainFX"}, {{"Background", T}, {"BackgroundPlace", F4}, {"Mask", T}, {"offset", F2}}},
      {76, {"Main", "MainFX"}, {{"Background", T}, {"BackgroundPlace", F4}, {"Mask", T}, {"multiplier", F}}},
      {77,
       {"Main", "MainFX"},
       {{"Background", T}, {"BackgroundPlace", F4}, {"Mask", T}, {"direction", F2}, {"direction_n", F2}, {"frequency", F}, {"amplitude", F}, {"time", F}}},
      {78,
       {"Main", "MainFX"},
       {{"Background", T}, {"BackgroundPlace", F4}, {"Mask", T}, {"Pattern", T}, {"scale", F2}, {"offset", F2}, {"coord_transf", F4}}},
      {88,
       {"Main", "MainFX"},
       {{"Background", T}, {"BackgroundPlace", F4}, {"Mask", T}, {"Scale", F2}, {"frequency", F2}, {"amplitude", F}, {"time", F}}},
      {90,
       {"Main", "MainFX"},
       {{"Background", T}, {"BackgroundPlace", F4}, {"Mask", T}, {"BumpMap", T}, {"Scale", F2}, {"BampTrans", F4}, {"P1", F3}, {"P2", F3},
        {"Time", F}, {"Direction1", F2}, {"Direction2", F2}, {"Shadows", F}, {"Color", F3}, {"Vhalf", F3}}},
      {91, {"Main", "MainFX"}, {{"Background", T}, {"BackgroundPlace", F4}, {"Mask", T}, {"Direction", F2}}},
      {92,
       {"Main", "AsEffect"},
       {{"Background", T}, {"Mask", T}, {"Pattern", T}, {"Noise", T}, {"c11", F2}, {"c12", F2}, {"c13", F2},
        {"ColorK1", F3}, {"ColorK2", F3}, {"Brightness", F}, {"Density", F}, {"WorldViewProj", Kind::Matrix},
        {"ViewProj", Kind::Matrix}, {"bg_scale_factor", F2}}},
  };
  return effects;
}

// Sets a two-component parameter and reports a refused name, which would otherwise leave the
// effect's default in place unnoticed.
void Set2(Effect& effect, const char* name, float x, float y) {
  const float v[2] = {x, y};
  EXPECT_EQ(effect.SetFloatArray(name, v, 2), D3D_OK) << name;
}

// Every test gets a new device with an open scene, a camera in pixel units and one full-target
// quad, so one texel of the picture falls on one pixel and frames can be compared pixel by pixel.
class LibraryEffectsTest : public ::testing::Test {
 protected:
  static constexpr UINT kW = 320, kH = 180;

  void SetUp() override {
    std::string error;
    context_ = CreateHeadlessContext(&error);
    ASSERT_TRUE(context_) << error;
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = kW;
    params.BackBufferHeight = kH;
    device_ = Device::Create(*context_, params);
    ASSERT_TRUE(device_);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    SetScreenCamera(*device_, kW, kH);
    D3DXMATRIX view, projection;
    device_->GetTransform(D3DTS_VIEW, &view);
    device_->GetTransform(D3DTS_PROJECTION, &projection);
    // The camera is read back from the device, so effects that take a matrix put the quad where
    // the fixed pipeline does. View comes first because D3DX matrices multiply row vectors.
    viewProj_ = view * projection;
    // With lighting, culling and depth off and the texture alone chosen as colour, a draw without
    // an effect reproduces the picture itself, which the tests use as their reference.
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);

    // A busy opaque picture, so that any shift or change of light shows, and a mask over its left half.
    std::vector<std::uint32_t> argb(kW * kH);
    for (UINT y = 0; y < kH; ++y) {
      for (UINT x = 0; x < kW; ++x) {
        // Red steps by 37 from one column to the next (modulo 256), so even a one-pixel sideways
        // shift exceeds the threshold of 16 used below. Pixel (1, 0) has r = 37, g = 0x30 and b =
        // 0, giving 0xFF253000.
        const std::uint32_t r = (x * 37 + y * 11) & 0xFF, g = ((x / 6 + y / 6) & 1) ? 0xC0 : 0x30, b = (y * 29) & 0xFF;
        argb[y * kW + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
      }
    }
    picture_ = MakeArgbTexture(*device_, kW, kH, argb);
    std::vector<std::uint8_t> left(512 * 512);
    // Columns 0 to 255 of 512 are set. Stretched over 320 pixels the edge falls at x = 160, which
    // is kW / 2.
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = (i % 512) < 256 ? 0xFF : 0x00;
    leftMask_ = MakeTexture(*device_, 512, 512, D3DFMT_A8, left);
    // Triangle strip order: top left, top right, bottom left, bottom right.
    quad_ = MakeVertices<VertexXyzTex>(*device_, {{0, 0, 0, 0, 0}, {kW, 0, 0, 1, 0}, {0, kH, 0, 0, 1}, {kW, kH, 0, 1, 1}}, kFvfXyzTex);
    ASSERT_TRUE(picture_ && leftMask_ && quad_);
  }

  // A failed build is reported here with its messages but still returns null, so callers assert on
  // the result before using it.
  EffectPtr Load(std::uint16_t id) {
    std::string errors;
    EffectPtr effect = CreateEffect(*device_, Library().Find(kResourceTypeRcData, id), &errors);
    EXPECT_TRUE(effect) << "effect " << id << ": " << errors;
    return effect;
  }
  TexturePtr LibraryTexture(std::uint16_t id) {
    return OwnTextureFromMemory(*device_, Library().Find(kResourceTypeDds, id));
  }

  // A quad (the picture's unless given), plain (null) or through every pass of the effect's current
  // technique.
  void DrawQuad(Effect* effect, const VertexBufferPtr& quad = nullptr) {
    // The picture is bound to stage 0 for both ways of drawing; an effect gets its own textures by
    // parameter name.
    device_->SetTexture(0, picture_);
    device_->SetFVF(kFvfXyzTex);
    device_->SetStreamSource(0, quad ? quad : quad_, 0, sizeof(VertexXyzTex));
    if (!effect) {
      device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
      return;
    }
    UINT passes = 0;
    // A failed ASSERT leaves only this helper, not the calling test; the test is still marked as
    // failed.
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    // The quad is drawn again for each pass, between BeginPass and EndPass, so that the pass's
    // state applies to it.
    for (UINT pass = 0; pass < passes; ++pass) {
      effect->BeginPass(pass);
      device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
      effect->EndPass();
    }
    effect->End();
  }

  FramePixels Frame() {
    FramePixels frame;
    EXPECT_EQ(device_->ReadSurface(device_->GetBackBuffer(), &frame), D3D_OK);
    return frame;
  }

  // Members are destroyed in reverse order: the buffer and textures go first, then the device, and
  // last the context the device was created on. Keep the declarations in this order.
  std::unique_ptr<GlContext> context_;
  std::unique_ptr<Device> device_;
  D3DXMATRIX viewProj_;
  TexturePtr picture_, leftMask_;
  VertexBufferPtr quad_;
};

// The largest difference in any of the four channels, alpha included. 0xFF102030 against
// 0xFF152010 differs by 5 in red and 32 in blue, so the result is 32. The casts to int keep a
// negative difference from wrapping.
int ChannelDifference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return most;
}

TEST_F(LibraryEffectsTest, EveryEffectBuildsWithItsTechniquesAndParameters) {
  const D3DXMATRIX identity = IdentityMatrix();
  // One array serves every float kind; Float2 passes its first two values, Float3 the first three.
  const float values[4] = {0.5f, 0.25f, 0.125f, 1.0f};
  for (const LibraryEffect& e : Effects()) {
    SCOPED_TRACE(e.id);
    EffectPtr effect = Load(e.id);
    ASSERT_TRUE(effect);
    // This has to be checked before the loop below, which changes the current technique.
    EXPECT_STREQ(effect->GetCurrentTechniqueName(), e.techniques.front()) << "the first technique is current";
    for (const char* technique : e.techniques) EXPECT_EQ(effect->SetTechnique(technique), D3D_OK) << technique;
    for (const Param& p : e.params) {
      // Starts as a failure, so a kind without a case in the switch is reported and does not pass
      // unseen.
      HRESULT result = D3DERR_INVALIDCALL;
      switch (p.kind) {
        case Kind::Texture: result = effect->SetTexture(p.name, picture_); break;
        case Kind::Float: result = effect->SetFloat(p.name, values[0]); break;
        case Kind::Float2: result = effect->SetFloatArray(p.name, values, 2); break;
        case Kind::Float3: result = effect->SetFloatArray(p.name, values, 3); break;
        case Kind::Float4: result = effect->SetFloatArray(p.name, values, 4); break;
        case Kind::Matrix: result = effect->SetMatrix(p.name, &identity); break;
      }
      EXPECT_EQ(result, D3D_OK) << p.name;
    }
  }
}

// Each brush effect, with parameters that make a plain change, over a mask of the left half.
struct BrushCase {
  std::uint16_t id;
  bool mainFx;  // has "MainFX" besides "Main"
  // Runs after the mask and background are set. Whatever it leaves alone keeps the effect's
  // default.
  std::function<void(LibraryEffectsTest&, Effect&)> set;
  bool fxBlends = false;  // its "MainFX" blends over the frame beneath rather than covering its quad
};

TEST_F(LibraryEffectsTest, BrushEffectsChangeOnlyWhatTheMaskAllows) {
  const TexturePtr bump = LibraryTexture(89), pattern = LibraryTexture(93), noise = LibraryTexture(8);
  ASSERT_TRUE(bump && pattern && noise);
  // Opaque, half-clear, fully clear and white texels, so the pattern brush is tried with different
  // alphas.
  const TexturePtr tile = MakeArgbTexture(*device_, 2, 2, {0xFF2040E0, 0x80E04020, 0x00000000, 0xFFFFFFFF});
  const D3DXMATRIX viewProj = viewProj_;
  const std::vector<BrushCase> cases{
      {75, true, [](auto&, Effect& e) { Set2(e, "offset", 0.8f, 0.6f); }},
      {76, true, [](auto&, Effect& e) { e.SetFloat("multiplier", 0.4f); }},
      {77, true, [](auto&, Effect& e) { e.SetFloat("time", 0.3f); }},
      {78, true, [&](auto&, Effect& e) { e.SetTexture("Pattern", tile); }},
      {88, true, [](auto&, Effect& e) { e.SetFloat("time", 0.3f); }},
      {90, true, [&](auto&, Effect& e) { e.SetTexture("BumpMap", bump); e.SetFloat("Time", 0.5f); }, true},
      {91, true, [](auto&, Effect& e) { Set2(e, "Direction", 0.05f, 0.0f); }},
      {92, false, [&](auto&, Effect& e) {
         e.SetMatrix("WorldViewProj", &viewProj);
         e.SetMatrix("ViewProj", &viewProj);
         e.SetTexture("Pattern", pattern);
         e.SetTexture("Noise", noise);
         Set2(e, "c11", 0, 0.4f);
       }},
  };
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0);
  DrawQuad(nullptr);
  // The reference is read back from the target rather than taken from the source array, so both
  // sides of each comparison have been through the same rendering.
  const FramePixels picture = Frame();
  for (const BrushCase& c : cases) {
    // Seven effects run with both techniques and effect 92 with "Main" alone, which makes 15 runs.
    for (const bool fx : {false, true}) {
      if (fx && !c.mainFx) continue;
      SCOPED_TRACE(std::to_string(c.id) + (fx ? " MainFX" : " Main"));
      // Loaded anew for each technique, so no parameter carries over from the run before.
      EffectPtr effect = Load(c.id);
      ASSERT_TRUE(effect);
      ASSERT_EQ(effect->SetTechnique(fx ? "MainFX" : "Main"), D3D_OK);
      effect->SetTexture("Mask", leftMask_);
      effect->SetTexture("Background", picture_);
      c.set(*this, *effect);
      // Main lands on the picture with an object drawn over it (a grey band), which it must not erase
      // outside the mask. MainFX lands on a cleared target whose transparent magenta shows through
      // anything that is not opaque, and outside the mask gives the background.
      FramePixels before = picture;
      if (fx && !c.fxBlends) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF00FF, 1, 0);
      } else {
        DrawQuad(nullptr);
        // Rows 60 to 89 across the full width.
        const D3DRECT band{0, static_cast<LONG>(kH / 3), static_cast<LONG>(kW), static_cast<LONG>(kH / 2)};
        device_->Clear(1, &band, D3DCLEAR_TARGET, 0xFF808080, 1, 0);
        before = Frame();
      }
      DrawQuad(effect.get());
      const FramePixels frame = Frame();
      int changedLeft = 0, changedRight = 0, notOpaque = 0;
      for (UINT y = 0; y < kH; ++y) {
        for (UINT x = 0; x < kW; ++x) {
          const int difference = ChannelDifference(frame.At(x, y), before.At(x, y));
          const bool inBand = y >= kH / 3 && y < kH / 2;
          // Columns 158 to 162 are left out because the mask's edge may be filtered there. The
          // band is left out on this side, as painting over the grey would count as a change even
          // if the effect did nothing to the picture.
          if (x < kW / 2 - 2 && !inBand && difference > 16) ++changedLeft;
          // The band does count here, so a "Main" that redraws the background outside its mask is
          // caught. Blending must leave these pixels exactly as they were; a covering "MainFX"
          // samples the background again and may be off by 2.
          if (x > kW / 2 + 2 && difference > (fx && !c.fxBlends ? 2 : 0)) ++changedRight;
          // Alpha is checked over the whole target, the mask's edge and the band included.
          if ((frame.At(x, y) >> 24) != 0xFF) ++notOpaque;
        }
      }
      // 320 * 180 / 20 is 2880 pixels, about an eighth of the 23700 that can be counted on the
      // left.
      EXPECT_GT(changedLeft, static_cast<int>(kW * kH / 20)) << "the painted half changes";
      EXPECT_EQ(changedRight, 0) << "outside the mask the picture stays";
      EXPECT_EQ(notOpaque, 0);
    }
  }
}

// Haze takes no mask, so the entire target is compared with the plain picture. It is drawn over a
// clear with alpha 0, and any pixel it missed or blended would show up as not opaque.
TEST_F(LibraryEffectsTest, HazeRedrawsTheSceneOpaquelyAndShifted) {
  EffectPtr haze = Load(63);
  ASSERT_TRUE(haze);
  const TexturePtr bump = LibraryTexture(62);
  ASSERT_TRUE(bump);
  haze->SetTexture("SceneTex", picture_);
  haze->SetTexture("Bumpmap", bump);
  haze->SetFloat("stenght", 0.01f);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0);
  DrawQuad(nullptr);
  const FramePixels picture = Frame();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF00FF, 1, 0);
  DrawQuad(haze.get());
  const FramePixels frame = Frame();
  int changed = 0, notOpaque = 0;
  for (UINT y = 0; y < kH; ++y) {
    for (UINT x = 0; x < kW; ++x) {
      if (ChannelDifference(frame.At(x, y), picture.At(x, y)) > 16) ++changed;
      if ((frame.At(x, y) >> 24) != 0xFF) ++notOpaque;
    }
  }
  // More than 2880 of the 57600 pixels must differ clearly; a pass that merely copied the scene
  // would give none.
  EXPECT_GT(changed, static_cast<int>(kW * kH / 20));
  EXPECT_EQ(notOpaque, 0);
}

TEST_F(LibraryEffectsTest, FlamesBurnAtTheBaseAndFadeToClearTips) {
  // The flame layer sets only the matrices, the two textures and the clocks; the rest keeps the
  // effect's defaults. The quad covers the whole target here, v from 0 at the top to 0.95.
  EffectPtr fire = Load(92);
  ASSERT_TRUE(fire);
  ASSERT_EQ(fire->SetTechnique("AsEffect"), D3D_OK);
  fire->SetMatrix("WorldViewProj", &viewProj_);
  fire->SetMatrix("ViewProj", &viewProj_);
  fire->SetTexture("Pattern", LibraryTexture(7));
  fire->SetTexture("Noise", LibraryTexture(8));
  Set2(*fire, "c11", 0, 1.3f);
  // A quad of its own is needed because the shared one runs v down to 1.
  VertexBufferPtr flames = MakeVertices<VertexXyzTex>(
      *device_, {{0, 0, 0, 0, 0}, {kW, 0, 0, 1, 0}, {0, kH, 0, 0, 0.95f}, {kW, kH, 0, 1, 0.95f}}, kFvfXyzTex);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0);
  DrawQuad(fire.get(), flames);
  const FramePixels frame = Frame();
  // The share of lit pixels in rows y0 up to but not including y1. A pixel is lit when some
  // channel is more than 40 away from the colour the target was cleared to.
  const auto litIn = [&](UINT y0, UINT y1) {
    int lit = 0;
    for (UINT y = y0; y < y1; ++y) {
      for (UINT x = 0; x < kW; ++x) lit += ChannelDifference(frame.At(x, y), kBlack) > 40 ? 1 : 0;
    }
    // The cast comes before the division, which in integers would give 0 for any share below 1.
    return static_cast<double>(lit) / ((y1 - y0) * kW);
  };
  // Rows 144 to 179 hold 11520 pixels, of which more than 10368 must be lit.
  EXPECT_GT(litIn(kH * 8 / 10, kH), 0.9) << "the base burns across";
  // Rows 0 to 17 hold 5760 pixels, of which fewer than 288 may be lit.
  EXPECT_LT(litIn(0, kH / 10), 0.05) << "the tips are clear";
}

}  // namespace
