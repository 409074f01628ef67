// The resource store's stored form: bytes written out by hand guard the store routine, every version
// reads exactly its tables, repeated keys keep the first entry, and a cut store ends the load with
// MediaLoadError. The store itself is read here without a device: nothing is made, the tables still fill.
#include <gtest/gtest.h>

#include <cstring>

#include "archive_bytes.h"
#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/ds_doc_res_manager.h"
#include "document/load_error.h"
#include "document/stored_resources.h"

namespace {

const Bytes kEmpty = {0xFF, 0xFE, 0xFF, 0x00};  // the empty string

// One entry per table, laid out field by field.
const Bytes kImageFiles = Cat({U32(1),                                   // entries
                               Str("a.png"), I64(5), U32(1),             // key, record count
                               U32(0), kEmpty, U32(3), {1, 2, 3}, Str("a.png")});  // id, library, bytes, path
// A delay entry has the same name-and-number key as a picture, then a count and that many bare
// floats. 0.5 and 0.25 have exact binary forms, so the tests can compare them with plain equality.
const Bytes kFrameDelays = Cat({U32(1), Str("b.gif"), I64(-1), U32(2), F32(0.5f), F32(0.25f)});
// Same field order as a picture entry. The number 63 is stored twice, as the 64-bit half of the
// key and again as the record's 32-bit id, and here the path is the field left empty.
const Bytes kOtherFiles = Cat({U32(1), Str("common_res.dll"), I64(63), U32(1),  //
                               U32(63), Str("common_res.dll"), U32(2), {0xAA, 0xBB}, kEmpty});
// The key is made of three fields: GUID text, a further text and a one-byte flag. The blob after
// it has no record count, since a key holds a single mask.
const Bytes kBrushMasks = Cat({U32(1), Str("{229FB83E-BC05-4DCF-A817-79CFE45F30A9}"), kEmpty, {0x01},  //
                               U32(4), {0xDE, 0xAD, 0xBE, 0xEF}, kEmpty});               // mask blob

// Dereferenced without a check, so the text has to parse. It must name the same GUID as
// kBrushMasks, or the fixture tables and the fixture bytes no longer agree.
const Guid kBrushId = *GuidFromText(u"{229FB83E-BC05-4DCF-A817-79CFE45F30A9}");

// The tables the bytes above hold.
StoredResources FixtureTables() {
  // Keep this in step with the byte constants above: the store test writes these tables and
  // expects exactly those bytes. Fields not set here rely on their defaults, such as the picture's
  // id, which the bytes give as 0.
  StoredResources tables;
  ResourceRecord picture;
  picture.path = u"a.png";
  picture.data = {1, 2, 3};
  tables.imageFiles[{u"a.png", 5}] = {picture};
  tables.frameDelays[{u"b.gif", -1}] = {0.5f, 0.25f};
  ResourceRecord effect;
  effect.resourceId = 63;
  effect.library = u"common_res.dll";
  effect.data = {0xAA, 0xBB};
  tables.otherFiles[{u"common_res.dll", 63}] = {effect};
  // The blob's text comes first in this initializer but last in the stored bytes, after the length
  // and the data.
  tables.brushMasks[{kBrushId, u"", true}] = FileBlob{u"", {0xDE, 0xAD, 0xBE, 0xEF}};
  return tables;
}

// Walks both tables in step, so it relies on equal tables iterating in the same order. The size
// check up front keeps j from running past the end of b, and the one on the record lists does the
// same for index k.
bool SameRecords(const RecordTable& a, const RecordTable& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (i->first != j->first || i->second.size() != j->second.size()) return false;
    for (std::size_t k = 0; k < i->second.size(); ++k) {
      const ResourceRecord &r = i->second[k], &s = j->second[k];
      if (r.path != s.path || r.data != s.data || r.resourceId != s.resourceId || r.library != s.library) return false;
    }
  }
  return true;
}

}  // namespace

TEST(StoredResources, TheStoreRoutineWritesTheFieldsInTheirStoredOrder) {
  const DS_DocResManager empty(nullptr);
  ArchiveWriter writer;
  empty.Write(writer);
  // An empty store still writes its class name, its version and a zero count for each of the four
  // tables, because a version 3 reader expects all four counts.
  EXPECT_EQ(writer.Bytes(), Cat({Str("DS_DocResManager"), U32(3), U32(0), U32(0), U32(0), U32(0)}));

  DS_DocResManager store(nullptr);
  const StoredResources tables = FixtureTables();
  store.ImageFiles() = tables.imageFiles;
  store.FrameDelays() = tables.frameDelays;
  store.OtherFiles() = tables.otherFiles;
  store.BrushMasks() = tables.brushMasks;
  ArchiveWriter full;
  store.Write(full);
  EXPECT_EQ(full.Bytes(), Cat({Str("DS_DocResManager"), U32(3), kImageFiles, kFrameDelays, kOtherFiles, kBrushMasks}));
}

TEST(StoredResources, EachVersionReadsExactlyItsTables) {
  struct Case {
    std::uint32_t version;
    std::size_t consumed;
    bool otherFiles, brushMasks;
  };
  const Bytes all = Cat({kImageFiles, kFrameDelays, kOtherFiles, kBrushMasks});
  // Versions 1 and 2 stop at a table boundary: 1 after the frame delays, 2 after the other files.
  // These sums are the byte offsets of those boundaries.
  const std::size_t v1 = kImageFiles.size() + kFrameDelays.size(), v2 = v1 + kOtherFiles.size();
  // Versions other than 1 and 2 (0 and later ones included) read every table, as the reader always did.
  for (const Case& c : {Case{1, v1, false, false}, Case{2, v2, true, false}, Case{3, all.size(), true, true},
                        Case{0, all.size(), true, true}, Case{7, all.size(), true, true}}) {
    SCOPED_TRACE(c.version);
    ResourceBuffer buffer(all);
    ArchiveReader reader(buffer);
    const StoredResources tables = ReadStoredResources(reader, c.version);
    // Checks that an older version leaves the bytes of later tables unread in the buffer, where
    // whatever follows the store would begin.
    EXPECT_EQ(all.size() - buffer.Remaining(), c.consumed);
    EXPECT_TRUE(SameRecords(tables.imageFiles, FixtureTables().imageFiles));
    EXPECT_EQ(tables.frameDelays, FixtureTables().frameDelays);
    EXPECT_EQ(tables.otherFiles.size(), c.otherFiles ? 1u : 0u);
    // An ASSERT, unlike the line before it, because the code below dereferences begin(), which is
    // not allowed on an empty table.
    ASSERT_EQ(tables.brushMasks.size(), c.brushMasks ? 1u : 0u);
    if (c.brushMasks) {
      EXPECT_EQ(tables.brushMasks.begin()->first.id, kBrushId);
      EXPECT_TRUE(tables.brushMasks.begin()->first.flag);
      EXPECT_EQ(tables.brushMasks.begin()->second.data, (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
    }
    // What the writer makes of it for that version is the same bytes.
    ArchiveWriter writer;
    WriteStoredResources(writer, tables, c.version);
    EXPECT_EQ(writer.Bytes(), Bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.consumed)));
  }
}

TEST(StoredResources, ARepeatedKeyKeepsItsFirstEntry) {
  const Bytes images = Cat({U32(2),                                                       //
                            Str("p.jpg"), I64(1), U32(1), U32(0), kEmpty, U32(1), {0x11}, Str("p.jpg"),  //
                            Str("p.jpg"), I64(1), U32(1), U32(0), kEmpty, U32(1), {0x22}, Str("p.jpg")});
  const Bytes delays = Cat({U32(2), Str("p.jpg"), I64(1), U32(1), F32(1.0f), Str("p.jpg"), I64(1), U32(1), F32(2.0f)});
  // Two masks with one GUID in different cases of its digits; text and flag differ too.
  const Bytes masks = Cat({U32(2),                                                                      //
                           Str("{229FB83E-BC05-4DCF-A817-79CFE45F30A9}"), Str("one"), {0x00}, U32(1), {1}, kEmpty,  //
                           Str("{229fb83e-bc05-4dcf-a817-79cfe45f30a9}"), Str("two"), {0x01}, U32(1), {2}, kEmpty});
  // The zero is the count of the other files table. Version 3 reads it between delays and masks,
  // so without it the mask count would be taken for that table's. The dropped duplicates must also
  // be read to their end, or the next table would start at the wrong byte.
  const Bytes stream = Cat({images, delays, U32(0), masks});
  ResourceBuffer buffer(stream);
  ArchiveReader reader(buffer);
  const StoredResources tables = ReadStoredResources(reader, 3);
  ASSERT_EQ(tables.imageFiles.size(), 1u);
  EXPECT_EQ(tables.imageFiles.begin()->second.at(0).data, Bytes{0x11});
  EXPECT_EQ(tables.frameDelays.begin()->second, std::vector<float>{1.0f});
  // One entry is left although the texts and flags differ, so the GUID value alone decides whether
  // two mask keys are equal. The surviving key keeps the text and flag of the first entry.
  ASSERT_EQ(tables.brushMasks.size(), 1u);
  EXPECT_EQ(tables.brushMasks.begin()->first.text, u"one");
  EXPECT_FALSE(tables.brushMasks.begin()->first.flag);
  EXPECT_EQ(tables.brushMasks.begin()->second.data, Bytes{1});
}

TEST(StoredResources, ABrushIdThatIsNotAGuidReadsAsTheNullGuid) {
  // Three zero counts skip to the mask table, whose single entry has a blob of length 0.
  // Unreadable GUID text does not end the load; the entry stays.
  const Bytes stream = Cat({U32(0), U32(0), U32(0), U32(1), Str("not a guid"), kEmpty, {0x01}, U32(0), kEmpty});
  ResourceBuffer buffer(stream);
  ArchiveReader reader(buffer);
  const StoredResources tables = ReadStoredResources(reader, 3);
  ASSERT_EQ(tables.brushMasks.size(), 1u);
  EXPECT_EQ(tables.brushMasks.begin()->first.id, Guid{});
}

TEST(StoredResources, AStoreCutAnywhereOrCountingMoreThanItHoldsFailsTheLoad) {
  const Bytes all = Cat({kImageFiles, kFrameDelays, kOtherFiles, kBrushMasks});
  // The full length is left out because it loads. Cuts that fall exactly between two tables fail
  // too, since version 3 still needs the next table's count.
  for (std::size_t length = 0; length < all.size(); ++length) {
    const Bytes cut(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
    ResourceBuffer buffer(cut);
    ArchiveReader reader(buffer);
    DS_DocResManager store(nullptr);
    EXPECT_THROW(store.Read(reader, 3), MediaLoadError) << "cut at " << length;
  }
  // Counts near 2^32 with nothing behind them: the reader runs into the end instead of allocating.
  for (const Bytes& stream : {Cat({U32(0xFFFFFFFF)}),
                              Cat({U32(1), Str("a"), I64(0), U32(0xFFFFFFFF), U32(0), kEmpty, U32(0), kEmpty}),
                              Cat({U32(0), U32(1), Str("a"), I64(0), U32(0xFFFFFFFF), F32(1.0f)})}) {
    // The huge count sits in a different place in each stream: picture entries, records under one
    // key, delays under one key. In the last two, one complete item follows, so the reader fails
    // on the second.
    ResourceBuffer buffer(stream);
    ArchiveReader reader(buffer);
    DS_DocResManager store(nullptr);
    EXPECT_THROW(store.Read(reader, 3), MediaLoadError);
  }
}

TEST(DocResManagerTables, ReadingMovesPicturesToFileRecordsAndKeepsOtherFiles) {
  // One key in both ImageFiles and OtherFiles: the picture's records win in FileRecords.
  StoredResources tables = FixtureTables();
  ResourceRecord shadow;
  shadow.path = u"a.png";
  shadow.data = {9, 9};
  tables.otherFiles[{u"a.png", 5}] = {shadow};
  ResourceRecord second;
  second.path = u"b.gif";
  second.data = {4};
  // Two records under the key that already has two delays in the fixture, so frames and delays can
  // be matched up below.
  tables.imageFiles[{u"b.gif", -1}] = {second, second};
  ArchiveWriter writer;
  WriteStoredResources(writer, tables, 3);

  ResourceBuffer buffer(writer.Bytes());
  ArchiveReader reader(buffer);
  DS_DocResManager store(nullptr);
  store.Read(reader, 3);

  // The picture table is empty after the read, as its records now live in FileRecords. OtherFiles
  // keeps both of its entries, the shadowed one included.
  EXPECT_TRUE(store.ImageFiles().empty());
  EXPECT_TRUE(store.BrushMasks().empty());
  EXPECT_EQ(store.OtherFiles().size(), 2u);
  // Had the other file won, this would be {9, 9}.
  EXPECT_EQ(store.FileRecords().at({u"a.png", 5}).at(0).data, (Bytes{1, 2, 3}));
  EXPECT_EQ(store.FileRecords().at({u"common_res.dll", 63}).at(0).data, (Bytes{0xAA, 0xBB}));
  // Every stored picture has its frame set, a frame per record, even where no texture could be made.
  EXPECT_EQ(store.Images().at({u"a.png", 5}).frames.size(), 1u);
  const FrameSet& animated = store.Images().at({u"b.gif", -1});
  EXPECT_EQ(animated.frames.size(), 2u);
  EXPECT_EQ(animated.delays, (std::vector<float>{0.5f, 0.25f}));
  EXPECT_TRUE(store.Images().at({u"a.png", 5}).delays.empty());
  // The mask's key is present even without a device, so this counts keys and says nothing about a
  // usable texture.
  EXPECT_EQ(store.MaskTextures().count({kBrushId, u"", true}), 1u);
}

TEST(DocResManagerTables, AVersionOneStoreLeavesTheLaterTablesEmpty) {
  ArchiveWriter writer;
  WriteStoredResources(writer, FixtureTables(), 1);
  ResourceBuffer buffer(writer.Bytes());
  ArchiveReader reader(buffer);
  DS_DocResManager store(nullptr);
  store.Read(reader, 1);
  EXPECT_EQ(buffer.Remaining(), 0u);
  EXPECT_TRUE(store.OtherFiles().empty());
  EXPECT_TRUE(store.MaskTextures().empty());
  // The one record is a.png. The delays stored for b.gif have no picture records beside them and
  // add no file record of their own.
  EXPECT_EQ(store.FileRecords().size(), 1u);
}
