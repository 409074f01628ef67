// The stored form of butterflies, clocks and drifts of tumbling objects: bytes spelled out by hand are
// read into the right members (both butterfly versions), the current layouts are written back byte for
// byte, and every cut of a stored object ends the load.
#include <gtest/gtest.h>

#include <functional>

#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/class_registry.h"
#include "document/load_error.h"
#include "objects3d/ds_3d_in_2d_array.h"
#include "objects3d/ds_butterfly_constructor.h"
#include "objects3d/ds_clock_constructor.h"
#include "slideshow/register_show_classes.h"
#include "tests/document/archive_bytes.h"

namespace {

// The innermost block of the nested layout. Like the blocks around it, it starts with the class
// name and a version number, and only then come the fields.
Bytes ConstructorSection() { return Cat({Str("DS_ABObj_Constructor"), U32(1), Str("Garden")}); }

// The edges are stored as left, right, top, bottom, then the centre, here (10 + 400) / 2 = 205 and
// (20 + 300) / 2 = 160. The floats are the same edges as fractions of an 800 × 600 picture: 10 /
// 800 = 0.0125, 400 / 800 = 0.5, 20 / 600 ≈ 0.0333, 300 / 600 = 0.5. The numbers must agree if one
// is changed.
Bytes ViewSection() {
  return Cat({Str("DS_ViewObjCtrl"), U32(2), I32(10), I32(400), I32(20), I32(300), I32(205), I32(160), F32(0.0125f),
              F32(0.5f), F32(0.0333f), F32(0.5f), Bool(true), U32(70), ConstructorSection()});
}

Bytes ObjectSection() {
  return Cat({Str("DS_3D_Obj_Ctrl"), U32(1), U32(3), U32(120), Str("wing.png"), I64(11), Str("wing.x"), I64(12),
              ViewSection()});
}

// A class's own fields come before the section of its base. Version 2 inserts one float, the wing
// scale, between them, so a reader that ignores the version would take its bytes for the start of
// the base section.
Bytes Butterfly(std::uint32_t version) {
  Bytes out = Cat({Str("DS_ButterflyConstructor"), U32(version), Str("body.png"), I64(13), Str("body.x"), I64(14),
                   U32(40), U32(60)});
  if (version > 1) out = Cat({out, F32(1.25f)});
  return Cat({out, ObjectSection()});
}

// The clock's square has the same edge order as the view rectangle but no fractions; its centre is
// (100 + 300) / 2 = 200 and (50 + 250) / 2 = 150.
Bytes Clock() {
  return Cat({Str("DS_ClockConstructor"), U32(1), I32(100), I32(300), I32(50), I32(250), I32(200), I32(150),
              Str("hands.png"), I64(15), ObjectSection()});
}

// The length is taken from the data, so an empty file is stored as a zero length followed directly
// by the path.
Bytes Record(std::uint32_t id, const std::string& library, const Bytes& data, const std::string& path) {
  return Cat({U32(id), Str(library), U32(static_cast<std::uint32_t>(data.size())), data, Str(path)});
}

// The two records cover both ways to name a file: the mesh carries its bytes and a path, the
// texture only a number and a library. The name is stored twice, once here and once in the closing
// section.
Bytes Drift() {
  return Cat({Str("DS_3D_in_2D_array_Constructor"), U32(1), Str("Leaves"), U32(5),
              Record(0, "", Bytes{1, 2, 3}, "leaf.x"), Record(7, "common_res.dll", Bytes{}, ""), U32(30), U32(40),
              U32(20), U32(3), U32(90), U32(90), Str("DS_ABObj_Constructor"), U32(1), Str("Leaves")});
}

// The class is chosen by the name at the head of the bytes, so the classes must be registered
// first. `left` receives the count of unread bytes, and stays untouched if the load throws.
std::unique_ptr<DS_ABObj_Constructor> Read(const Bytes& bytes, std::size_t* left = nullptr) {
  ResourceBuffer buffer(bytes);
  ArchiveReader ar(buffer);
  std::unique_ptr<DS_ABObj_Constructor> object = ReadConstructor(ar);
  if (left != nullptr) *left = buffer.Remaining();
  return object;
}

// Checks values from each of the three nested sections, so a shift in one of them shows up in the
// fields after it.
void ExpectObjectSection(const DS_3D_Obj_Ctrl& o) {
  EXPECT_EQ(o.count.Get(), 3u);
  EXPECT_EQ(o.size.Get(), 120u);
  EXPECT_EQ(o.texture.Key(), (FileKey{u"wing.png", 11}));
  EXPECT_EQ(o.mesh.Key(), (FileKey{u"wing.x", 12}));
  EXPECT_EQ(o.rectangle.right.Get(), 400);
  EXPECT_FLOAT_EQ(o.bottom, 0.5f);
  EXPECT_EQ(o.speed.Get(), 70u);
  EXPECT_EQ(o.name, u"Garden");
}

class Stored3dObjects : public ::testing::Test {
 protected:
  // Runs before each test, so registration has to bear being repeated within one process.
  void SetUp() override { RegisterShowClasses(); }
};

TEST_F(Stored3dObjects, ButterfliesOfBothVersionsReadTheirFields) {
  for (std::uint32_t version : {1u, 2u}) {
    SCOPED_TRACE(version);
    // Starts at 1 so that the zero check below cannot pass unless Read has set it.
    std::size_t left = 1;
    const auto object = Read(Butterfly(version), &left);
    EXPECT_EQ(left, 0u);
    const auto* b = dynamic_cast<const DS_ButterflyConstructor*>(object.get());
    // The pointer cast gives null for a wrong class; the assertion ends the test before it is
    // dereferenced.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bodyTexture.Key(), (FileKey{u"body.png", 13}));
    EXPECT_EQ(b->bodyMesh.Key(), (FileKey{u"body.x", 14}));
    EXPECT_EQ(b->reserved1.Get(), 40u);
    EXPECT_EQ(b->reserved2.Get(), 60u);
    EXPECT_FLOAT_EQ(b->wingScale, version > 1 ? 1.25f : 1.0f);  // version 1 keeps the default
    ExpectObjectSection(*b);
  }
}

TEST_F(Stored3dObjects, ClocksAndDriftsReadTheirFields) {
  std::size_t left = 1;
  auto object = Read(Clock(), &left);
  EXPECT_EQ(left, 0u);
  const auto* c = dynamic_cast<const DS_ClockConstructor*>(object.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->clockRectangle.left.Get(), 100);
  EXPECT_EQ(c->clockRectangle.bottom.Get(), 250);
  EXPECT_EQ(c->clockRectangle.centreX.Get(), 200);
  EXPECT_EQ(c->clockRectangle.centreY.Get(), 150);
  EXPECT_EQ(c->handsTexture.Key(), (FileKey{u"hands.png", 15}));
  ExpectObjectSection(*c);

  // This assignment destroys the clock, so `c` must not be used from here on.
  object = Read(Drift(), &left);
  EXPECT_EQ(left, 0u);
  const auto* d = dynamic_cast<const DS_3D_in_2D_array_Constructor*>(object.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->name, u"Leaves");
  EXPECT_EQ(d->count.Get(), 5u);
  EXPECT_EQ(d->meshFile.data, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(d->meshFile.path, u"leaf.x");
  EXPECT_EQ(d->textureFile.resourceId, 7u);
  EXPECT_EQ(d->textureFile.library, u"common_res.dll");
  EXPECT_EQ(d->flow.size.Get(), 30u);
  EXPECT_EQ(d->flow.speed.Get(), 40u);
  EXPECT_EQ(d->flow.sway.Get(), 20u);
  EXPECT_EQ(d->flow.swayRate.Get(), 3u);
  EXPECT_EQ(d->flow.spin.Get(), 90u);
  EXPECT_EQ(d->flow.direction, 90u);
  // Reading the direction derives the vectors: 90 drifts up the picture.
  EXPECT_NEAR(d->flow.drift.x, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(d->flow.drift.y, -1.0f);
}

TEST_F(Stored3dObjects, DefaultsAreThoseOfTheClasses) {
  const DS_ButterflyConstructor b;
  EXPECT_EQ(b.size.Get(), 100u);
  EXPECT_TRUE(b.viewFlag);
  EXPECT_EQ(b.speed.Get(), 50u);
  EXPECT_EQ(b.count.Get(), 1u);
  EXPECT_EQ(b.mesh.Key(), (FileKey{u"common_res.dll", 69}));
  EXPECT_EQ(b.bodyMesh.Key(), (FileKey{u"common_res.dll", 68}));
  EXPECT_EQ(b.bodyTexture.Key(), (FileKey{u"common_res.dll", 6}));
  EXPECT_TRUE(b.texture.Empty());
  const DS_ClockConstructor c;
  EXPECT_EQ(c.size.Get(), 400u);
  EXPECT_EQ(c.mesh.Key(), (FileKey{u"common_res.dll", 70}));
  EXPECT_EQ(c.texture.Key(), (FileKey{u"common_res.dll", 71}));
  EXPECT_EQ(c.handsTexture.Key(), (FileKey{u"common_res.dll", 72}));
  EXPECT_EQ(c.OutlineFlag(), 1);
  EXPECT_EQ(b.OutlineFlag(), 0);
  const DS_3D_in_2D_array_Constructor d;
  EXPECT_EQ(d.count.Get(), 0u);
  EXPECT_EQ(d.flow.speed.Get(), 50u);
  EXPECT_EQ(d.flow.spin.Get(), 100u);
}

// The comparison also covers stored fields that no other test looks at. It cannot notice two
// fields swapped alike in reading and writing; the field tests above do that.
TEST_F(Stored3dObjects, TheCurrentLayoutsAreWrittenBackByteForByte) {
  for (const Bytes& bytes : {Butterfly(2), Clock(), Drift()}) {
    const auto object = Read(bytes);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(StoredBytes(*object), bytes);
  }
  // A version-1 butterfly is written as version 2 with its wing scale of 1.
  const auto old = Read(Butterfly(1));
  const Bytes written = StoredBytes(*old);
  const auto again = Read(written);
  EXPECT_FLOAT_EQ(dynamic_cast<const DS_ButterflyConstructor&>(*again).wingScale, 1.0f);
  // Only the sizes can be compared, because the bytes differ in the scale: 1 here, 1.25 in the
  // fixture.
  EXPECT_EQ(written.size(), Butterfly(2).size());
}

TEST_F(Stored3dObjects, ClonesStoreTheSameValues) {
  for (const Bytes& bytes : {Butterfly(2), Clock()}) {
    const auto object = Read(bytes);
    const auto clone = dynamic_cast<const DS_3D_Obj_Ctrl&>(*object).Clone();
    // The clone's view edges follow its fractions; everything else is as stored.
    const Bytes cloned = StoredBytes(*clone);
    // The edges may get new values but keep their width in bytes, so the size is compared instead
    // of the content.
    EXPECT_EQ(cloned.size(), bytes.size());
    EXPECT_EQ(clone->texture.Key(), (FileKey{u"wing.png", 11}));
    EXPECT_EQ(clone->size.Get(), 120u);
  }
}

TEST_F(Stored3dObjects, EveryCutOfAStoredObjectEndsTheLoad) {
  for (const Bytes& bytes : {Butterfly(2), Clock(), Drift()}) {
    // Stops one byte short of the whole, which would load. Cuts that fall exactly between two
    // sections are included, so no trailing section may be treated as optional.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_THROW(Read(cut), MediaLoadError) << n << " of " << bytes.size() << " bytes";
    }
  }
}

}  // namespace
