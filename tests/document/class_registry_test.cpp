/*
 * Tests how a class name in an archive becomes an object, using a small made-up family of classes.
 * ReadRegistered takes the name and version from the stream, finds the class in the registry it is
 * given and lets the new object read its fields; a group reads its children through the same
 * registry, so objects nest. Write mirrors this with header, own fields and base section, which
 * lets whole streams be compared. Unknown names and damaged streams must end in MediaLoadError.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "archive_bytes.h"
#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/class_registry.h"

namespace {

// A small family of document classes laid out the way real ones are: own fields, then the base section.
class TestBase : public DS_IOF_Item {
 public:
  // Version 1 stored `weight`; version 2 added `label`.
  void ReadBase(DS_IOF_Virtual& ar) {
    // Consumes the section's name as well as its version but hands back only the version, so a
    // misspelt base name does no harm.
    const std::uint32_t version = ReadSectionVersion(ar);
    ar.ReadInt(weight);
    if (version >= 2) ar.ReadString(label);
  }
  // Passing 1 writes the older layout without the label, which ReadBase still accepts.
  void WriteBase(DS_IOF_Virtual& ar, std::uint32_t version = 2) const {
    WriteObjectHeader(ar, u"TestBase", version);
    ar.WriteInt(weight);
    if (version >= 2) ar.WriteString(label);
  }
  int weight = -1;
  // Stays at this value when a version-1 section is read, since that section has no label.
  ds_string label = u"default";
};

class TestShape final : public TestBase {
 public:
  // The header is already consumed here, because its name was needed to choose the class. Read
  // therefore starts at the point, while Write starts with the header.
  void Read(DS_IOF_Virtual& ar, std::uint32_t) {
    ar.ReadPoint(at);
    ar.ReadBlob(blob);
    ReadBase(ar);
  }
  void Write(DS_IOF_Virtual& ar) const override {
    WriteObjectHeader(ar, u"TestShape", 1);
    ar.WritePoint(at);
    ar.WriteBlob(blob);
    WriteBase(ar);
  }
  tagPOINT at;
  FileBlob blob;
};

// Declared ahead because TestGroup::Read needs the registry, while the registry's definition needs
// the complete TestGroup.
ClassRegistry<TestBase>& Shapes();

class TestGroup final : public TestBase {
 public:
  void Read(DS_IOF_Virtual& ar, std::uint32_t) {
    std::uint32_t count = 0;
    ar.ReadDword(count);
    // The list grows one child at a time and nothing is reserved from `count`, so a damaged count
    // runs into a read error instead of a huge allocation.
    for (std::uint32_t i = 0; i < count; ++i) children.push_back(ReadRegistered(Shapes(), ar));
    ReadBase(ar);
  }
  void Write(DS_IOF_Virtual& ar) const override {
    WriteObjectHeader(ar, u"TestGroup", 1);
    ar.WriteDword(static_cast<std::uint32_t>(children.size()));
    // Each child writes its own header first; that is the name ReadRegistered looks up when the
    // group is read.
    for (const auto& child : children) child->Write(ar);
    WriteBase(ar);
  }
  std::vector<std::unique_ptr<TestBase>> children;
};

// Another field's registry, to show that names are looked up only where the field says.
class TestOther final : public DS_IOF_Item {
 public:
  // Nothing to read: the whole object is its header.
  void Read(DS_IOF_Virtual&, std::uint32_t) {}
  void Write(DS_IOF_Virtual& ar) const override { WriteObjectHeader(ar, u"TestOther", 1); }
};

// Built on the first call and shared afterwards. The text "shape" has to appear in the error for
// an unknown class.
ClassRegistry<TestBase>& Shapes() {
  static ClassRegistry<TestBase> registry = [] {
    ClassRegistry<TestBase> r("shape");
    Register<TestShape>(r, u"TestShape");
    Register<TestGroup>(r, u"TestGroup");
    return r;
  }();
  return registry;
}

ClassRegistry<TestOther>& Others() {
  static ClassRegistry<TestOther> registry = [] {
    ClassRegistry<TestOther> r("other");
    Register<TestOther>(r, u"TestOther");
    return r;
  }();
  return registry;
}

// A group of two shapes with differing values, so that swapped children would show: the second has
// point (1, -1) and weight 11.
Bytes SampleStream() {
  TestGroup group;
  group.weight = 3;
  group.label = u"group";
  for (int i = 0; i < 2; ++i) {
    auto shape = std::make_unique<TestShape>();
    shape->at = {i, -i};
    shape->blob.name = u"blob";
    shape->blob.data = {1, 2, static_cast<std::uint8_t>(i)};
    shape->weight = 10 + i;
    group.children.push_back(std::move(shape));
  }
  ArchiveWriter writer;
  group.Write(writer);
  return writer.TakeBytes();
}

// Reads one object and, if `left` is given, reports the bytes remaining after it. When the read
// throws, `left` is not set.
template <class B>
std::unique_ptr<B> ReadFrom(const ClassRegistry<B>& registry, const Bytes& bytes, std::size_t* left = nullptr) {
  ResourceBuffer buffer(bytes);
  ArchiveReader reader(buffer);
  auto object = ReadRegistered(registry, reader);
  if (left != nullptr) *left = buffer.Remaining();
  return object;
}

TEST(ClassRegistry, ReadsNestedObjectsAndWritesThemBackUnchanged) {
  const Bytes stream = SampleStream();
  // Starts at a value other than 0, so the check below passes only if the read set it.
  std::size_t left = 99;
  auto object = ReadFrom(Shapes(), stream, &left);
  EXPECT_EQ(left, 0u);
  // The registry hands back a base pointer; the cast proves that the name chose the right concrete
  // class.
  auto* group = dynamic_cast<TestGroup*>(object.get());
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->children.size(), 2u);
  auto* second = dynamic_cast<TestShape*>(group->children[1].get());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->at, (tagPOINT{1, -1}));
  EXPECT_EQ(second->weight, 11);
  EXPECT_TRUE(group->label == u"group");

  ArchiveWriter writer;
  group->Write(writer);
  EXPECT_EQ(writer.Bytes(), stream);
}

TEST(ClassRegistry, ObjectBytesMatchTheHandWrittenLayout) {
  TestShape shape;
  shape.at = {5, -2};
  shape.weight = 7;
  shape.label = u"L";
  ArchiveWriter writer;
  shape.Write(writer);
  // U32(0xFFFFFFFE) is the y value -2 in two's complement.
  const Bytes expected = Cat({Str("TestShape"), U32(1),        // header
                              U32(5), U32(0xFFFFFFFE),         // point
                              U32(0), {0xFF, 0xFE, 0xFF, 0x00},  // empty blob, empty name
                              Str("TestBase"), U32(2), U32(7), Str("L")});  // base section
  EXPECT_EQ(writer.Bytes(), expected);
}

// Names must match exactly, and a base class that is only ever a section of others cannot be read
// as an object.
TEST(ClassRegistry, UnknownNamesEndTheLoad) {
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"name of another registry", Cat({Str("TestOther"), U32(1)})},
      {"different letter case", Cat({Str("testshape"), U32(1)})},
      {"a base class name", Cat({Str("TestBase"), U32(2), U32(0), Str("")})},
      {"empty name", Cat({Str(""), U32(1)})},
  };
  for (const auto& [name, stream] : cases) {
    SCOPED_TRACE(name);
    try {
      ReadFrom(Shapes(), stream);
      ADD_FAILURE() << "an unknown class was accepted";
    } catch (const MediaLoadError& e) {
      EXPECT_NE(std::string(e.what()).find("shape"), std::string::npos) << e.what();
    }
  }
  // The same name is refused by one registry and accepted by the other, so the lookup depends on
  // the registry passed in.
  EXPECT_THROW(ReadFrom(Others(), Cat({Str("TestShape"), U32(1)})), MediaLoadError);
  EXPECT_NE(ReadFrom(Others(), Cat({Str("TestOther"), U32(1)})), nullptr);
}

TEST(ClassRegistry, BaseSectionsGoByVersionNotName) {
  // A version-1 base section has no label, and a misspelt base name still reads.
  const Bytes stream = Cat({Str("TestShape"), U32(1), U32(1), U32(2), U32(0), Str(""), Str("TsetBsae"), U32(1), U32(9)});
  std::size_t left = 99;
  auto object = ReadFrom(Shapes(), stream, &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(object->weight, 9);
  EXPECT_TRUE(object->label == u"default");
}

TEST(ClassRegistry, LaterRegistrationReplacesEarlier) {
  ClassRegistry<TestBase> registry("shape");
  Register<TestShape>(registry, u"Thing");
  Register<TestGroup>(registry, u"Thing");
  EXPECT_EQ(registry.Size(), 1u);
  // Read as a group, the stream is a count of 0 and a version-1 base section with weight 4.
  auto object = ReadFrom(registry, Cat({Str("Thing"), U32(1), U32(0), Str("TestBase"), U32(1), U32(4)}));
  EXPECT_NE(dynamic_cast<TestGroup*>(object.get()), nullptr);
}

// A cut or damaged stream must end in the load error: no crash, no hang, no huge allocation.
TEST(ClassRegistry, EveryTruncationEndsWithTheLoadError) {
  const Bytes stream = SampleStream();
  // Runs from the empty stream to one byte short of the whole; the full length is left out because
  // it reads without error.
  for (std::size_t cut = 0; cut < stream.size(); ++cut) {
    const Bytes part(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_THROW(ReadFrom(Shapes(), part), MediaLoadError) << "cut at " << cut;
  }
}

TEST(ClassRegistry, HugeLengthsEndWithTheLoadError) {
  const Bytes stream = SampleStream();
  // Str("TestGroup") is 4 + 9 * 2 = 22 bytes, so the count sits at 26 after the version. The first
  // blob's size follows at 26 + 4 + 22 + 4 + 8 = 64.
  const std::size_t countAt = Str("TestGroup").size() + 4;
  const std::size_t firstBlobSizeAt = countAt + 4 + Str("TestShape").size() + 4 + 8;
  for (std::size_t at : {countAt, firstBlobSizeAt}) {
    Bytes damaged = stream;
    // With the count at 0xFFFFFFFF, the third child read meets the group's own base section, whose
    // name "TestBase" is not registered, and the load ends there.
    std::memset(damaged.data() + at, 0xFF, 4);
    EXPECT_THROW(ReadFrom(Shapes(), damaged), MediaLoadError) << "length at " << at;
  }
  // The class name's length in its 32-bit form, 0xFFFFFFFF.
  const Bytes hugeName = Cat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Bytes(stream.begin() + 4, stream.end())});
  // The marker and one-byte length, 4 bytes, gave way to the 10 bytes of the longest form; the
  // rest of the stream is unchanged.
  EXPECT_THROW(ReadFrom(Shapes(), hugeName), MediaLoadError);
}

}  // namespace
