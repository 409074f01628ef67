// The stored form of every brush and of the flame layer, from bytes spelled out by hand: each version
// reads its fields into the right members, the current layout is written back byte for byte, and a cut
// ends the load. Then what the brushes compute from their fields: clocks, direction vectors, the water's
// turning bump map, the light's pulse, blink and flicker, the smooth noise and the motion brush's swing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "brushes/ds_light_fire.h"
#include "brushes/ds_move_pattern.h"
#include "brushes/ds_water_brushes.h"
#include "brushes/noise.h"
#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/class_registry.h"
#include "document/load_error.h"
#include "layers/ds_flame_light.h"
#include "slideshow/register_show_classes.h"
#include "tests/document/archive_bytes.h"

namespace {

// The first test compares GuidText's output with this exact text, so the braces and upper case
// count.
const char* const kId = "{229FB83E-BC05-4DCF-A817-79CFE45F30A9}";

// The section shared by the brushes, which comes after a brush's own fields and ends with the
// section holding the object's name.
Bytes FxSection(std::uint32_t version, std::uint32_t speed, std::int32_t mode, int effectId) {
  Bytes out = Cat({Str("DS_FX_Constructor"), U32(version), U32(speed), I32(mode), Str(kId), Str("brush"), Bool(false),
                   Str("common_res.dll"), I64(effectId)});
  // Only version 2 has this number, read as scale 0.88; a reader expecting it in version 1 would
  // take the bytes of the next class name for it.
  if (version > 1) out = Cat({out, U32(44)});
  return Cat({out, Str("DS_ABObj_Constructor"), U32(1), Str("Brush")});
}

// `fx` changes the version of the shared section only; the waves' own section stays at version 1.
Bytes Waves(std::uint32_t fx = 2) {
  return Cat({Str("DS_WavesFX"), U32(1), U32(12), U32(31), U32(159), I32(1), FxSection(fx, 30, 1, 77)});
}
Bytes Water() {
  return Cat({Str("DS_WaterFX"), U32(1), U32(100), U32(20), U32(19), U32(100), U32(93), U32(100), U32(0), U32(0xCC),
              Str("common_res.dll"), I64(89), FxSection(2, 64, 0, 90)});
}
Bytes Light() { return Cat({Str("DS_LightFX"), U32(1), U32(60), I32(2), FxSection(2, 10, 0, 76)}); }
// The twelve floats run from -306 to -295, three to a corner, so a swapped or skipped coordinate
// shows: corner 0 is (-306, -305, -304).
Bytes FireFields() {
  Bytes quad;
  for (int i = 0; i < 12; ++i) quad = Cat({quad, F32(static_cast<float>(i) - 306.0f)});
  return Cat({quad, U32(0x292929), U32(0x969696), I32(0), Str("common_res.dll"), I64(7), Str("common_res.dll"), I64(8),
              I32(0), U32(100), U32(15), U32(100)});
}
// Version 1 stores no fire fields at all: the shared section follows the header directly, and the
// members keep their defaults.
Bytes Fire(std::uint32_t v) {
  return Cat({Str("DS_FireFX"), U32(v), v >= 2 ? FireFields() : Bytes{}, FxSection(2, 50, 0, 92)});
}
// The amount (25) and the direction (90) sit in a nested section with its own name and version,
// after the motion mode.
Bytes Move() {
  return Cat({Str("DS_MoveFX"), U32(1), I32(1), Str("DS_DirectionBased"), U32(1), U32(25), U32(90), FxSection(2, 50, 0, 91)});
}
Bytes PatternFields() {
  return Cat({Str("tiles.png"), I64(3), I32(1), I32(0), U32(30), U32(150), U32(10), U32(20)});
}
Bytes Pattern() { return Cat({Str("DS_PatternBrush"), U32(1), PatternFields(), FxSection(2, 50, 0, 78)}); }
// Wraps a whole pattern section, name and version included, in a second header; the shared section
// still comes once, at the end.
Bytes PatternC() {
  return Cat({Str("DS_PatternBrushC"), U32(1), Str("DS_PatternBrush"), U32(1), PatternFields(), FxSection(2, 50, 0, 78)});
}
Bytes Copy() {
  return Cat({Str("DS_BackgroundCopy"), U32(1), I32(0), I32(100), I32(0), I32(100), I32(512), I32(384), I32(1), I32(0),
              FxSection(2, 0, 1, 75)});
}
Bytes Layer() { return Cat({Str("DS_2D_Light"), U32(3), Str("fire.jpg"), I64(2), Str("DSM_Camera"), U32(1), I32(1), U32(110), U32(40)}); }
// Version 1 has a density (77) and two picture links where version 2 nests a complete fire brush.
// In both, the plain layer's section comes last.
Bytes Flame(std::uint32_t v) {
  Bytes out = Cat({Str("DS_FlameLight"), U32(v), I32(1), I32(0), U32(20)});
  if (v < 2) out = Cat({out, U32(77)});
  out = Cat({out, Str("common_res.dll"), I64(62), Str("common_res.dll"), I64(63), U32(60), U32(30), U32(80)});
  out = v < 2 ? Cat({out, Str("a.png"), I64(1), Str("b.png"), I64(2)}) : Cat({out, Fire(2)});
  return Cat({out, Layer()});
}

// Reads one object through the registry, by the class name at its head, and hands it over as a T.
// The result is null when the object is of another type, so callers assert on it before use.
template <class T, class B>
std::unique_ptr<T> ReadAs(const ClassRegistry<B>& registry, const Bytes& bytes) {
  ResourceBuffer buffer(bytes);
  ArchiveReader ar(buffer);
  std::unique_ptr<B> object = ReadRegistered(registry, ar);
  // A reader that stops early could still have filled the checked members correctly; the leftover
  // bytes give it away.
  EXPECT_EQ(buffer.Remaining(), 0u) << "every byte read";
  T* typed = dynamic_cast<T*>(object.get());
  // Ownership moves only after the cast has succeeded. On failure `object` keeps the instance and
  // deletes it; without the release, two pointers would delete the same one.
  if (typed != nullptr) object.release();
  return std::unique_ptr<T>(typed);
}

class StoredBrushes : public ::testing::Test {
 protected:
  // Runs before each test, so the registration is repeated within one process and has to tolerate
  // that.
  void SetUp() override { RegisterShowClasses(); }
};

// Get returns the stored number and Result the value computed from it, so field order and scaling
// are both tried: amplitude 12 gives 12 × 0.00025 = 0.003.
TEST_F(StoredBrushes, EachClassReadsItsFieldsAndTheBrushSection) {
  const auto waves = ReadAs<DS_WavesFX>(ConstructorRegistry(), Waves());
  ASSERT_NE(waves, nullptr);
  EXPECT_FLOAT_EQ(waves->amplitude.Result(), 12 * 0.00025f);
  EXPECT_EQ(waves->direction.Get(), 159u);
  EXPECT_EQ(waves->reverseNormal.Get(), 1);
  EXPECT_EQ(waves->speed.Get(), 30u);
  EXPECT_EQ(waves->effectMode.Get(), 1);
  EXPECT_EQ(ToUtf8(GuidText(waves->Record().id)), kId);
  EXPECT_EQ(waves->Record().text, u"brush");
  EXPECT_FALSE(waves->Record().flag);
  EXPECT_EQ(waves->effectFile.Number(), 77);
  EXPECT_FLOAT_EQ(waves->scale.Result(), 0.88f);
  EXPECT_EQ(waves->name, u"Brush");

  const auto old = ReadAs<DS_WavesFX>(ConstructorRegistry(), Waves(1));
  ASSERT_NE(old, nullptr);
  EXPECT_FLOAT_EQ(old->scale.Result(), 1.0f) << "a version-1 brush section keeps the default scale";

  const auto water = ReadAs<DS_WaterFX>(ConstructorRegistry(), Water());
  ASSERT_NE(water, nullptr);
  EXPECT_FLOAT_EQ(water->lens.Result(), 0.01f);
  EXPECT_EQ(water->direction.Get(), 93u);
  EXPECT_FLOAT_EQ(water->shadows.Result(), 1.0f);
  EXPECT_EQ(water->color.Get(), 0xCCu);
  EXPECT_EQ(water->bumpMap.Number(), 89);

  const auto light = ReadAs<DS_LightFX>(ConstructorRegistry(), Light());
  ASSERT_NE(light, nullptr);
  EXPECT_FLOAT_EQ(light->intensity.Result(), 0.6f);
  EXPECT_EQ(light->lightMode.Get(), 2);

  const auto fire = ReadAs<DS_FireFX>(ConstructorRegistry(), Fire(2));
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->fireQuad.corners[0].Get(), (D3DXVECTOR3{-306.0f, -305.0f, -304.0f}));
  EXPECT_EQ(fire->color1.Get(), 0x292929u);
  EXPECT_EQ(fire->pattern.Number(), 7);
  EXPECT_FLOAT_EQ(fire->density.Result(), 0.0f);
  EXPECT_FLOAT_EQ(fire->brightness.Result(), 0.3f);
  // The default depends on the owner: a fire brush on its own starts with pattern 93, the one
  // inside a flame layer with 7, as the next test shows.
  const auto oldFire = ReadAs<DS_FireFX>(ConstructorRegistry(), Fire(1));
  ASSERT_NE(oldFire, nullptr);
  EXPECT_EQ(oldFire->pattern.Number(), 93) << "version 1 keeps the fire defaults";

  const auto move = ReadAs<DS_MoveFX>(ConstructorRegistry(), Move());
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->motionMode.Get(), 1);
  EXPECT_FLOAT_EQ(move->amount.Result(), 25 * 0.0002f);
  EXPECT_EQ(move->direction.Get(), 90u);

  // Both classes are read as DS_PatternBrush, so the wrapped form must derive from it and fill the
  // same members.
  for (const Bytes& bytes : {Pattern(), PatternC()}) {
    const auto pattern = ReadAs<DS_PatternBrush>(ConstructorRegistry(), bytes);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->pattern.Name(), u"tiles.png");
    EXPECT_EQ(pattern->flipV.Get(), 1);
    EXPECT_EQ(pattern->angle.Get(), 30u);
    EXPECT_FLOAT_EQ(pattern->patternSize.Result(), 1.5f);
    // The sign turns for x only: stored 10 becomes -0.1, while stored 20 becomes +0.2 for y.
    EXPECT_FLOAT_EQ(pattern->shiftX.Result(), -0.1f);
    EXPECT_FLOAT_EQ(pattern->shiftY.Result(), 0.2f);
  }

  const auto copy = ReadAs<DS_BackgroundCopy>(ConstructorRegistry(), Copy());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->sourceRectangle.centreX.Get(), 512);
  EXPECT_EQ(copy->yFlag.Get(), 1);
}

TEST_F(StoredBrushes, TheFlameLayerReadsBothVersionsAndItsPlainLayer) {
  const auto flame = ReadAs<DS_FlameLight>(LayerRegistry(), Flame(2));
  ASSERT_NE(flame, nullptr);
  EXPECT_EQ(flame->hazeEnabled.Get(), 0);
  EXPECT_EQ(flame->flameDrop.Get(), 20u);
  EXPECT_FLOAT_EQ(flame->hazeStrength.Result(), 0.06f);
  EXPECT_EQ(flame->fire.color2.Get(), 0x969696u);
  EXPECT_EQ(flame->pictureLink.Name(), u"fire.jpg");
  EXPECT_EQ(flame->camera.zoom.Get(), 110u);
  const auto old = ReadAs<DS_FlameLight>(LayerRegistry(), Flame(1));
  ASSERT_NE(old, nullptr);
  // The density that version 1 kept in the layer itself ends up in the nested fire brush.
  EXPECT_EQ(old->fire.density.Get(), 77u);
  EXPECT_EQ(old->fire.pattern.Number(), 7) << "the flame layer's own fire defaults";
}

TEST_F(StoredBrushes, CurrentLayoutsAreWrittenBackByteForByteAndEveryCutEndsTheLoad) {
  // Only current versions belong in this list, since the bytes read are also the bytes expected
  // from writing.
  for (const Bytes& bytes : {Waves(), Water(), Light(), Fire(2), Move(), Pattern(), PatternC(), Copy()}) {
    const auto object = ReadAs<DS_ABObj_Constructor>(ConstructorRegistry(), bytes);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(StoredBytes(*object), bytes);
    // The cuts fall at 0, 7, 14 and so on below the full size, so empty input is tried too, and
    // each must end in MediaLoadError rather than a half-read object.
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
      ResourceBuffer buffer(std::span<const std::uint8_t>(bytes.data(), n));
      ArchiveReader ar(buffer);
      EXPECT_THROW(ReadConstructor(ar), MediaLoadError) << n;
    }
  }
  // Held as the plain layer on purpose: the bytes match only if writing goes through the virtual
  // Write to the flame layer's own.
  const auto flame = ReadAs<DS_2D_Light>(LayerRegistry(), Flame(2));
  ASSERT_NE(flame, nullptr);
  EXPECT_EQ(StoredBytes(*flame), Flame(2));
}

TEST_F(StoredBrushes, DirectionsClocksAndSwingsFollowTheirFields) {
  DS_WavesFX waves;
  EXPECT_NEAR(waves.directionVector.x, 1.0f, 1e-6f);  // "direction" is its negation, (−1, 0)
  EXPECT_NEAR(waves.normalVector.y, 1.0f, 1e-6f);
  // Set has to refresh both vectors at once, as no Update comes before the checks. At 90 the
  // direction vector is (0, -1) and the normal (1, 0).
  waves.direction.Set(90);
  EXPECT_NEAR(waves.directionVector.y, -1.0f, 1e-6f);
  EXPECT_NEAR(waves.normalVector.x, 1.0f, 1e-6f);
  // Reversing does not negate the previous normal: it goes from (1, 0) to the direction vector's
  // negation, (0, 1).
  waves.reverseNormal.Set(1);
  EXPECT_NEAR(waves.normalVector.x, -waves.directionVector.x, 1e-6f);
  EXPECT_NEAR(waves.normalVector.y, -waves.directionVector.y, 1e-6f);

  DS_WaterFX water;
  // A unit vector 40 degrees off the x axis: cos 40° = 0.766 and sin 40° = 0.643.
  EXPECT_NEAR(water.directionVector.x, 0.766f, 1e-3f);
  EXPECT_NEAR(water.directionVector.y, 0.643f, 1e-3f);
  water.Update(0.1f);  // speed 1.0: phase 0.1, the bump map turned by 0.45 rad
  // About -0.0087. The first Update already counts as a step of 0.1, so the clock starts from time
  // 0.
  EXPECT_NEAR(water.bumpTransform[1], -0.02f * std::sin(0.45f), 1e-6f);
  water.Update(3.0f);  // a gap of 2.9 s counts as 0.2 s
  EXPECT_NEAR(water.Phase(), 0.3f, 1e-6f);
  water.Update(1.0f);  // time ran back: no step, the clock goes on from there
  EXPECT_NEAR(water.Phase(), 0.3f, 1e-6f);

  // The lens terms for stored values along the range, the two that would divide by zero among them.
  for (const auto& [stored, p] : {std::pair{0u, 0.0001f}, {20u, 0.002f}, {5000u, 0.5f}, {9999u, 0.9999f},
                                  {10000u, 0.9999f}, {15000u, 1.5f}, {4000000000u, 400000.0f}}) {
    // p is the stored value over 10000, except that 0 counts as 0.0001 and 10000 as 0.9999. With p
    // = 0 the 2 / p below has no value, and p = 1 makes q = 1 and the divisor q - 1 zero.
    water.lens.Set(stored);
    const DS_WaterFX::Lens lens = water.LensTerms();
    EXPECT_NEAR(lens.p, p, p * 1e-5f) << stored;
    EXPECT_TRUE(std::isfinite(lens.r)) << stored;
    const float q = 2.0f / lens.p - 1.0f;
    // Checks r = (sqrt(q) + q) / (q - 1) multiplied out, because q - 1 is only about 0.0002 at p =
    // 0.9999. For 5000, p = 0.5 and q = 3, so r is about 2.366. Above p = 2, q is negative and the
    // root counts as 0. The tolerance grows with q, which reaches 19999.
    EXPECT_NEAR(lens.r * (q - 1.0f), std::sqrt(std::fmax(q, 0.0f)) + q, 1e-3f * std::fabs(q) + 1e-5f) << stored;
  }

  DS_LightFX light;
  light.intensity.Set(100);
  // Intensity 100 stands for 1.0, and the pulse stands at half of it when the phase is 0.
  EXPECT_FLOAT_EQ(light.Multiplier(), 0.5f);  // pulse at phase 0
  light.lightMode.Set(1);
  light.Update(0.1f);  // phase 4: sin(0.8) > 0, so on
  EXPECT_FLOAT_EQ(light.Multiplier(), 1.0f);
  light.speed.Set(0);
  // Time moves on by 0.2 s here, yet the phase must keep the 4 it had reached; it is not set back
  // to 0.
  light.Update(0.3f);
  EXPECT_NEAR(light.Phase(), 4.0f, 1e-6f) << "speed 0 freezes the clock";
  // Pins one value of the noise, which therefore has to be the same on every run.
  EXPECT_NEAR(Noise1(0.0f), -0.2818f, 1e-4f);

  DS_MoveFX move;
  move.direction.Set(90);
  move.Update(0.2f);  // phase 0.2 at speed 1.0
  EXPECT_NEAR(move.displacement[0], 0.0f, 1e-6f);
  // The swing is sin(phase) times the default amount 0.01, along (0, -1) for direction 90: -0.1987
  // × 0.01, about -0.002, with nothing in x.
  EXPECT_NEAR(move.displacement[1], -std::sin(0.2f) * 0.01f, 1e-6f);
}

}  // namespace
