// What brushes and the flame layer draw on a 640 × 360 screen, through effects of the test's own stored
// in the document (so that the brush machinery is what is tried here, not the library's shaders): a
// brush changes pixels only under its mask; "MainFX" draws over a copy of everything drawn before it
// and "Main" over the picture; two brushes sharing one effect keep their own parameters; speed 0 holds
// a brush still; a brush without its mask leaves the plain slide's frame; "MainFX" reads the frame where
// the camera put the picture; the flame layer burns its lower part, its haze moves the whole frame, and
// after a device reset the same frame comes again; a picture's alpha counts on a flame slide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "brushes/ds_light_fire.h"
#include "document/archive_writer.h"
#include "document/ds_doc_res_manager.h"
#include "layers/ds_flame_light.h"
#include "tests/platform/image/picture_fixtures.h"
#include "tests/slideshow/document_slide_test.h"
#include "tools/brush_mask.h"

namespace {

constexpr D3DCOLOR kGrey = 0xFF404040;

// "Main" paints (multiplier, fract(time), 0) with the mask as alpha; "MainFX" mixes the background
// (read through BackgroundPlace, as every effect reads it) towards (multiplier, 0, 1) by the mask, opaque.
const char* const kTintEffect = R"(tessaloom-effect 1
parameter texture Background
parameter float4 BackgroundPlace 1 1 0 0
parameter texture Mask
parameter float multiplier 1
parameter float time 0
parameter float2 Scale 1 1
sampler BackGroundSampler Background address=clamp
sampler MaskSampler Mask address=clamp
technique Main
pass P0 fragment=Tint
state ALPHABLENDENABLE TRUE
state SRCBLEND SRCALPHA
state DESTBLEND INVSRCALPHA
technique MainFX
pass P0 fragment=TintFX
state ALPHABLENDENABLE FALSE
glsl Tint
void main() { fragColor = vec4(multiplier, fract(time), 0.0, texture(MaskSampler, vTexCoord0).a); }
end
glsl TintFX
void main() {
  float m = texture(MaskSampler, vTexCoord0).a;
  vec4 bg = texture(BackGroundSampler, vTexCoord0 * BackgroundPlace.xy + BackgroundPlace.zw);
  fragColor = vec4(mix(bg.rgb, vec3(multiplier, 0.0, 1.0), m), 1.0);
}
end
)";

// The flames paint the flame quad orange; the haze shows the captured slide moved left by a tenth.
const char* const kFlameEffect = R"(tessaloom-effect 1
parameter texture Noise
technique Main
pass P0 fragment=Flame
technique AsEffect
pass P0 fragment=Flame
state ALPHABLENDENABLE FALSE
glsl Flame
void main() { fragColor = vec4(1.0, 0.5, 0.0, 1.0); }
end
)";
const char* const kHazeEffect = R"(tessaloom-effect 1
parameter texture SceneTex
parameter float4 BackgroundPlace 1 1 0 0
parameter float2 Offset 0 0
sampler SceneSampler SceneTex address=clamp
technique BumpmapDistortLow2
pass P0 fragment=Haze
state ALPHABLENDENABLE FALSE
glsl Haze
void main() { fragColor = texture(SceneSampler, (vTexCoord0 + vec2(0.1, 0.0)) * BackgroundPlace.xy + BackgroundPlace.zw); }
end
)";

// "MainFX" shows what lies beneath read a tenth of the picture to the right ("Main" unshifted).
const char* const kShiftEffect = R"(tessaloom-effect 1
parameter texture Background
parameter float4 BackgroundPlace 1 1 0 0
parameter texture Mask
sampler BackGroundSampler Background address=clamp
technique Main
pass P0 fragment=Plain
state ALPHABLENDENABLE FALSE
technique MainFX
pass P0 fragment=Shifted
state ALPHABLENDENABLE FALSE
glsl Plain
void main() { fragColor = vec4(texture(BackGroundSampler, vTexCoord0).rgb, 1.0); }
end
glsl Shifted
void main() {
  fragColor = vec4(texture(BackGroundSampler, (vTexCoord0 + vec2(0.1, 0.0)) * BackgroundPlace.xy + BackgroundPlace.zw).rgb, 1.0);
}
end
)";

// A width × height grey picture whose left half is fully transparent.
std::vector<std::uint8_t> ClearLeft(UINT width, UINT height) {
  fixtures::Rgba image{static_cast<int>(width), static_cast<int>(height), 4, {}};
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      const std::uint8_t alpha = x < width / 2 ? 0 : 255;
      image.pixels.insert(image.pixels.end(), {0x40, 0x40, 0x40, alpha});
    }
  }
  return fixtures::Encode(image, fixtures::Encoding::Png);
}

class BrushPixels : public DocumentSlideTest {
 protected:
  // A light brush through the tint effect under a rectangular mask (fractions of the picture).
  std::vector<std::uint8_t> Light(const char* id, std::array<float, 4> mask, unsigned intensity, int mode = 0,
                                  unsigned speed = 0) {
    DS_LightFX light;
    light.SetRecord(BrushRecord{*GuidFromText(FromUtf8(id)), {}, true});
    light.effectFile.Set(u"tint.fx", 1);
    light.intensity.Set(intensity);
    light.effectMode.Set(mode);
    light.speed.Set(speed);
    masks_[light.Record()] = FileBlob{FromUtf8(id), BrushMaskFromShape(MaskShape::Rectangle, mask, 0.0f)};
    return StoredBytes(light);
  }

  // Loads a one-slide document of a grey picture with these objects (or this layer), as the player does.
  void Load(std::vector<std::vector<std::uint8_t>> objects, std::vector<std::uint8_t> layer = {},
            const char16_t* picture = u"grey.bmp", int motion = 0) {
    DocumentDescription d;
    d.pictures = {{u"grey.bmp", 1, Bmp(kScreenW, kScreenH, [](UINT, UINT) { return kGrey; })},
                  {u"halves.bmp", 1, Bmp(kScreenW, kScreenH, [](UINT x, UINT) { return x < kScreenW / 2 ? kBlack : kGrey; })},
                  {u"stripes.bmp", 1, Bmp(kScreenW, kScreenH, [](UINT x, UINT) { return (x / 2) % 2 == 0 ? kBlack : kWhite; })},
                  {u"clear-left.png", 1, ClearLeft(kScreenW, kScreenH)}};
    SlideEntry slide{.fadeIn = 0, .fadeOut = 0, .display = 100, .name = u"", .picturePath = picture,
                     .pictureNumber = 1, .motion = motion};
    slide.objects = std::move(objects);
    slide.layerBytes = std::move(layer);
    d.slides = {slide};
    AddEffectFiles(d, {{u"tint.fx", kTintEffect}, {u"flame.fx", kFlameEffect}, {u"haze.fx", kHazeEffect},
                       {u"shift.fx", kShiftEffect}});
    d.moreResources.brushMasks = masks_;
    LoadDescribed(d);
  }

  std::map<BrushRecord, FileBlob, BrushRecordLess> masks_;
};

const char* const kA = "{00000000-0000-4000-8000-00000000000A}";
const char* const kB = "{00000000-0000-4000-8000-00000000000B}";

TEST_F(BrushPixels, ABrushChangesPixelsOnlyUnderItsMask) {
  Load({Light(kA, {0.0f, 0.0f, 0.5f, 1.0f}, 100)});  // multiplier 0.5 at phase 0
  const FramePixels frame = Frame(0.5f);
  for (UINT y : {10u, 180u, 350u}) {
    EXPECT_TRUE(ColorNear(frame.At(100, y), 0xFF800000, 3)) << "left half at " << y;
    EXPECT_TRUE(ColorNear(frame.At(540, y), kGrey)) << "right half at " << y;
  }
}

TEST_F(BrushPixels, MainFXDrawsOverACopyOfWhatWasDrawnBeforeIt) {
  // Drawn from the last object to the first: the left brush ("Main") paints first, then the right one
  // ("MainFX") takes everything so far as its background and hands it on where its mask is empty.
  Load({Light(kB, {0.5f, 0.0f, 1.0f, 1.0f}, 100, 1), Light(kA, {0.0f, 0.0f, 0.5f, 1.0f}, 100)});
  const FramePixels frame = Frame(0.5f);
  EXPECT_TRUE(ColorNear(frame.At(100, 180), 0xFF800000, 3)) << "the first brush, seen through the second's copy";
  EXPECT_TRUE(ColorNear(frame.At(540, 180), 0xFF8000FF, 3)) << "the second brush over the picture's copy";
}

TEST_F(BrushPixels, TwoBrushesSharingOneEffectKeepTheirOwnParameters) {
  Load({Light(kA, {0.0f, 0.0f, 0.5f, 0.5f}, 100), Light(kB, {0.0f, 0.5f, 0.5f, 1.0f}, 50)});
  ASSERT_EQ(document_.store->Effects().size(), 1u);
  const FramePixels frame = Frame(0.5f);
  EXPECT_TRUE(ColorNear(frame.At(100, 90), 0xFF800000, 3));
  EXPECT_TRUE(ColorNear(frame.At(100, 270), 0xFF400000, 3));
}

TEST_F(BrushPixels, SpeedZeroHoldsABrushStill) {
  for (const unsigned speed : {0u, 40u}) {
    SCOPED_TRACE(speed);
    Load({Light(kA, {0.0f, 0.0f, 0.5f, 1.0f}, 100, 0, speed)});
    const FramePixels first = Frame(0.2f), second = Frame(0.9f);
    EXPECT_EQ(first.At(100, 180) == second.At(100, 180), speed == 0);
  }
}

TEST_F(BrushPixels, ABrushWithoutItsMaskLeavesThePlainSlidesFrame) {
  // On a picture of thin stripes under the wandering camera, where filtering the picture once more would
  // show: the frame is the plain slide's.
  Load({}, {}, u"stripes.bmp", 1);
  const FramePixels plain = Frame(1.5f);
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    std::vector<std::uint8_t> brush = Light(kA, {0.0f, 0.0f, 0.5f, 1.0f}, 100, mode);
    masks_.clear();
    Load({brush}, {}, u"stripes.bmp", 1);
    EXPECT_EQ(document_.show->slides[0]->objects.at(0)->NeedsBackground(), 0) << "no copy for a brush that cannot draw";
    const FramePixels frame = Frame(1.5f);
    ASSERT_EQ(frame.rgba.size(), plain.rgba.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < frame.rgba.size(); ++i) sum += std::abs(int{frame.rgba[i]} - int{plain.rgba[i]});
    EXPECT_LT(sum / static_cast<double>(frame.rgba.size()), 1.0) << "mean difference, levels";
  }
}

TEST_F(BrushPixels, MainFXReadsTheFrameWherePicturePixelsLieUnderTheMovingCamera) {
  // Black left half, grey right half, the camera zoomed and wandering; a "MainFX" brush over the whole
  // picture reads a tenth of the picture to the right, so the edge moves left by a tenth of the picture
  // as the screen shows it, zoom and all.
  DS_LightFX brush;
  brush.SetRecord(BrushRecord{*GuidFromText(FromUtf8(kA)), {}, true});
  brush.effectFile.Set(u"shift.fx", 1);
  brush.effectMode.Set(1);
  masks_[brush.Record()] = FileBlob{FromUtf8(kA), BrushMaskFromShape(MaskShape::Rectangle, {0.0f, 0.0f, 1.0f, 1.0f}, 0.0f)};
  const auto edge = [](const FramePixels& frame) {
    UINT x = 0;
    while (x < frame.width && ColorNear(frame.At(x, 180), kBlack, 40)) ++x;
    return static_cast<float>(x);
  };
  for (const bool withBrush : {false, true}) {
    SCOPED_TRACE(withBrush ? "with the brush" : "plain");
    Load(withBrush ? std::vector<std::vector<std::uint8_t>>{StoredBytes(brush)} : std::vector<std::vector<std::uint8_t>>{}, {},
         u"halves.bmp", 1);
    const FramePixels frame = Frame(2.0f);
    const D3DXVECTOR4 place = document_.show->slides[0]->layer->TargetPlace();
    ASSERT_GT(place.x, 1.05f) << "the camera zooms in";
    const float expected = ((withBrush ? 0.4f : 0.5f) * place.x + place.z) * static_cast<float>(kScreenW);
    EXPECT_NEAR(edge(frame), expected, 2.0f);
  }
}

TEST_F(BrushPixels, TheFlameLayerBurnsItsLowerPartAndItsHazeMovesTheFrame) {
  // On a picture black on its left half and grey on its right.
  DS_FlameLight flame;
  flame.fire.effectFile.Set(u"flame.fx", 1);
  flame.effectLink.Set(u"haze.fx", 1);
  flame.pictureLink.Set(u"halves.bmp", 1);
  flame.camera.motion.Set(0);
  flame.hazeEnabled.Set(0);
  Load({}, StoredBytes(flame));
  FramePixels frame = Frame(0.5f);
  EXPECT_TRUE(ColorNear(frame.At(300, 50), kBlack)) << "above the flames";
  EXPECT_TRUE(ColorNear(frame.At(340, 50), kGrey)) << "above the flames";
  EXPECT_TRUE(ColorNear(frame.At(320, 300), 0xFFFF8000)) << "in the flames";

  // The haze shows the slide moved left by a tenth of its width: black meets grey 64 pixels earlier.
  flame.hazeEnabled.Set(1);
  flame.flameEnabled.Set(0);
  Load({}, StoredBytes(flame));
  frame = Frame(0.5f);
  EXPECT_TRUE(ColorNear(frame.At(250, 50), kBlack));
  EXPECT_TRUE(ColorNear(frame.At(300, 50), kGrey)) << "moved by the haze";

  // Flames and haze: the orange band moves with the frame; after a reset the same frame comes again.
  flame.flameEnabled.Set(1);
  Load({}, StoredBytes(flame));
  const FramePixels before = Frame(0.5f);
  EXPECT_TRUE(ColorNear(before.At(320, 300), 0xFFFF8000));
  ResetDevice();
  const FramePixels after = Frame(0.5f);
  EXPECT_EQ(after.rgba, before.rgba);
}

TEST_F(BrushPixels, APictureWithAnAlphaChannelShowsWhatLiesBeneathOnAFlameSlide) {
  DS_FlameLight flame;
  flame.pictureLink.Set(u"clear-left.png", 1);
  flame.camera.motion.Set(0);
  flame.flameEnabled.Set(0);
  flame.hazeEnabled.Set(0);
  Load({}, StoredBytes(flame));
  const FramePixels frame = Frame(0.5f);
  EXPECT_TRUE(ColorNear(frame.At(100, 180), 0xFF00FFFF)) << "the clear colour through the transparent half";
  EXPECT_TRUE(ColorNear(frame.At(540, 180), kGrey));
}

}  // namespace
