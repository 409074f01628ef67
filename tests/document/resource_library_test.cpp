// Resource libraries: the file format round trip, damaged files refused whole, names that could leave
// the data folders refused, the search order of the data folders, and frame archives.
#include <gtest/gtest.h>

#include "archive_bytes.h"
#include "data_dir_fixture.h"
#include "document/data_folders.h"
#include "document/library_file.h"
#include "document/library_frames.h"
#include "document/load_error.h"
#include "tests/platform/modules/windows_program_fixture.h"

namespace {

// The sizes 4, 1, 0 and 2 add up to the 7 resource bytes expected at the end of the written file.
const std::vector<LibraryEntry> kEntries = {
    {"DDS", 7, {1, 2, 3, 4}},
    {"RCDATA", 7, {9}},  // the same id under another type is another resource
    {"DDS", 65535, {}},  // an empty resource
    {"DDS", 62, {5, 6}},
};

// Overwrites four bytes in place, low byte first, and leaves the length alone. The caller must
// keep at + 4 within the buffer, as nothing here checks it.
void PutU32At(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

TEST(ResourceLibraryFile, WrittenLibrariesReadBackByTypeAndId) {
  const Bytes file = WriteResourceLibrary(kEntries);
  // Header, then four directory rows of 20 bytes, then the 7 bytes of the resources.
  ASSERT_EQ(file.size(), 16u + 4 * 20 + 7);
  // The 16 header bytes are eight of magic, then the format version 1 and the entry count 4.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 16), Cat({{'T', 'L', 'R', 'E', 'S', 'L', 'I', 'B'}, U32(1), U32(4)}));
  // A directory row is the type padded with NULs to eight bytes, then id, offset and size. Offsets
  // count from the start of the file: 16 + 4 * 20 = 96 is the first byte after the directory.
  EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 36),
            Cat({{'D', 'D', 'S', 0, 0, 0, 0, 0}, U32(7), U32(96), U32(4)}));

  const std::optional<ResourceLibrary> library = ResourceLibrary::FromBytes(file);
  ASSERT_TRUE(library);
  EXPECT_EQ(library->Size(), 4u);
  const auto bytes = [&](std::string_view type, std::uint16_t id) {
    const auto found = library->Find(type, id);
    return Bytes(found.begin(), found.end());
  };
  EXPECT_EQ(bytes("DDS", 7), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(bytes("RCDATA", 7), Bytes{9});
  EXPECT_EQ(bytes("DDS", 62), (Bytes{5, 6}));
  // A stored resource without bytes and a missing one both come back empty, so the result of Find
  // does not tell id 65535 from id 8.
  EXPECT_TRUE(bytes("DDS", 65535).empty());
  EXPECT_TRUE(bytes("DDS", 8).empty());
  EXPECT_TRUE(bytes("RCDATA", 62).empty());
}

TEST(ResourceLibraryFile, TheWriterRefusesWhatTheFormatCannotHold) {
  // In turn: id 0, an empty type, eleven letters for a field of eight bytes, a space inside the
  // type, and the same type and id given twice.
  for (const std::vector<LibraryEntry>& entries :
       {std::vector<LibraryEntry>{{"DDS", 0, {}}}, std::vector<LibraryEntry>{{"", 1, {}}},
        std::vector<LibraryEntry>{{"TOOLONGTYPE", 1, {}}}, std::vector<LibraryEntry>{{"D S", 1, {}}},
        std::vector<LibraryEntry>{{"DDS", 3, {1}}, {"DDS", 3, {2}}}}) {
    EXPECT_THROW(WriteResourceLibrary(entries), std::invalid_argument);
  }
}

TEST(ResourceLibraryFile, DamagedFilesAreRefusedWhole) {
  const Bytes good = WriteResourceLibrary(kEntries);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"header cut", Bytes(good.begin(), good.begin() + 15)});
  // 60 bytes hold the header, two whole rows and 4 bytes of the third, while the count still says
  // four rows.
  cases.push_back({"directory cut", Bytes(good.begin(), good.begin() + 60)});
  cases.push_back({"last resource cut", Bytes(good.begin(), good.end() - 1)});
  Bytes magic = good;
  magic[0] = 'X';
  cases.push_back({"wrong magic", magic});
  Bytes version = good;
  PutU32At(version, 8, 2);
  cases.push_back({"unknown format version", version});
  Bytes count = good;
  // The count sits at byte 12, after the magic and the version. This many rows of 20 bytes would
  // need about 80 GiB, so the count has to be held against the file's size before any row is read.
  PutU32At(count, 12, 0xFFFFFFFF);
  cases.push_back({"count beyond the file", count});
  Bytes offset = good;
  // Within a row the id is at byte 8, the offset at 12 and the size at 16; the added 16 skips the
  // header to reach the first row.
  PutU32At(offset, 16 + 12, 0xFFFFFFF0);
  cases.push_back({"offset beyond the file", offset});
  Bytes wrap = good;
  // In 32-bit arithmetic 96 + 0xFFFFFFFF wraps to 95, which lies within the 103 bytes of the file.
  // A check that adds offset and size in 32 bits would let this row through.
  PutU32At(wrap, 16 + 12, 96), PutU32At(wrap, 16 + 16, 0xFFFFFFFF);
  cases.push_back({"size that wraps around", wrap});
  Bytes into_directory = good;
  // Bytes 20 to 23 are inside the file but belong to the first row, so a bounds check against the
  // file's size alone does not catch this.
  PutU32At(into_directory, 16 + 12, 20);
  cases.push_back({"resource inside the directory", into_directory});
  Bytes zero_id = good;
  PutU32At(zero_id, 16 + 8, 0);
  cases.push_back({"id 0", zero_id});
  Bytes type = good;
  type[16 + 4] = 'X';  // a byte after the NUL that ends "DDS"
  cases.push_back({"type with bytes after its end", type});
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ResourceLibrary::FromBytes(c.bytes, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(DataFolders, NamesThatCouldLeaveAFolderAreRefused) {
  struct Case {
    std::u16string name;
    bool bare;
  };
  // Both kinds of slash are refused on any platform, and so are a drive colon without a slash and
  // two dots inside a name such as "a..dll". The last name needs its explicit length of 19: built
  // from the bare literal it would stop at the NUL and become the acceptable "common_res.dll".
  for (const Case& c : std::vector<Case>{{u"common_res.dll", true},
                                         {u"COMMON_RES.DLL", true},
                                         {u"picture 1.png", true},
                                         {u"", false},
                                         {u".", false},
                                         {u"..", false},
                                         {u"../common_res.dll", false},
                                         {u"a..dll", false},
                                         {u"lib/common_res.dll", false},
                                         {u"/usr/lib/common_res.dll", false},
                                         {u"..\\common_res.dll", false},
                                         {u"C:\\Windows\\common_res.dll", false},
                                         {u"C:common_res.dll", false},
                                         {std::u16string(u"common_res.dll\0.png", 19), false}}) {
    EXPECT_EQ(IsBareFileName(c.name), c.bare) << std::string(c.name.begin(), c.name.end());
  }
}

class DataFolderSearch : public DataDirTest {};

TEST_F(DataFolderSearch, TheEnvironmentFolderComesFirstThenTheExecutablesFolders) {
  const std::vector<std::filesystem::path> folders = DataFolders();
  // Only the first three places are fixed, and more folders may follow. The assertion also guards
  // the indexing below.
  ASSERT_GE(folders.size(), 3u);
  EXPECT_EQ(folders[0], dir_);
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  // Paths compare element by element without resolving "..", so the expected value has to be
  // spelled exactly as DataFolders builds it.
  EXPECT_EQ(folders[1], exe / ".." / "share" / "tessaloom");
  EXPECT_EQ(folders[2], exe);

  ::unsetenv(kDataDirVariable);
  // With the variable unset its folder drops out of the list, and the share folder moves up to the
  // front.
  EXPECT_EQ(DataFolders().front(), exe / ".." / "share" / "tessaloom");
}

TEST_F(DataFolderSearch, LibrariesAreFoundByBareNameInAnyCaseAndNeverByPath) {
  PutLibrary("common_res.dll", {{"DDS", 5, {42}}});
  std::filesystem::create_directories(dir_ / "sub");
  // This library is sound, so the refusals of "sub/inner.dll" below come from the slash in the
  // name and not from the contents.
  PutLibrary("sub/inner.dll", {{"DDS", 5, {43}}});
  PutFile("broken.dll", {'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 'b'});

  const std::optional<LoadedLibrary> lower = LoadResourceLibrary(u"common_res.dll");
  ASSERT_TRUE(lower);
  EXPECT_EQ(Bytes(lower->library->Find("DDS", 5).begin(), lower->library->Find("DDS", 5).end()), Bytes{42});
  const std::optional<LoadedLibrary> upper = LoadResourceLibrary(u"COMMON_RES.DLL");
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->path, lower->path) << "one file, however the document spells it";

  EXPECT_FALSE(LoadResourceLibrary(u"sub/inner.dll"));
  // The absolute path leads to the very file that was just loaded by its bare name, yet it is
  // refused.
  EXPECT_FALSE(LoadResourceLibrary((u"" + dir_.u16string() + u"/common_res.dll")));
  EXPECT_FALSE(LoadResourceLibrary(u"sub\\..\\common_res.dll"));
  EXPECT_FALSE(LoadResourceLibrary(u"missing.dll"));
  EXPECT_FALSE(LoadResourceLibrary(u"broken.dll"));
  EXPECT_FALSE(ReadDataFile(u"sub/inner.dll"));
  // ReadDataFile hands out the raw bytes without judging them, so the file that is no library
  // still yields its nine bytes.
  EXPECT_EQ(ReadDataFile(u"broken.dll")->size(), 9u);
}

// A Windows module stands in front of our library of its name: its "DDS" resources count, its compiled
// effects (RT_RCDATA, Direct3D's bytes) never do, and what it lacks comes from ours.
TEST_F(DataFolderSearch, AWindowsModuleGivesItsPicturesAndOurLibraryItsEffects) {
  using windows_fixture::Bits;
  if (!windows_fixture::HaveTools(Bits::Pe32Plus)) GTEST_SKIP() << "no mingw-w64 binutils (setup/packages.txt)";
  // Built in a subfolder, where a search by bare name does not reach it, so the module is found
  // only once it is copied into dir_ below.
  const auto module = windows_fixture::Build(dir_ / "build", "common_res.dll", Bits::Pe32Plus,
                                             {{"DDS", "5", {50}}, {"DDS", "68", {68}}, {"RCDATA", "63", {0xD3, 0xD9}}});
  ASSERT_TRUE(module);
  const Bytes moduleBytes = windows_fixture::ReadBytes(*module);
  // Id 5 is in both files, id 6 only in ours, and RCDATA 63 in both with different bytes, so each
  // lookup below shows which side answered.
  const std::vector<LibraryEntry> ourEntries = {{"DDS", 5, {1}}, {"DDS", 6, {6}}, {"RCDATA", 63, {'o', 'u', 'r'}}};
  const auto ours = std::make_shared<const ResourceLibrary>(*ResourceLibrary::FromBytes(WriteResourceLibrary(ourEntries)));
  const auto bytes = [](const ResourceLibrary& library, std::string_view type, std::uint16_t id) {
    const auto found = library.Find(type, id);
    return Bytes(found.begin(), found.end());
  };

  const std::optional<ResourceLibrary> front = ResourceLibrary::FromWindowsModule(moduleBytes, ours);
  ASSERT_TRUE(front);
  EXPECT_TRUE(front->IsWindowsModule());
  EXPECT_EQ(bytes(*front, "DDS", 5), Bytes{50});
  EXPECT_EQ(bytes(*front, "DDS", 68), Bytes{68});
  EXPECT_EQ(bytes(*front, "DDS", 6), Bytes{6}) << "what the module lacks";
  EXPECT_EQ(bytes(*front, "RCDATA", 63), (Bytes{'o', 'u', 'r'})) << "effects are ours";
  // Without a library behind it the module still does not give out its own RCDATA bytes; the
  // lookup comes back empty.
  const std::optional<ResourceLibrary> alone = ResourceLibrary::FromWindowsModule(moduleBytes, nullptr);
  EXPECT_TRUE(bytes(*alone, "RCDATA", 63).empty());

  // Found in the data folder by the name a document gives; a damaged one is no library.
  std::filesystem::copy_file(*module, dir_ / "common_res.dll");
  const std::optional<LoadedLibrary> loaded = LoadResourceLibrary(u"COMMON_RES.DLL");
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->library->IsWindowsModule());
  EXPECT_EQ(bytes(*loaded->library, "DDS", 5), Bytes{50});
  PutFile("cut.dll", Bytes(moduleBytes.begin(), moduleBytes.begin() + 200));
  std::string error;
  // A sound library is passed along and the result is still empty: it fills in what a module lacks
  // but does not stand in for a damaged one. The 200 bytes keep the start of the module, so the
  // error speaks of a damaged Windows program.
  EXPECT_FALSE(ResourceLibrary::FromWindowsModule(Bytes(moduleBytes.begin(), moduleBytes.begin() + 200), ours, &error));
  EXPECT_NE(error.find("damaged Windows program file"), std::string::npos) << error;
  EXPECT_FALSE(LoadResourceLibrary(u"cut.dll"));
}

TEST(LibraryFrames, FrameArchivesRoundTripAndCutOnesFail) {
  LibraryFrames frames;
  frames.delays = {0.1f, 0.2f};
  ResourceRecord record;
  record.path = u"f.png";
  record.data = {7, 7, 7};
  frames.records = {record, record};
  const Bytes bytes = WriteLibraryFrames(frames);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), U32(2));

  const LibraryFrames read = ReadLibraryFrames(bytes);
  EXPECT_EQ(read.delays, frames.delays);
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.records[1].data, record.data);
  EXPECT_EQ(read.records[1].path, u"f.png");

  // Every shorter prefix, from no bytes up to one byte short, has to throw. This holds only while
  // the format has no optional tail, since a prefix that ended before one would read as a complete
  // archive.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_THROW(ReadLibraryFrames(std::span(bytes).first(length)), MediaLoadError) << length;
  }
}
