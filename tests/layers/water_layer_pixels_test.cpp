// What the water layers show on a 640 × 360 screen: a drop makes rings that spread across the picture
// and fade, the light's glints brighten it, and over the whole slide the objects ripple with it; the
// lake mirrors the band above its water line into the lower part, rippled and moving; the underwater
// layer redraws the whole slide, objects included, through its brush. Each draws the same again after a device reset,
// and a slide without objects, whose layer reads the picture itself, shows what a copy of the frame would.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "brushes/ds_light_fire.h"
#include "document/archive_writer.h"
#include "document/ds_doc_res_manager.h"
#include "layers/ds_water_ring_light.h"
#include "layers/fake_lake_2d.h"
#include "layers/fake_undervater.h"
#include "platform/random/random.h"
#include "tests/slideshow/document_slide_test.h"
#include "tools/brush_mask.h"

namespace {

constexpr D3DCOLOR kGrey = 0xFF404040;
constexpr D3DCOLOR kHalfRed = 0xFF800000;  // the light brush at intensity 100 paints half red
constexpr D3DCOLOR kSky = 0xFF2040C0, kBand = 0xFFE0E020, kGround = 0xFF104010;

// "Main" paints (multiplier, 0, 0) where the mask is (the light brush's intensity is the multiplier).
const char* const kTintEffect = R"(tessaloom-effect 1
parameter texture Mask
parameter float multiplier 1
technique Main
pass P0 fragment=Tint
state ALPHABLENDENABLE TRUE
state SRCBLEND SRCALPHA
state DESTBLEND INVSRCALPHA
sampler MaskSampler Mask address=clamp
glsl Tint
void main() { fragColor = vec4(multiplier, 0.0, 0.0, texture(MaskSampler, vTexCoord0).a); }
end
)";

// Both techniques show the background (read through BackgroundPlace) moved left by a tenth of the picture.
const char* const kShiftEffect = R"(tessaloom-effect 1
parameter texture Background
parameter float4 BackgroundPlace 1 1 0 0
parameter texture Mask
parameter float2 frequency 1 1
parameter float amplitude 0
parameter float time 0
parameter float2 Scale 1 1
sampler BackGroundSampler Background address=clamp
technique Main
pass P0 fragment=Shift
state ALPHABLENDENABLE FALSE
technique MainFX
pass P0 fragment=Shift
state ALPHABLENDENABLE FALSE
glsl Shift
void main() { fragColor = texture(BackGroundSampler, (vTexCoord0 + vec2(0.1, 0.0)) * BackgroundPlace.xy + BackgroundPlace.zw); }
end
)";
// The same with a "Whole" technique that shifts twice as far, which the underwater layer takes instead.
const std::string kShiftWholeEffect = std::string(kShiftEffect) + R"(technique Whole
pass P0 fragment=ShiftMore
state ALPHABLENDENABLE FALSE
glsl ShiftMore
void main() { fragColor = texture(BackGroundSampler, (vTexCoord0 + vec2(0.2, 0.0)) * BackgroundPlace.xy + BackgroundPlace.zw); }
end
)";

class WaterLayerPixels : public DocumentSlideTest {
 protected:
  // Loads a one-slide document with this layer and these objects, as the player does.
  void Load(std::vector<std::uint8_t> layer, std::vector<std::vector<std::uint8_t>> objects = {}) {
    DocumentDescription d;
    d.pictures = {{u"checker.bmp", 1, Bmp(kScreenW, kScreenH, [](UINT x, UINT y) { return ((x / 16 + y / 16) % 2) ? 0xFFE0E0E0u : 0xFF202080u; })},
                  {u"halves.bmp", 1, Bmp(kScreenW, kScreenH, [](UINT x, UINT) { return x < kScreenW / 2 ? kBlack : kGrey; })},
                  {u"shore.bmp", 1, Bmp(kScreenW, kScreenH, [](UINT, UINT y) { return y < 180 ? kSky : y < 225 ? kBand : kGround; })},
                  {u"soft.bmp", 1, Bmp(kScreenW, kScreenH, [](UINT x, UINT y) { return 0xFF000000u | (x * 255 / kScreenW) << 16 | (y * 255 / kScreenH) << 8 | 0x60u; })}};
    SlideEntry slide{.fadeIn = 0, .fadeOut = 0, .display = 100, .name = u"", .picturePath = u"checker.bmp",
                     .pictureNumber = 1, .motion = 0};
    slide.objects = std::move(objects);
    slide.layerBytes = std::move(layer);
    d.slides = {slide};
    AddEffectFiles(d, {{u"tint.fx", kTintEffect}, {u"shift.fx", kShiftEffect}, {u"whole.fx", kShiftWholeEffect}});
    d.moreResources.brushMasks = masks_;
    LoadDescribed(d);
  }

  template <class T>
  T& LayerAs() {
    T* layer = dynamic_cast<T*>(document_.show->slides.at(0)->layer.get());
    EXPECT_NE(layer, nullptr);
    return *layer;
  }

  // A light brush painting red through the tint effect under a rectangle (fractions of the picture).
  std::vector<std::uint8_t> RedBrush(std::array<float, 4> mask) {
    DS_LightFX light;
    light.SetRecord(BrushRecord{*GuidFromText(u"{00000000-0000-4000-8000-00000000000A}"), {}, true});
    light.effectFile.Set(u"tint.fx", 1);
    light.intensity.Set(100);
    light.speed.Set(0);
    masks_[light.Record()] = FileBlob{u"red", BrushMaskFromShape(MaskShape::Rectangle, mask, 0.0f)};
    return StoredBytes(light);
  }

  std::map<BrushRecord, FileBlob, BrushRecordLess> masks_;
};

int Difference(D3DCOLOR a, D3DCOLOR b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8) most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return most;
}

struct Change {
  int pixels = 0;        // pixels that differ clearly from the still water's
  float farthest = 0.0f; // the farthest of them from the screen's centre
};

Change Compare(const FramePixels& frame, const FramePixels& still) {
  Change change;
  for (UINT y = 0; y < frame.height; ++y) {
    for (UINT x = 0; x < frame.width; ++x) {
      if (Difference(frame.At(x, y), still.At(x, y)) < 40) continue;
      ++change.pixels;
      change.farthest = std::max(change.farthest, std::hypot(float(x) - 320.0f, float(y) - 180.0f));
    }
  }
  return change;
}

TEST_F(WaterLayerPixels, ADropMakesRingsThatSpreadAndFade) {
  DS_WaterRingLight rings;
  rings.pictureLink.Set(u"checker.bmp", 1);
  rings.camera.motion.Set(0);
  rings.dropRate.Set(0);  // only the drops the test lets fall
  Load(StoredBytes(rings));
  DS_WaterRingLight& layer = LayerAs<DS_WaterRingLight>();
  RippleGrid& grid = layer.Ripples();
  ASSERT_EQ(grid.columns, 128u);
  ASSERT_EQ(grid.rows, 72u);
  const auto flatten = [&] { grid.cells.assign(grid.cells.size(), RippleCell{}); };
  Frame(0.0f);  // the slide becomes current: the water starts again, with one drop
  flatten();
  const FramePixels still = Frame(0.05f);
  EXPECT_TRUE(ColorNear(still.At(8, 8), 0xFF202080, 24)) << "still water shows the picture";
  EXPECT_TRUE(ColorNear(still.At(24, 8), 0xFFE0E0E0, 24));

  DropAt(grid, 64, 36);  // under the centre of the screen
  float time = 0.05f;
  const auto run = [&](int frames) {
    FramePixels frame;
    for (int i = 0; i < frames; ++i) frame = Frame(time += 1.0f / 30.0f);
    return frame;
  };
  const Change early = Compare(run(3), still);
  const Change later = Compare(run(12), still);
  EXPECT_GT(early.pixels, 100) << "the drop moves the picture under it";
  EXPECT_LT(early.farthest, 90.0f);
  EXPECT_GT(later.farthest, early.farthest + 40.0f) << "the rings spread";
  grid.damping = 0.9f;
  const Change gone = Compare(run(60), still);
  EXPECT_LT(gone.pixels, 50) << "and fade";

  ResetDevice();
  flatten();
  const FramePixels after = Frame(time += 1.0f / 30.0f);
  EXPECT_LT(Compare(after, still).pixels, 10) << "after a reset the still water draws the same";
  DropAt(grid, 64, 36);
  EXPECT_GT(Compare(run(3), still).pixels, 100) << "and drops make rings again";
}

TEST_F(WaterLayerPixels, TheLightsGlintsAreAddedToThePicture) {
  // A low specular power lights even still water (0.9 × 0.913^0.8 ≈ 0.84 of white is added); without
  // a specular colour the picture shows as it is.
  for (const unsigned specular : {90u, 0u}) {
    DS_WaterRingLight rings;
    rings.pictureLink.Set(u"checker.bmp", 1);
    rings.camera.motion.Set(0);
    rings.dropRate.Set(0);
    rings.specular.Set(specular);
    rings.specularPower.Set(1);
    Load(StoredBytes(rings));
    RippleGrid& grid = LayerAs<DS_WaterRingLight>().Ripples();
    Frame(0.0f);
    grid.cells.assign(grid.cells.size(), RippleCell{});
    const FramePixels still = Frame(0.05f);
    const D3DCOLOR lit = specular == 0 ? 0xFF202080 : 0xFFF4F4FF;
    EXPECT_TRUE(ColorNear(still.At(8, 8), lit, 12)) << specular << ": " << std::hex << still.At(8, 8);
    EXPECT_TRUE(ColorNear(still.At(600, 340), lit, 12)) << specular << ": " << std::hex << still.At(600, 340);
  }
}

TEST_F(WaterLayerPixels, OverTheWholeSlideTheObjectsRippleWithThePicture) {
  // A brush paints the right half red; the water ripples the finished slide, brush and all.
  DS_WaterRingLight rings;
  rings.pictureLink.Set(u"checker.bmp", 1);
  rings.camera.motion.Set(0);
  rings.dropRate.Set(0);
  rings.wholeSlide.Set(1);
  Load(StoredBytes(rings), {RedBrush({0.5f, 0.0f, 1.0f, 1.0f})});
  RippleGrid& grid = LayerAs<DS_WaterRingLight>().Ripples();
  const auto flatten = [&] { grid.cells.assign(grid.cells.size(), RippleCell{}); };
  Frame(0.0f);
  flatten();
  const FramePixels still = Frame(0.05f);
  EXPECT_TRUE(ColorNear(still.At(480, 100), kHalfRed, 24)) << "the brush, under still water";
  EXPECT_FALSE(ColorNear(still.At(160, 100), kHalfRed, 60));
  const auto redChanged = [&](const FramePixels& frame) {
    int changed = 0;
    for (UINT y = 100; y < 260; ++y) {
      for (UINT x = 240; x < 400; ++x) changed += ColorNear(frame.At(x, y), kHalfRed, 24) != ColorNear(still.At(x, y), kHalfRed, 24);
    }
    return changed;
  };
  DropAt(grid, 64, 36);  // on the brush's left edge
  float time = 0.05f;
  FramePixels frame;
  for (int i = 0; i < 4; ++i) frame = Frame(time += 1.0f / 30.0f);
  EXPECT_GT(redChanged(frame), 50) << "the brush's edge bends with the water";

  ResetDevice();
  flatten();
  EXPECT_LT(Compare(Frame(time += 1.0f / 30.0f), still).pixels, 10) << "after a reset the still slide draws the same";
}

TEST_F(WaterLayerPixels, TheLakeMirrorsTheBandAboveTheWaterLineRippled) {
  // Sky above y = 180, a yellow band down to the water line at 225 (L = 0.375), ground below.
  FakeLake2D lake;
  lake.pictureLink.Set(u"shore.bmp", 1);
  lake.camera.motion.Set(0);
  lake.tintStrength.Set(0);  // no tint: the mirror's own colours
  Load(StoredBytes(lake));
  const FramePixels frame = Frame(0.5f);
  EXPECT_TRUE(ColorNear(frame.At(100, 100), kSky, 3)) << "above the water the picture is untouched";
  EXPECT_TRUE(ColorNear(frame.At(100, 200), kBand, 3));
  const auto yellowish = [](D3DCOLOR c) { return int((c >> 16) & 0xFF) > int(c & 0xFF) + 80; };
  const auto bluish = [](D3DCOLOR c) { return int(c & 0xFF) > int((c >> 16) & 0xFF) + 80; };
  int yellowNear = 0, blueFar = 0, ground = 0;
  for (UINT x = 0; x < kScreenW; x += 4) {
    yellowNear += yellowish(frame.At(x, 238));
    blueFar += bluish(frame.At(x, 330));
    for (UINT y = 260; y < kScreenH; y += 10) ground += ColorNear(frame.At(x, y), kGround, 12);
  }
  EXPECT_GT(yellowNear, 140) << "just under the line: the band just above it";
  EXPECT_GT(blueFar, 140) << "further down: the sky";
  EXPECT_EQ(ground, 0) << "the ground is under water (near the line a ripple may show a little of it)";
  // The mirrored edge of the band (row 180 → y = 270) is rippled: along y = 270 both colours show.
  int yellowEdge = 0, blueEdge = 0;
  for (UINT x = 0; x < kScreenW; ++x) yellowEdge += yellowish(frame.At(x, 270)), blueEdge += bluish(frame.At(x, 270));
  EXPECT_GT(yellowEdge, 40);
  EXPECT_GT(blueEdge, 40);

  // The ripples move; the picture above the water does not.
  const FramePixels later = Frame(1.0f);
  int moved = 0;
  for (UINT y = 0; y < kScreenH; ++y) {
    for (UINT x = 0; x < kScreenW; ++x) {
      if (Difference(frame.At(x, y), later.At(x, y)) <= 8) continue;
      ASSERT_GE(y, 224u) << "changed above the water at " << x;
      ++moved;
    }
  }
  EXPECT_GT(moved, 2000);

  // The tint of the lake's colour (green by default) grows towards the viewer.
  FakeLake2D tinted;
  tinted.pictureLink.Set(u"shore.bmp", 1);
  tinted.camera.motion.Set(0);
  tinted.speed.Set(0);
  Load(StoredBytes(tinted));
  const FramePixels green = Frame(0.5f);
  lake.speed.Set(0);
  Load(StoredBytes(lake));
  const FramePixels plain = Frame(0.5f);
  const auto greenOf = [](D3DCOLOR c) { return int((c >> 8) & 0xFF); };
  EXPECT_GT(greenOf(green.At(320, 350)) - greenOf(plain.At(320, 350)), greenOf(green.At(320, 232)) - greenOf(plain.At(320, 232)) + 10);

  ResetDevice();
  EXPECT_EQ(Frame(0.5f).rgba, plain.rgba) << "after a reset the same frame";
}

// A V8U8 DDS file of side × side texels, every offset zero: a bump map that moves nothing.
std::vector<std::uint8_t> StillBumpDds(std::uint32_t side) {
  std::vector<std::uint8_t> out{'D', 'D', 'S', ' '};
  const auto put = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put(124);
  put(0x1007);  // caps, height, width, pixel format
  put(side);
  put(side);
  for (int i = 0; i < 14; ++i) put(0);  // pitch, depth, mip count, reserved
  put(32);
  put(0x80000);  // DDPF_BUMPDUDV
  put(0);
  put(16);
  for (const std::uint32_t mask : {0xFFu, 0xFF00u, 0u, 0u}) put(mask);
  put(0x1000);
  for (int i = 0; i < 4; ++i) put(0);
  out.resize(out.size() + std::size_t{side} * side * 2, 0);
  return out;
}

TEST_F(WaterLayerPixels, TheLakeTakesTheBumpMapItsDocumentCarries) {
  // A stored bump map of zero offsets: the mirror is still, its band edge (y = 270) a straight line.
  FakeLake2D lake;
  lake.pictureLink.Set(u"shore.bmp", 1);
  lake.camera.motion.Set(0);
  lake.tintStrength.Set(0);
  masks_[lake.lakeRecord] = FileBlob{u"bump", StillBumpDds(64)};
  Load(StoredBytes(lake));
  const FramePixels frame = Frame(0.5f);
  for (const UINT y : {262u, 278u}) {
    int yellow = 0;
    for (UINT x = 0; x < kScreenW; ++x) yellow += int((frame.At(x, y) >> 16) & 0xFF) > int(frame.At(x, y) & 0xFF);
    EXPECT_EQ(yellow, y < 270 ? int(kScreenW) : 0) << "row " << y;
  }
}

TEST_F(WaterLayerPixels, TheUnderwaterLayerMovesTheWholeFrameObjectsIncluded) {
  // Black left, grey right, and a brush painting the right quarter red. The test's brush effect shows
  // the captured slide moved left by a tenth (64 pixels).
  FakeUndervater under;
  under.pictureLink.Set(u"halves.bmp", 1);
  under.camera.motion.Set(0);
  under.underwater.effectFile.Set(u"shift.fx", 1);
  Load(StoredBytes(under), {RedBrush({0.75f, 0.0f, 1.0f, 1.0f})});
  const FramePixels frame = Frame(0.5f);
  EXPECT_TRUE(ColorNear(frame.At(240, 180), kBlack, 3));
  EXPECT_TRUE(ColorNear(frame.At(290, 180), kGrey, 3)) << "the picture's edge moved from 320 to 256";
  EXPECT_TRUE(ColorNear(frame.At(400, 180), kGrey, 3));
  EXPECT_TRUE(ColorNear(frame.At(450, 180), kHalfRed, 3)) << "the brush's edge moved from 480 to 416";

  ResetDevice();
  EXPECT_EQ(Frame(0.5f).rgba, frame.rgba) << "after a reset the same frame";

  // An effect with a "Whole" technique draws the layer with it (here: moved left by a fifth).
  under.underwater.effectFile.Set(u"whole.fx", 1);
  Load(StoredBytes(under), {RedBrush({0.75f, 0.0f, 1.0f, 1.0f})});
  const FramePixels whole = Frame(0.5f);
  EXPECT_TRUE(ColorNear(whole.At(170, 180), kBlack, 3));
  EXPECT_TRUE(ColorNear(whole.At(210, 180), kGrey, 3)) << "the picture's edge moved from 320 to 192";
  EXPECT_TRUE(ColorNear(whole.At(370, 180), kHalfRed, 3)) << "the brush's edge moved from 480 to 352";

  // Without its effect the layer shows the slide as it is.
  under.underwater.effectFile.Set(u"missing.fx", 1);
  Load(StoredBytes(under), {RedBrush({0.75f, 0.0f, 1.0f, 1.0f})});
  const FramePixels unchanged = Frame(0.5f);
  EXPECT_TRUE(ColorNear(unchanged.At(290, 180), kBlack, 3));
  EXPECT_TRUE(ColorNear(unchanged.At(450, 180), kGrey, 3));
  EXPECT_TRUE(ColorNear(unchanged.At(500, 180), kHalfRed, 3));
}

TEST_F(WaterLayerPixels, WithoutObjectsTheWholeSlideLayersReadThePictureAndShowWhatACopyWould) {
  // On a slide without objects the frame beneath the layer is the picture alone, and the layers that
  // redraw the whole slide read the picture itself; an object that draws nothing (a brush whose mask
  // is empty) makes them copy the frame instead. Under a moving camera both show the same slide.
  const auto frames = [&](const std::vector<std::uint8_t>& layer, bool drop) {
    std::vector<FramePixels> shown;
    for (const bool object : {false, true}) {
      std::vector<std::vector<std::uint8_t>> objects;
      if (object) objects.push_back(RedBrush({0.0f, 0.0f, 0.0f, 0.0f}));
      Load(layer, std::move(objects));
      ResetSceneRand();  // the camera's pans take the same turns in both
      FramePixels frame = Frame(0.0f);
      if (drop) DropAt(LayerAs<DS_WaterRingLight>().Ripples(), 64, 36);
      for (float time = 0.5f; time < 2.0f; time += 0.5f) frame = Frame(time);
      shown.push_back(std::move(frame));
    }
    return shown;
  };
  DS_WaterRingLight rings;
  rings.wholeSlide.Set(1);
  rings.dropRate.Set(0);
  FakeUndervater under;
  under.underwater.effectFile.Set(u"whole.fx", 1);
  const struct {
    const char* name;
    std::vector<std::uint8_t> layer;
    bool drop;
  } cases[] = {{"water rings", [&] { rings.pictureLink.Set(u"soft.bmp", 1); return StoredBytes(rings); }(), true},
               {"underwater", [&] { under.pictureLink.Set(u"soft.bmp", 1); return StoredBytes(under); }(), false}};
  for (const auto& c : cases) {
    const std::vector<FramePixels> shown = frames(c.layer, c.drop);
    double sum = 0.0;
    int most = 0;
    for (UINT y = 0; y < kScreenH; ++y) {
      for (UINT x = 0; x < kScreenW; ++x) {
        const int d = Difference(shown[0].At(x, y), shown[1].At(x, y));
        sum += d;
        most = std::max(most, d);
      }
    }
    EXPECT_LT(sum / (kScreenW * kScreenH), 1.0) << c.name;
    EXPECT_LT(most, 24) << c.name;
  }
}

}  // namespace
