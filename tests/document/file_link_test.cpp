// File links as parameters: their stored form, silent reading, notification on change with the image
// link's undo mirror first, and what they resolve to with no resource manager current.
#include <gtest/gtest.h>

#include "archive_bytes.h"
#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/current.h"
#include "document/file_link.h"
#include "document/load_error.h"
#include "params/bound_control.h"

namespace {

struct Counter {
  int calls = 0;
  void Changed() { ++calls; }
};

// The name comes first, then the number in eight bytes, low byte first, so 62 is followed by seven
// zeros.
const Bytes kStored = Cat({Str("common_res.dll"), {62, 0, 0, 0, 0, 0, 0, 0}});

}  // namespace

TEST(FileLink, ReadsAndWritesNameAndNumberWithoutHeaderOrNotification) {
  DS_ImageFileLink link;
  Counter counter;
  const auto bound = BindMethod(static_cast<MediaParam&>(link), counter, &Counter::Changed);
  ResourceBuffer buffer(kStored);
  ArchiveReader reader(buffer);
  link.Read(reader);
  EXPECT_EQ(buffer.Remaining(), 0u);
  EXPECT_EQ(link.Key(), (FileKey{u"common_res.dll", 62}));
  EXPECT_EQ(counter.calls, 0) << "reading assigns silently";
  EXPECT_EQ(link.Undo().Current(), (FileKey{u"", 0})) << "so the mirror keeps the value it was made with";

  ArchiveWriter writer;
  link.Write(writer);
  EXPECT_EQ(writer.Bytes(), kStored);

  // An empty stored name reads as empty even into a link that had one.
  const Bytes empty = Cat({{0xFF, 0xFE, 0xFF, 0x00}, {1, 0, 0, 0, 0, 0, 0, 0}});
  // The link still holds "common_res.dll" from the first read, so Empty() below proves that a
  // zero-length name replaces the old one instead of being skipped.
  ResourceBuffer again(empty);
  ArchiveReader reader2(again);
  link.Read(reader2);
  EXPECT_TRUE(link.Empty());
  EXPECT_EQ(link.Number(), 1);

  // The cut falls in the last byte of the number, after the whole name, and the reader throws
  // instead of making up the missing byte.
  const Bytes cut(kStored.begin(), kStored.end() - 1);
  ResourceBuffer short_buffer(cut);
  ArchiveReader reader3(short_buffer);
  EXPECT_THROW(link.Read(reader3), MediaLoadError);
}

TEST(FileLink, SettingANewValueNotifiesTheUndoMirrorFirstAndAnEqualValueNothing) {
  DS_ImageFileLink link(u"a.png", 1);
  EXPECT_EQ(link.Undo().Current(), (FileKey{u"a.png", 1}));
  FileKey seen;
  // OnChanged copies what the mirror holds at the moment of the call. If the mirror were updated
  // after this control, seen would end up with the old {"a.png", 1}.
  struct Watcher final : MediaControlT<DS_ImageFileLink> {
    Watcher(DS_ImageFileLink& l, FileKey& s) : MediaControlT(l), seen(&s) {}
    void OnChanged(MediaControl*) override { *seen = static_cast<const DS_ImageFileLink*>(param_)->Undo().Current(); }
    FileKey* seen;
  } watcher(link, seen);

  link.Set(u"b.png", 2);
  EXPECT_EQ(seen, (FileKey{u"b.png", 2})) << "the mirror had the new value before later controls ran";
  // Cleared so that a stray call shows: it would copy {"b.png", 2} back in from the mirror.
  seen = {};
  link.Set(u"b.png", 2);
  EXPECT_EQ(seen, FileKey{}) << "an equal value notifies nobody";
  DS_HLSLEffectFile other(u"common_res.dll", 76);
  // Assign takes the key from a link of another type, and the undo mirror follows just as it does
  // after Set.
  link.Assign(other);
  EXPECT_EQ(link.Undo().Current(), (FileKey{u"common_res.dll", 76}));
}

TEST(FileLink, WithoutAResourceManagerEveryLinkResolvesToNothing) {
  // The current manager is shared state that an earlier test may have left set, so it is cleared
  // here first.
  SetCurrentResourceManager(nullptr);
  EXPECT_TRUE(DS_ImageFileLink(u"common_res.dll", 5).GetImage().frames.empty());
  EXPECT_TRUE(DS_ImageFileLink(u"common_res.dll", 5).GetLibraryImage().frames.empty());
  EXPECT_EQ(DS_HLSLEffectFile(u"common_res.dll", 76).GetEffect(), nullptr);
  EXPECT_TRUE(DS_MeshFile(u"common_res.dll", 68).GetMesh(32).empty());
}
