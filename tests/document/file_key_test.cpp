// File keys, library names and brush records: how the store tells its entries apart.
#include <gtest/gtest.h>

#include <set>

#include "document/brush_record.h"
#include "document/file_key.h"

TEST(FileKey, OrdersByNameUnitByUnitThenNumber) {
  // U+00E9 sorts after every ASCII unit and "Z" before "a": plain code-unit order, no locale.
  const std::vector<FileKey> sorted = {
      {u"", 0}, {u"Zeta.png", 9}, {u"a.png", -5}, {u"a.png", 0}, {u"a.png", 7}, {u"ab.png", -100}, {u"\u00E9.png", 0}};
  // Neighbours pin the rules one at a time: -5 before 0 under "a.png" needs a signed compare, and
  // {"a.png", 7} before {"ab.png", -100} shows that the number counts only when the names are
  // equal.
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    EXPECT_LT(sorted[i - 1], sorted[i]) << i;
  }
  // Same number, different name: two keys (a library's picture 62 and another file numbered 62).
  EXPECT_NE((FileKey{u"common_res.dll", 62}), (FileKey{u"other.dll", 62}));
}

TEST(FileKey, ALibraryIsNamedByItsExtensionInAnyCase) {
  struct Case {
    std::u16string name;
    std::u16string extension;
    bool library;
  };
  // The extension runs from the last dot, so "archive.dll.png" gives ".png" and is no library,
  // while a bare ".dll" counts as one.
  const std::vector<Case> cases = {
      {u"common_res.dll", u".dll", true},
      {u"COMMON_RES.DLL", u".dll", true},
      {u"Common_Res.Dll", u".dll", true},
      {u"c:\\pictures\\sky.jpg", u".jpg", false},
      {u"archive.dll.png", u".png", false},
      {u"noextension", u"", false},
      {u"", u"", false},
      {u"trailing.", u".", false},
      {u".dll", u".dll", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LowerExtension(c.name), c.extension);
    EXPECT_EQ(NamesLibrary(c.name), c.library);
  }
}

TEST(FileKey, ALibraryResourceIdIsTheNumbersLowSixteenBits) {
  EXPECT_EQ(LibraryResourceId(7), 7);
  // Numbers that differ only above bit 15 reach the same resource: 0x10007 keeps 0x0007, and -1,
  // with all its bits set, keeps 0xFFFF.
  EXPECT_EQ(LibraryResourceId(0x10007), 7);
  EXPECT_EQ(LibraryResourceId(-1), 0xFFFF);
}

TEST(FileKey, LinksFromRecordsTakeTheLibraryIdOrACountedNumber) {
  ResourceRecord library;
  library.library = u"common_res.dll";
  library.resourceId = 89;
  // A path is filled in as well to show that the library field wins: the key takes the library's
  // name and id, and the path drops out.
  library.path = u"ignored.png";
  EXPECT_EQ(LinkKeyFromRecord(library), (FileKey{u"common_res.dll", 89}));

  ResourceRecord file;
  file.path = u"leaf.png";
  const FileKey first = LinkKeyFromRecord(file);
  const FileKey second = LinkKeyFromRecord(file);
  EXPECT_EQ(first.name, u"leaf.png");
  EXPECT_EQ(second.name, u"leaf.png");
  // Only the step between the two numbers is checked, so links made earlier in the same process do
  // not matter.
  EXPECT_EQ(second.number, first.number + 1) << "numbers follow in the order the links are made";
}

TEST(BrushRecord, GuidTextReadsInWindowsMemoryOrderAndWritesBack) {
  const std::optional<Guid> guid = GuidFromText(u"{229FB83E-BC05-4DCF-A817-79CFE45F30A9}");
  ASSERT_TRUE(guid);
  // The first three groups are stored low byte first (229FB83E becomes 3E B8 9F 22), while the
  // last two keep the order of the text.
  const std::array<std::uint8_t, 16> memory = {0x3E, 0xB8, 0x9F, 0x22, 0x05, 0xBC, 0xCF, 0x4D,
                                               0xA8, 0x17, 0x79, 0xCF, 0xE4, 0x5F, 0x30, 0xA9};
  EXPECT_EQ(guid->bytes, memory);
  EXPECT_EQ(GuidText(*guid), u"{229FB83E-BC05-4DCF-A817-79CFE45F30A9}");
  // Lower-case digits read the same GUID; it is written back upper-case.
  EXPECT_EQ(GuidFromText(u"{229fb83e-bc05-4dcf-a817-79cfe45f30a9}"), guid);
}

TEST(BrushRecord, TextThatIsNotABracedGuidIsRefused) {
  // In turn: empty, no braces, one digit short, no closing brace, an X where a dash belongs, a G
  // among the hex digits, and one digit too many.
  for (const std::u16string text : {u"", u"229FB83E-BC05-4DCF-A817-79CFE45F30A9", u"{229FB83E-BC05-4DCF-A817-79CFE45F30A}",
                                    u"{229FB83E-BC05-4DCF-A817-79CFE45F30A9", u"{229FB83EXBC05-4DCF-A817-79CFE45F30A9}",
                                    u"{229FB83G-BC05-4DCF-A817-79CFE45F30A9}", u"{229FB83E-BC05-4DCF-A817-79CFE45F30A99}"}) {
    EXPECT_FALSE(GuidFromText(text)) << std::string(text.begin(), text.end());
  }
}

TEST(BrushRecord, RecordsCompareByGuidBytesAloneInMemoryOrder) {
  const Guid low = *GuidFromText(u"{FF000000-0000-0000-0000-000000000000}");   // memory: 00 00 00 FF ...
  const Guid high = *GuidFromText(u"{00000001-0000-0000-0000-000000000000}");  // memory: 01 00 00 00 ...
  std::set<BrushRecord, BrushRecordLess> records;
  records.insert({high, u"first", true});
  records.insert({low, u"", false});
  // std::set leaves an equivalent element as it is, so this text and flag are dropped and "first"
  // stays.
  records.insert({high, u"other text and flag", false});  // same GUID: the same record
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records.begin()->id, low) << "the first memory byte decides, not the text's first digits";
  EXPECT_EQ(std::next(records.begin())->text, u"first");
}
