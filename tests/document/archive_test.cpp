/*
 * Checks the archive's byte format in both directions by pairing hand-spelled streams with the
 * values they stand for. The tests pass small lambdas that call the interface shared by
 * ArchiveReader and ArchiveWriter, so a value read from a stream can be written again and compared
 * with it byte for byte. Values carry no tags, so reads and writes have to follow the same order.
 * Streams that end too early must raise MediaLoadError, and the two classes answer differently
 * when used in the wrong direction.
 */
#include <gtest/gtest.h>

#include <functional>

#include "archive_bytes.h"
#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/load_error.h"

namespace {

// Reads with `read` from `bytes` and returns how many bytes it consumed.
std::size_t Consumed(const Bytes& bytes, const std::function<void(DS_IOF_Virtual&)>& read) {
  // The reader advances this buffer, so the drop in Remaining() is the number of bytes consumed: a
  // 44-byte record read to its end leaves 0 and gives 44.
  ResourceBuffer buffer(bytes);
  ArchiveReader reader(buffer);
  read(reader);
  return bytes.size() - buffer.Remaining();
}

// Counterpart of Consumed: `write` gets an empty archive, so the result holds only what that call
// stored and can be compared with a whole expected stream.
Bytes Written(const std::function<void(DS_IOF_Virtual&)>& write) {
  ArchiveWriter writer;
  write(writer);
  return writer.Bytes();
}

// Parentheses pick the count-and-character constructor; with braces the two arguments would be
// taken as a list of characters.
std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// One row of the string table: the stream is read into a string, and in rows with `shortestForm`
// set the text is also written back.
struct StringCase {
  const char* name;
  Bytes stream;
  std::u16string text;  // what the reader returns
  bool shortestForm;    // whether the writer writes exactly `stream` for `text`
};

// Widens each char to one unit. This holds for ASCII only: where char is signed, a byte above 0x7F
// would be sign-extended to a wrong unit.
std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The length follows the three marker bytes. One byte holds 0 to 254; 0xFF there means a 16-bit
// length follows, and 0xFFFF in that means a 32-bit one. So 255 units are spelled FF, FF 00, and
// 65535 units FF, FF FF, FF FF 00 00. The rows sit on both sides of each switch, where an
// off-by-one would show.
TEST(ArchiveString, ReadsAndWritesEveryLengthForm) {
  const std::vector<StringCase> cases = {
      {"empty", {0xFF, 0xFE, 0xFF, 0x00}, u"", true},
      {"eleven units", Str("Hello world"), u"Hello world", true},
      {"254 units, last one-byte length", Cat({{0xFF, 0xFE, 0xFF, 0xFE}, Units(Repeat('a', 254))}),
       U16(Repeat('a', 254)), true},
      {"255 units", Cat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}, Units(Repeat('b', 255))}), U16(Repeat('b', 255)),
       true},
      {"65534 units, last 16-bit length", Cat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}, Units(Repeat('c', 65534))}),
       U16(Repeat('c', 65534)), true},
      {"65535 units", Cat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}, Units(Repeat('d', 65535))}),
       U16(Repeat('d', 65535)), true},
      {"65536 units", Cat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}, Units(Repeat('e', 65536))}),
       U16(Repeat('e', 65536)), true},
      {"cut at an embedded U+0000", {0xFF, 0xFE, 0xFF, 0x03, 'A', 0, 0, 0, 'B', 0}, u"A", false},
      {"wrong marker still reads by its length", Cat({{0x00, 0x11, 0x22, 0x02}, Units("AB")}), u"AB", false},
      {"a longer length form than needed", Cat({{0xFF, 0xFE, 0xFF, 0xFF, 0x02, 0x00}, Units("AB")}), u"AB", false},
      {"non-ASCII units", {0xFF, 0xFE, 0xFF, 0x02, 0xE4, 0x00, 0xAC, 0x20}, u"\u00E4\u20AC", true},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh string for each row: a zero length leaves the destination alone, so a shared one
    // could show an earlier row's text.
    ds_string text;
    // The whole stream must be used up even when the text is cut. The U+0000 row yields one
    // character but takes 4 + 3 * 2 = 10 bytes; stopping sooner would start the next value in the
    // wrong place.
    EXPECT_EQ(Consumed(c.stream, [&](DS_IOF_Virtual& ar) { ar.ReadString(text); }), c.stream.size());
    EXPECT_TRUE(text == c.text);
    // The other rows lose something in reading (the tail, the odd marker or the longer length
    // form), so the writer cannot reproduce them.
    if (c.shortestForm) {
      EXPECT_EQ(Written([&](DS_IOF_Virtual& ar) { ar.WriteString(c.text); }), c.stream);
    }
  }
}

// Reading an empty string does not clear the target, so code that reuses a string or record has to
// start from a fresh one.
TEST(ArchiveString, LengthZeroKeepsTheDestination) {
  ds_string text = u"kept";
  Consumed({0xFF, 0xFE, 0xFF, 0x00}, [&](DS_IOF_Virtual& ar) { ar.ReadString(text); });
  EXPECT_TRUE(text == u"kept");
}

TEST(ArchiveRecords, BlobAndRecordLayouts) {
  // A blob of size 0: the size, no bytes, then the name.
  const Bytes emptyBlob = Cat({U32(0), Str("a.mp3")});
  FileBlob blob;
  EXPECT_EQ(Consumed(emptyBlob, [&](DS_IOF_Virtual& ar) { ar.ReadBlob(blob); }), emptyBlob.size());
  EXPECT_TRUE(blob.data.empty());
  EXPECT_TRUE(blob.name == u"a.mp3");
  EXPECT_EQ(Written([&](DS_IOF_Virtual& ar) { ar.WriteBlob(blob); }), emptyBlob);

  // The size counts only the data bytes; the name that follows carries its own length.
  const Bytes fullBlob = Cat({U32(3), {7, 8, 9}, Str("x")});
  FileBlob blob3;
  Consumed(fullBlob, [&](DS_IOF_Virtual& ar) { ar.ReadBlob(blob3); });
  EXPECT_EQ(blob3.data, (Bytes{7, 8, 9}));
  EXPECT_EQ(Written([&](DS_IOF_Virtual& ar) { ar.WriteBlob(blob3); }), fullBlob);

  // A library record: id 62, "common_res.dll", no bytes, empty path: 4 + 32 + 4 + 4 = 44 bytes.
  const Bytes libraryRecord = Cat({{0x3E, 0, 0, 0}, Str("common_res.dll"), U32(0), {0xFF, 0xFE, 0xFF, 0x00}});
  // The library name takes 4 bytes of marker and length plus 14 units of 2 bytes, which gives the
  // 32.
  ASSERT_EQ(libraryRecord.size(), 44u);
  ResourceRecord record;
  EXPECT_EQ(Consumed(libraryRecord, [&](DS_IOF_Virtual& ar) { ar.ReadRecord(record); }), 44u);
  EXPECT_EQ(record.resourceId, 62u);
  EXPECT_TRUE(record.library == u"common_res.dll");
  EXPECT_TRUE(record.path.empty());
  EXPECT_TRUE(record.data.empty());
  EXPECT_EQ(Written([&](DS_IOF_Virtual& ar) { ar.WriteRecord(record); }), libraryRecord);

  // A file record: the stream order (id, library, size, bytes, path) differs from the memory order.
  const Bytes fileRecord = Cat({U32(0), Str(""), U32(2), {0xAA, 0xBB}, Str("pic.jpg")});
  // A new record, not the one above: the empty library string in this stream would leave
  // "common_res.dll" in place.
  ResourceRecord file;
  Consumed(fileRecord, [&](DS_IOF_Virtual& ar) { ar.ReadRecord(file); });
  EXPECT_EQ(file.data, (Bytes{0xAA, 0xBB}));
  EXPECT_TRUE(file.path == u"pic.jpg");
  EXPECT_EQ(Written([&](DS_IOF_Virtual& ar) { ar.WriteRecord(file); }), fileRecord);
}

TEST(ArchiveValues, FixedSizeKindsAreLittleEndianAsTheyStand) {
  // The int64 sets only its lowest and highest bits, so swapped halves or reversed bytes would
  // change the value.
  const Bytes stream = {
      0x05, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF,  // point (5, -2)
      0xFE, 0xFF, 0xFF, 0xFF,                          // int -2
      0x78, 0x56, 0x34, 0x12,                          // DWORD
      0xFF, 0xFF, 0xFF, 0xFF,                          // unsigned
      0x00, 0x00, 0xC0, 0x3F,                          // float 1.5
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80,  // int64
      0x01, 0x00, 0x7A,                                // true, false, 'z'
  };
  tagPOINT point;
  int i = 0;
  std::uint32_t dword = 0;
  unsigned int u = 0;
  float f = 0;
  std::int64_t i64 = 0;
  // Both start as the opposite of what the stream holds, so a read that stores nothing fails the
  // checks.
  bool yes = false, no = true;
  char c = 0;
  auto readAll = [&](DS_IOF_Virtual& ar) {
    ar.ReadPoint(point);
    ar.ReadInt(i);
    ar.ReadDword(dword);
    ar.ReadUInt(u);
    ar.ReadFloat(f);
    ar.ReadInt64(i64);
    ar.ReadBool(yes);
    ar.ReadBool(no);
    ar.ReadChar(c);
  };
  // 8 + 4 + 4 + 4 + 4 + 8 + 1 + 1 + 1 = 35 bytes.
  EXPECT_EQ(Consumed(stream, readAll), stream.size());
  EXPECT_EQ(point, (tagPOINT{5, -2}));
  EXPECT_EQ(i, -2);
  EXPECT_EQ(dword, 0x12345678u);
  EXPECT_EQ(u, 0xFFFFFFFFu);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(i64, static_cast<std::int64_t>(0x8000000000000001ull));
  EXPECT_TRUE(yes);
  EXPECT_FALSE(no);
  EXPECT_EQ(c, 'z');

  const Bytes written = Written([&](DS_IOF_Virtual& ar) {
    ar.WritePoint(point);
    ar.WriteInt(i);
    ar.WriteDword(dword);
    ar.WriteUInt(u);
    ar.WriteFloat(f);
    ar.WriteInt64(i64);
    ar.WriteBool(yes);
    ar.WriteBool(no);
    ar.WriteChar(c);
  });
  EXPECT_EQ(written, stream);
}

// Write calls on a reader must neither throw nor move its position, so the 42 is still there to
// read afterwards.
TEST(ArchiveReader, StoresDoNothing) {
  const Bytes stream = U32(42);
  ResourceBuffer buffer(stream);
  ArchiveReader reader(buffer);
  reader.WriteInt(7);
  reader.WriteString(u"ignored");
  reader.WriteRecord(ResourceRecord{});
  EXPECT_EQ(buffer.Remaining(), 4u);
  int value = 0;
  reader.ReadInt(value);
  EXPECT_EQ(value, 42);
}

// Each row asks for more than its stream holds. The huge lengths matter most: 2^32-1 units are
// 0x1FFFFFFFE bytes, a size that does not fit in 32 bits.
TEST(ArchiveReader, ReadsNeverPassTheEnd) {
  struct Case {
    const char* name;
    Bytes stream;
    std::function<void(DS_IOF_Virtual&)> read;
  };
  // The lambdas below capture these by reference; their contents after a failed read are not
  // checked.
  ds_string s;
  FileBlob blob;
  ResourceRecord record;
  int i = 0;
  std::int64_t i64 = 0;
  tagPOINT p;
  const std::vector<Case> cases = {
      {"int from 3 bytes", {1, 2, 3}, [&](DS_IOF_Virtual& ar) { ar.ReadInt(i); }},
      {"int64 from 7 bytes", Bytes(7, 0), [&](DS_IOF_Virtual& ar) { ar.ReadInt64(i64); }},
      {"point missing y", U32(1), [&](DS_IOF_Virtual& ar) { ar.ReadPoint(p); }},
      {"string marker only", {0xFF, 0xFE, 0xFF}, [&](DS_IOF_Virtual& ar) { ar.ReadString(s); }},
      {"string one unit short", Cat({{0xFF, 0xFE, 0xFF, 0x03}, Units("AB")}),
       [&](DS_IOF_Virtual& ar) { ar.ReadString(s); }},
      {"string of 2^32-1 units", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0},
       [&](DS_IOF_Virtual& ar) { ar.ReadString(s); }},
      {"blob of 0xFFFFFFFF bytes", Cat({U32(0xFFFFFFFF), {1, 2, 3}}), [&](DS_IOF_Virtual& ar) { ar.ReadBlob(blob); }},
      {"record of 0xFFFFFFFF bytes", Cat({U32(1), Str("lib"), U32(0xFFFFFFFF), {1}}),
       [&](DS_IOF_Virtual& ar) { ar.ReadRecord(record); }},
      {"blob without its name", Cat({U32(1), {9}}), [&](DS_IOF_Virtual& ar) { ar.ReadBlob(blob); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResourceBuffer buffer(c.stream);
    ArchiveReader reader(buffer);
    // Only MediaLoadError is caught, so a std::bad_alloc from a huge length would fail the test.
    try {
      c.read(reader);
      ADD_FAILURE() << "read past the end without an error";
    } catch (const MediaLoadError& e) {
      EXPECT_EQ(e.code(), 0x8200000Bu);
    }
  }
}

// Unlike the reader, which ignores writes, the writer throws when asked to read.
TEST(ArchiveWriter, CannotRead) {
  ArchiveWriter writer;
  int value = 0;
  EXPECT_THROW(writer.ReadInt(value), std::logic_error);
}

}  // namespace
