// The stored form of the swimmers and fliers, still sprites, the glowing discharge and the ambient
// systems: bytes spelled out by hand are read into the right members, the current layouts are written
// back byte for byte, and every cut ends the load.
#include <gtest/gtest.h>

#include <functional>

#include "document/load_error.h"
#include "particles/ds_ambient_constructors.h"
#include "particles/ds_discharge_fx_constructor.h"
#include "particles/ds_fish_constructor.h"
#include "particles/ds_stat_obj_constructor.h"
#include "slideshow/register_show_classes.h"
#include "tests/document/archive_bytes.h"
#include "tests/particles/stored_objects.h"

namespace {

// The sprite section in its current layout (the flips in version 4 and earlier are elsewhere), with
// distinct values.
Bytes Sprites(std::uint32_t v = 6) {
  // Every version begins with this same run of fields; the nested parts each bring their own class
  // name and version, so a reader that skips one header misreads all that follows.
  Bytes out = Cat({Str("DS_BaseSpriteProp"), U32(v), Str("DS_ViewObjCtrl"), U32(2), I32(10), I32(400), I32(20),
                   I32(300), I32(205), I32(160), F32(0.0125f), F32(0.5f), F32(0.0333f), F32(0.5f), Bool(true),
                   U32(70), Str("DS_ABObj_Constructor"), U32(1), Str("Thing"), U32(12), U32(24), U32(40), I32(1),
                   U32(0x00336699), F32(0.75f), F32(0.25f), F32(0.875f), F32(0.5f), F32(1.5f), Str("a.png"), I64(7),
                   Str(""), I64(0), U32(5), F32(2.5f), U32(4), F32(8.0f), Bool(true)});
  // Later versions only append, so the tail grows with v: version 3 has none of these, 4 ends in
  // 0, 5 in 0, 1, 0 and 6 in 0, 1, 0, 1.
  if (v > 3) out = Cat({out, I32(0)});
  if (v > 4) out = Cat({out, I32(1), I32(0)});
  if (v > 5) out = Cat({out, I32(1)});
  return out;
}

// The bird and the ghost wrap a complete fish record, header and all, in a header of their own;
// the plain fish has the one header. The name is compared as a std::string because comparing the
// two pointers would not compare the text.
Bytes Fish(const char* cls) {
  const Bytes fish = Cat({F32(90.0f), F32(30.0f), Sprites()});
  if (std::string(cls) == "DS_FishConstructor") return Cat({Str(cls), U32(1), fish});
  return Cat({Str(cls), U32(1), Str("DS_FishConstructor"), U32(1), fish});
}

// The static object's fields after its header, as version a stores them.
Bytes StatFields(std::uint32_t a) {
  // The numbers agree with one another: an image of 100 × 40 turned by 90 degrees about (300, 200)
  // spans 280 to 320 across and 150 to 250 down.
  Bytes out = Cat({I32(280), I32(320), I32(150), I32(250), I32(300), I32(200), U32(90)});
  // Version 1 keeps the two flips here, between the angle and the sprite section, and goes with a
  // version 4 section that has no flips of its own. From version 2 on they travel inside the
  // section.
  if (a < 2) return Cat({out, I32(1), I32(1), Sprites(4)});
  return Cat({out, Sprites()});
}

// The one argument sets both the header and the fields, so the two cannot disagree.
Bytes Stat(std::uint32_t a) { return Cat({Str("DS_StatObjConstructor"), U32(a), StatFields(a)}); }

// The class's own sway angle comes before the whole still picture record, that record's header
// included.
Bytes Flower() { return Cat({Str("DS_FlowerConstructor"), U32(1), F32(2.5f), Stat(2)}); }
Bytes Discharge() { return Cat({Str("DS_DischargeConstructor"), U32(1), Stat(2)}); }

Bytes DischargeFX() {
  // The class's own fields come first, then the glow and effect file parts under their own
  // headers, then the sprite section without any still picture record between.
  return Cat({Str("DS_DischargeFXConstructor"), U32(1), F32(10.0f), F32(20.0f), F32(0.0f), F32(500.0f), F32(300.0f),
              F32(0.0f), U32(20), I32(0), U32(50), U32(30), Str("DS_GlowEffectCtrl"), U32(1), U32(0x00112233), U32(150),
              Str("DS_FXParticleSystemCtrl"), U32(1), Str("common_res.dll"), I64(97), Sprites()});
}

// `own` holds the fields the class adds, stored ahead of the sprite section; it is empty for a
// class that adds none.
Bytes Ambient(const char* cls, const Bytes& own) { return Cat({Str(cls), U32(1), own, Sprites()}); }

std::unique_ptr<DS_ABObj_Constructor> Read(const Bytes& bytes, std::size_t* left = nullptr) { return ReadObject(bytes, left); }
Bytes Write(const DS_ABObj_Constructor& object) { return StoredBytes(object); }

template <class T>
const T& As(const DS_ABObj_Constructor& object) {
  // A cast of a reference throws std::bad_cast when the object is of another class, so a bare
  // `(void)As<T>(o)` in the table is a check of the class and fails the test.
  return dynamic_cast<const T&>(object);
}

// One stored layout with the check its object must pass; the check runs on the loaded object and
// again on its clone.
struct Case {
  const char* name;
  Bytes bytes;
  std::function<void(const DS_ABObj_Constructor&)> check;
  // False for a layout that is only read: version 1 of the still picture has other bytes than
  // version 2, so comparing them would fail.
  bool current = true;  // written back byte for byte
};

std::vector<Case> Cases() {
  const auto fish = [](const DS_ABObj_Constructor& o) {
    EXPECT_FLOAT_EQ(As<DS_FishConstructor>(o).cruiseX, 90.0f);
    EXPECT_FLOAT_EQ(As<DS_FishConstructor>(o).cruiseY, 30.0f);
  };
  // Shared by both still picture versions, the flower and the discharge. The flip is 1 in either
  // layout, so the same check shows that it is found after the angle as well as in the sprite
  // section.
  const auto stat = [](const DS_ABObj_Constructor& o) {
    const auto& s = As<DS_StatObjConstructor>(o);
    EXPECT_EQ(s.placement.right.Get(), 320);
    EXPECT_EQ(s.placement.centreY.Get(), 200);
    EXPECT_EQ(s.angle.Get(), 90u);
    EXPECT_EQ(s.flipVertical.Get(), 1);
  };
  return {
      {"fish", Fish("DS_FishConstructor"), fish},
      {"bird", Fish("DS_BirdConstructor"), [&](const DS_ABObj_Constructor& o) { fish(o); (void)As<DS_BirdConstructor>(o); }},
      {"ghost", Fish("DS_GhostConstructor"), [&](const DS_ABObj_Constructor& o) { fish(o); (void)As<DS_GhostConstructor>(o); }},
      {"still picture 2", Stat(2), stat},
      {"still picture 1: the flips after the angle", Stat(1),
       [&](const DS_ABObj_Constructor& o) { stat(o); EXPECT_EQ(As<DS_StatObjConstructor>(o).flipHorizontal.Get(), 1); },
       false},
      {"flower", Flower(), [&](const DS_ABObj_Constructor& o) { stat(o); EXPECT_FLOAT_EQ(As<DS_FlowerConstructor>(o).swayAngle, 2.5f); }},
      {"discharge", Discharge(), [&](const DS_ABObj_Constructor& o) { stat(o); (void)As<DS_DischargeConstructor>(o); }},
      {"glowing discharge", DischargeFX(),
       [](const DS_ABObj_Constructor& o) {
         // The settings are stored as whole numbers and Result() scales them: jitter 20 gives 0.2,
         // flicker 50 gives 0.05, morph rate 30 gives 3.0 and glow strength 150 gives 1.5.
         const auto& d = As<DS_DischargeFXConstructor>(o);
         EXPECT_EQ(d.startPoint.Get(), (D3DXVECTOR3{10.0f, 20.0f, 0.0f}));
         EXPECT_EQ(d.endPoint.Get(), (D3DXVECTOR3{500.0f, 300.0f, 0.0f}));
         EXPECT_FLOAT_EQ(d.jitter.Result(), 0.2f);
         EXPECT_EQ(d.variant.Get(), 0);
         EXPECT_NEAR(d.flickerInterval.Result(), 0.05f, 1e-6f);
         EXPECT_FLOAT_EQ(d.morphRate.Result(), 3.0f);
         EXPECT_EQ(d.glowColor.Get(), 0x00112233u);
         EXPECT_FLOAT_EQ(d.glowStrength.Result(), 1.5f);
         EXPECT_EQ(d.effectFile.Number(), 97);
         // The count lies in the sprite section at the very end, so it comes out right only if
         // every part before it was read at its full length.
         EXPECT_EQ(d.count.Get(), 12u);
       }},
      {"sparkle", Ambient("DS_SparkleConstructor", {}), [](const DS_ABObj_Constructor& o) { EXPECT_EQ(As<DS_SparkleConstructor>(o).size.Get(), 24u); }},
      {"fog", Ambient("DS_FogConstructor", Cat({F32(12.0f), F32(6.0f)})),
       [](const DS_ABObj_Constructor& o) {
         EXPECT_FLOAT_EQ(As<DS_FogConstructor>(o).driftX, 12.0f);
         EXPECT_FLOAT_EQ(As<DS_FogConstructor>(o).driftY, 6.0f);
       }},
      {"lightning", Ambient("DS_LightingConstructor", {}), [](const DS_ABObj_Constructor& o) { EXPECT_EQ(As<DS_LightingConstructor>(o).name, u"Thing"); }},
      {"god rays", Ambient("DS_GodRayConstructor", U32(70)), [](const DS_ABObj_Constructor& o) { EXPECT_EQ(As<DS_GodRayConstructor>(o).rayAngle.Get(), 70u); }},
      {"grass", Ambient("DS_GrassConstructor", F32(4.5f)), [](const DS_ABObj_Constructor& o) { EXPECT_FLOAT_EQ(As<DS_GrassConstructor>(o).swayAngle, 4.5f); }},
  };
}

class StoredSystems : public ::testing::Test {
 protected:
  // Objects are found by their stored class name, so the classes must be registered before the
  // first read. This runs again for each test in the same process.
  void SetUp() override { RegisterShowClasses(); }
};

TEST_F(StoredSystems, EveryLayoutReadsItsFieldsIntoTheirMembersAndTheCurrentOneIsWrittenBack) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Starts at a value other than 0, so that the 0 expected below can only come from the read.
    std::size_t left = 1;
    const std::unique_ptr<DS_ABObj_Constructor> object = Read(c.bytes, &left);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(left, 0u) << "every byte read";
    c.check(*object);
    if (c.current) {
      EXPECT_EQ(Write(*object), c.bytes);
    }
    // A clone keeps the values and the class.
    const std::unique_ptr<DS_BaseSpriteProp> clone = dynamic_cast<const DS_BaseSpriteProp&>(*object).Clone();
    // The casts inside the check make a clone of a mere base class fail as well.
    c.check(*clone);
  }
}

TEST_F(StoredSystems, EveryCutOfAStoredObjectEndsTheLoad) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Runs from the empty input to one byte short of the whole, so the cuts fall inside headers,
    // strings and numbers alike. Another type of exception, or none, fails too.
    for (std::size_t n = 0; n < c.bytes.size(); ++n) {
      const Bytes cut(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_THROW(Read(cut), MediaLoadError) << n << " of " << c.bytes.size() << " bytes";
    }
  }
}

TEST_F(StoredSystems, EachClassStartsWithItsOwnDefaults) {
  const DS_FishConstructor fish;
  EXPECT_FLOAT_EQ(fish.cruiseX, 80.0f);
  const DS_GhostConstructor ghost;
  // The ghost shares this member with the fish but starts slower, 50 against 80.
  EXPECT_FLOAT_EQ(ghost.cruiseX, 50.0f);
  EXPECT_FLOAT_EQ(ghost.fadeSpeed, 0.66f);
  EXPECT_EQ(ghost.transparency.Get(), 50u);
  const DS_FlowerConstructor flower;
  EXPECT_FLOAT_EQ(flower.swayAngle, 1.5f);
  const DS_DischargeFXConstructor bolt;
  EXPECT_EQ(bolt.effectFile.Name(), u"common_res.dll");
  EXPECT_EQ(bolt.size.Get(), 50u);
  EXPECT_EQ(bolt.blendMode.Get(), 1);
  EXPECT_EQ(bolt.color.Get(), 0xFFFFCCu);
  EXPECT_EQ(bolt.glowColor.Get(), 0xFF9900u);
  // These are scaled results; on the scale of the stored form a jitter of 0.5 is a setting of 50.
  EXPECT_FLOAT_EQ(bolt.jitter.Result(), 0.5f);
  EXPECT_NEAR(bolt.flickerInterval.Result(), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(bolt.morphRate.Result(), 5.0f);
  EXPECT_FLOAT_EQ(bolt.glowStrength.Result(), 1.0f);
  const DS_FogConstructor fog;
  EXPECT_FLOAT_EQ(fog.alphaMin, 0.2f);
  EXPECT_EQ(fog.transparency.Get(), 50u);
  EXPECT_TRUE(DS_SparkleConstructor().viewFlag);
  EXPECT_EQ(DS_LightingConstructor().blendMode.Get(), 1);
  EXPECT_EQ(DS_GodRayConstructor().rayAngle.Get(), 80u);
  EXPECT_FLOAT_EQ(DS_GrassConstructor().swayAngle, 3.0f);
}

}  // namespace
