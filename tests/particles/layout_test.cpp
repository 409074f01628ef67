// The stored form of flows and rain with their sprite, view and constructor sections: bytes spelled out
// by hand for every layout the versions distinguish are read into the right members, the current
// layout is written back byte for byte, every cut of a stored object ends the load, and a version-1
// texture becomes the store's entries when the object is made.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/class_registry.h"
#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "document/load_error.h"
#include "particles/ds_flow_constructor.h"
#include "slideshow/register_show_classes.h"
#include "tests/document/archive_bytes.h"
#include "tests/particles/stored_objects.h"

namespace {

// Distinct values, so that a field read from the wrong place shows.
Bytes ConstructorSection() { return Cat({Str("DS_ABObj_Constructor"), U32(1), Str("Leaves")}); }

// `w` is the section's version. The fractions match the edges on an 800 × 600 picture: 10 / 800 =
// 0.0125, 400 / 800 = 0.5, 20 / 600 ≈ 0.0333, 300 / 600 = 0.5.
Bytes ViewSection(std::uint32_t w) {
  Bytes out = Cat({Str("DS_ViewObjCtrl"), U32(w), I32(10), I32(400), I32(20), I32(300), I32(205), I32(160),
                   F32(0.0125f), F32(0.5f), F32(0.0333f), F32(0.5f), Bool(true)});
  // The speed exists from version 2 on; the version 1 case expects 50 in its place.
  if (w > 1) out = Cat({out, U32(70)});
  return Cat({out, ConstructorSection()});
}

// `v` is the version of the sprite section, `w` that of the view section nested in it. The nested
// section comes straight after the version number, ahead of the sprite fields.
Bytes SpriteSection(std::uint32_t v, std::uint32_t w = 2) {
  Bytes out = Cat({Str("DS_BaseSpriteProp"), U32(v), ViewSection(w), U32(12)});
  // 90 differs from the 70 in the view section, so the check can tell which of the two speeds was
  // kept.
  if (v < 3) out = Cat({out, U32(90)});  // the older place of the speed
  out = Cat({out, U32(24), U32(40), I32(1), U32(0x00336699), F32(0.75f), F32(0.25f), F32(0.875f), F32(0.5f), F32(1.5f)});
  if (v == 1) {
    // Two counted frame names come first; further on, the overlay's three data bytes stand before
    // its path.
    out = Cat({out, U32(2), Str("a.png"), Str("b.png"), U32(0), Str(""), U32(3), Bytes{0, 0, 0}, Str("c.png")});
  } else {
    // From version 2 on, the texture and the overlay are each stored as a link: a name and a
    // 64-bit number.
    out = Cat({out, Str("leaf.png"), I64(7), Str("glow.png"), I64(8)});
  }
  out = Cat({out, U32(5), F32(2.5f), U32(4), F32(8.0f), Bool(true)});
  // Version 1 ends with the counted frame delays and has none of the fields appended below.
  if (v == 1) return Cat({out, U32(2), F32(0.1f), F32(0.2f)});
  if (v > 3) out = Cat({out, I32(1)});
  // Vertical comes before horizontal; the values 1 and 0 differ so that a swap would show.
  if (v > 4) out = Cat({out, I32(1), I32(0)});
  if (v > 5) out = Cat({out, I32(1)});
  return out;
}

// `a` is the version of the flow section. Sway 4 and sway rate 8 are raw values, whose results the
// test expects to be 12 and 2.
Bytes FlowFields(std::uint32_t a) {
  Bytes out = Cat({U32(300), U32(4), U32(8), F32(125.0f)});
  // Version 2 holds a flag, not an orientation. With 5, a reader that copied the flag straight
  // into the orientation would give 5 instead of the expected 1.
  if (a == 2) out = Cat({out, I32(5)});
  if (a > 2) out = Cat({out, I32(2)});
  return out;
}

// A flow puts its own fields before the base section, the reverse of the sprite section's order.
Bytes Flow(std::uint32_t a, std::uint32_t v, std::uint32_t w = 2) {
  return Cat({Str("DS_FlowConstructor"), U32(a), FlowFields(a), SpriteSection(v, w)});
}

// Rain adds only its name and version in front of a complete flow section; it stores no fields of
// its own.
Bytes Rain(std::uint32_t a, std::uint32_t v) {
  return Cat({Str("DS_RainConstructor"), U32(1), Str("DS_FlowConstructor"), U32(a), FlowFields(a), SpriteSection(v)});
}

// `left` receives the number of bytes not consumed; callers that don't check it leave it null.
std::unique_ptr<DS_ABObj_Constructor> Read(const Bytes& bytes, std::size_t* left = nullptr) { return ReadObject(bytes, left); }
Bytes Write(const DS_ABObj_Constructor& object) { return StoredBytes(object); }

class StoredFlows : public ::testing::Test {
 protected:
  // A stored object begins with its class name, so the classes must be registered before the first
  // read. This runs before each test, so registering again has to be harmless.
  void SetUp() override { RegisterShowClasses(); }
};

TEST_F(StoredFlows, EveryLayoutReadsItsFieldsIntoTheirMembers) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::function<void(const DS_FlowConstructor&)> check;
  };
  const auto current = [](const DS_FlowConstructor& f) {
    EXPECT_EQ(f.textureSource, 1);
    EXPECT_EQ(f.flipVertical.Get(), 1);
    EXPECT_EQ(f.flipHorizontal.Get(), 0);
    EXPECT_EQ(f.frozen.Get(), 1);
    EXPECT_EQ(f.speed.Get(), 70u);
  };
  // Each case after the first lowers one version number and checks mainly what that layout lacks
  // or stores differently. Values common to all layouts are checked in the loop.
  const Case cases[] = {
      {"flow 3, sprites 6", Flow(3, 6), [&](const DS_FlowConstructor& f) { current(f); EXPECT_EQ(f.orientation.Get(), 2); }},
      {"flow 2: a non-zero flag turns the sprites along the flow", Flow(2, 6),
       [](const DS_FlowConstructor& f) { EXPECT_EQ(f.orientation.Get(), 1); }},
      {"flow 1: no orientation", Flow(1, 6), [](const DS_FlowConstructor& f) { EXPECT_EQ(f.orientation.Get(), 0); }},
      {"sprites 5: not frozen", Flow(3, 5),
       [](const DS_FlowConstructor& f) { EXPECT_EQ(f.flipVertical.Get(), 1); EXPECT_EQ(f.frozen.Get(), 0); }},
      {"sprites 4: no flips", Flow(3, 4),
       [](const DS_FlowConstructor& f) { EXPECT_EQ(f.textureSource, 1); EXPECT_EQ(f.flipVertical.Get(), 0); }},
      {"sprites 3: no texture source", Flow(3, 3),
       [](const DS_FlowConstructor& f) { EXPECT_EQ(f.textureSource, 0); EXPECT_EQ(f.speed.Get(), 70u); }},
      {"sprites 2: the speed after the count wins", Flow(3, 2),
       [](const DS_FlowConstructor& f) { EXPECT_EQ(f.speed.Get(), 90u); EXPECT_EQ(f.texture.Name(), u"leaf.png"); }},
      {"sprites 1: frame names, an overlay file and delays", Flow(3, 1),
       [](const DS_FlowConstructor& f) {
         EXPECT_EQ(f.legacyFrames, (std::vector<ds_string>{u"a.png", u"b.png"}));
         EXPECT_EQ(f.legacyOverlay.path, u"c.png");
         EXPECT_EQ(f.legacyOverlay.data, (std::vector<std::uint8_t>{0, 0, 0}));
         EXPECT_EQ(f.legacyDelays, (std::vector<float>{0.1f, 0.2f}));
         // Reading alone makes no link. The old names wait in the legacy members until
         // CreateObject turns them into store entries, as the last test shows.
         EXPECT_TRUE(f.texture.Empty());
       }},
      {"view 1: no speed", Flow(3, 6, 1), [](const DS_FlowConstructor& f) { EXPECT_EQ(f.speed.Get(), 50u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at 1 so that the 0 expected below must have come from the read.
    std::size_t left = 1;
    const std::unique_ptr<DS_ABObj_Constructor> object = Read(c.bytes, &left);
    EXPECT_EQ(left, 0u) << "every byte read";
    const auto* flow = dynamic_cast<const DS_FlowConstructor*>(object.get());
    ASSERT_NE(flow, nullptr);
    // What every layout shares.
    EXPECT_EQ(flow->direction.Get(), 300u);
    EXPECT_FLOAT_EQ(flow->sway.Result(), 12.0f);
    EXPECT_FLOAT_EQ(flow->swayRate.Result(), 2.0f);
    EXPECT_FLOAT_EQ(flow->flowSpeed, 125.0f);
    EXPECT_EQ(flow->name, u"Leaves");
    EXPECT_EQ(flow->rectangle.right.Get(), 400);
    EXPECT_EQ(flow->rectangle.centreY.Get(), 160);
    EXPECT_FLOAT_EQ(flow->left, 0.0125f);
    EXPECT_FLOAT_EQ(flow->bottom, 0.5f);
    EXPECT_TRUE(flow->viewFlag);
    EXPECT_EQ(flow->count.Get(), 12u);
    EXPECT_EQ(flow->size.Get(), 24u);
    // 255 × 60 / 100 = 153.
    EXPECT_EQ(flow->transparency.Result(), 153);  // 40 % transparent
    EXPECT_EQ(flow->blendMode.Get(), 1);
    EXPECT_EQ(flow->color.Get(), 0x00336699u);
    EXPECT_FLOAT_EQ(flow->alphaMax, 0.875f);
    EXPECT_FLOAT_EQ(flow->scaleMax, 1.5f);
    EXPECT_EQ(flow->reservedCount, 5u);
    EXPECT_EQ(flow->cellCount, 4u);
    EXPECT_FLOAT_EQ(flow->cellRate, 8.0f);
    EXPECT_TRUE(flow->animated);
    c.check(*flow);
  }
}

TEST_F(StoredFlows, RainReadsTheFlowSectionAndKeepsItsOwnDefaultsElsewhere) {
  const std::unique_ptr<DS_ABObj_Constructor> object = Read(Rain(3, 6));
  const auto* rain = dynamic_cast<const DS_RainConstructor*>(object.get());
  ASSERT_NE(rain, nullptr);
  EXPECT_EQ(rain->direction.Get(), 300u);
  EXPECT_EQ(rain->orientation.Get(), 2);
  // The texture lies in the sprite section, so this shows that reading went on correctly past the
  // flow fields.
  EXPECT_EQ(rain->texture.Name(), u"leaf.png");

  // Built without any bytes, so these are the constructor's own values, not ones left by the read
  // above.
  const DS_RainConstructor defaults;
  EXPECT_EQ(defaults.direction.Get(), 270u);
  EXPECT_FLOAT_EQ(defaults.flowSpeed, 2000.0f);
  EXPECT_FLOAT_EQ(defaults.flowVector.y, 2000.0f);  // straight down the picture
  EXPECT_FLOAT_EQ(defaults.scaleMin, 0.5f);
  EXPECT_EQ(defaults.orientation.Get(), 1);
}

TEST_F(StoredFlows, TheCurrentLayoutIsWrittenBackByteForByte) {
  for (const Bytes& bytes : {Flow(3, 6), Rain(3, 6)}) {
    const std::unique_ptr<DS_ABObj_Constructor> object = Read(bytes);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Write(*object), bytes);
    // A clone stores the same values (its edges follow the fractions, which the stored edges need not).
    const auto* flow = dynamic_cast<const DS_FlowConstructor*>(object.get());
    const std::unique_ptr<DS_BaseSpriteProp> clone = flow->Clone();
    const Bytes cloneBytes = Write(*clone);
    // Only the sizes are compared: a recomputed edge may differ, as 0.0333 × 600 = 19.98 does from
    // the stored 20, but an edge takes the same room whatever its value.
    EXPECT_EQ(cloneBytes.size(), bytes.size());
    // The cast to a reference throws if the clone is no longer a flow.
    EXPECT_EQ(dynamic_cast<const DS_FlowConstructor&>(*clone).texture.Key(), flow->texture.Key());
  }
}

TEST_F(StoredFlows, EveryCutOfAStoredObjectEndsTheLoad) {
  // The version 1 flow adds cuts inside the counted name and delay lists and the overlay data.
  for (const Bytes& bytes : {Flow(3, 6), Rain(3, 6), Flow(3, 1)}) {
    // Runs from no bytes at all to one byte short; the full length is left out because it loads.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_THROW(Read(cut), MediaLoadError) << n << " of " << bytes.size() << " bytes";
    }
  }
}

TEST_F(StoredFlows, AbsurdValuesLoadAndAreHeldInRangeWhereTheyAreUsed) {
  DS_FlowConstructor flow;
  flow.count.Set(1000000000u);
  // As unsigned this is 4294967276. The expected size is 0, not the maximum, so SpriteSize has to
  // tell a negative size from a large one.
  flow.size.Set(static_cast<unsigned>(-20));  // a negative size as the editor would have stored it
  flow.cellCount = 0;
  EXPECT_EQ(flow.SpriteCount(), kMaxSprites);
  EXPECT_EQ(flow.SpriteSize(), 0u);
  EXPECT_EQ(flow.NextCell(0), 0);  // a cell count of 0 counts as 1
  // 2^30 is still positive as a signed 32-bit int, so this one counts as too large and is cut to
  // the maximum.
  flow.size.Set(1u << 30);
  EXPECT_EQ(flow.SpriteSize(), kMaxSpriteSize);
  // Fractions that are no numbers give edges of 0, never an undefined conversion.
  flow.left = std::nanf("");
  flow.right = 1e30f;
  // The fractions are plain floats, so assigning them tells nobody; the edges follow only on this
  // call.
  flow.SyncRectangle();
  EXPECT_EQ(flow.rectangle.left.Get(), 0);
  EXPECT_EQ(flow.rectangle.right.Get(), std::numeric_limits<int>::max());
}

TEST_F(StoredFlows, AVersionOneTextureBecomesTheStoresEntriesAndACurrentLinkNumberedZeroStays) {
  DS_DocResManager store(nullptr);
  // CreateObject takes no store as an argument, so the one it is to fill is made current first.
  SetCurrentResourceManager(&store);
  struct Case {
    const char* name;
    Bytes bytes;
    bool legacy;
  };
  for (const Case& c : {Case{"version 1", Flow(3, 1), true}, Case{"current, numbered 0", Flow(3, 6), false}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<DS_ABObj_Constructor> object = Read(c.bytes);
    auto& flow = dynamic_cast<DS_FlowConstructor&>(*object);
    // Number 0 is the edge case: a link with a name must not be taken for a missing one and
    // replaced. The overlay keeps its stored 8.
    if (!c.legacy) flow.texture.Set(u"leaf.png", 0);
    // The conversion changes the constructor itself, so the checks below look at `flow` and not at
    // the object made.
    const std::unique_ptr<DS_ABObj> made = flow.CreateObject();
    if (c.legacy) {
      ASSERT_NE(store.FileRecords().count(flow.texture.Key()), 0u);
      // Both frame files belong to one entry, under the key of the new texture link and in their
      // stored order.
      const std::vector<ResourceRecord>& frames = store.FileRecords().at(flow.texture.Key());
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].path, u"a.png");
      EXPECT_EQ(frames[1].path, u"b.png");
      EXPECT_EQ(store.Images().at(flow.texture.Key()).delays, (std::vector<float>{0.1f, 0.2f}));
      ASSERT_NE(store.FileRecords().count(flow.overlay.Key()), 0u);
      EXPECT_EQ(store.FileRecords().at(flow.overlay.Key()).front().path, u"c.png");
      EXPECT_TRUE(flow.legacyFrames.empty());
      EXPECT_TRUE(flow.legacyDelays.empty());
    } else {
      EXPECT_EQ(flow.texture.Name(), u"leaf.png");
      EXPECT_EQ(flow.texture.Number(), 0);
      EXPECT_EQ(flow.overlay.Name(), u"glow.png");
      EXPECT_EQ(flow.overlay.Number(), 8);
    }
  }
  SetCurrentResourceManager(nullptr);
}

}  // namespace
