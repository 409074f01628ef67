// The Windows program reader on programs the mingw-w64 binutils make: the same resources as wrestool
// lists, found by type and id or name, and every damaged program refused with what is wrong.
#include "platform/modules/windows_module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <regex>
#include <set>
#include <tuple>

#include "windows_program_fixture.h"

namespace {

namespace fs = std::filesystem;
using windows_fixture::Bits;
using windows_fixture::Bytes;

// DamagedPrograms locates resource DDS 107 by searching the built program for these 15 bytes, so
// the sequence must not occur earlier in the file.
const Bytes kDocument = {0xFF, 0xFE, 0xFF, 3, 'Z', 0, 'E', 0, 'L', 0, 1, 2, 3, 4, 5};

// Covers named and numeric keys on both levels: DDS and MYNAME are text, RCDATA stands for type
// 10, and 300 is a bare number. No type and name pair repeats, so a lookup has one right answer.
std::vector<windows_fixture::Resource> Resources() {
  return {{"DDS", "107", kDocument},
          {"DDS", "5", {'p', 'i', 'c'}},
          {"RCDATA", "63", {'e', 'f', 'f', 'e', 'c', 't'}},
          {"RCDATA", "MYNAME", {'n', 'a', 'm', 'e', 'd'}},
          {"300", "1", {'n', 'u', 'm', 'b', 'e', 'r', 'e', 'd'}}};
}

// GoogleTest makes a new fixture object for each test, so each one builds its own program with the
// real tools and removes it afterwards.
class WindowsModuleTest : public ::testing::TestWithParam<Bits> {
 protected:
  void SetUp() override {
    // A skip here returns before folder_ is set and the test body does not run; TearDown still
    // does, and remove_all on an empty path deletes nothing.
    if (!windows_fixture::HaveTools(GetParam())) GTEST_SKIP() << "no mingw-w64 binutils (setup/packages.txt)";
    // The process id and the Bits value keep parallel runs and the two program formats out of each
    // other's folder.
    folder_ = fs::temp_directory_path() / ("tessaloom-pe-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(static_cast<int>(GetParam())));
    const auto built = windows_fixture::Build(folder_, "saver.scr", GetParam(), Resources());
    ASSERT_TRUE(built);
    program_ = *built;
    bytes_ = windows_fixture::ReadBytes(program_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_, program_;
  // Resource bytes found by the reader point into this buffer, so it must stay alive and unchanged
  // while a module read from it is in use.
  Bytes bytes_;
};

// As wrestool writes them: a name in single quotes, an id bare.
std::string Quoted(const ResourceName& name) {
  std::string quoted = name.Label();
  // The comma puts both insertions under the if: MYNAME becomes 'MYNAME' in quotes, while id 107
  // stays 107.
  if (name.named) quoted.insert(quoted.begin(), '\''), quoted.push_back('\'');
  return quoted;
}

TEST_P(WindowsModuleTest, ListsWhatWrestoolLists) {
  std::string error;
  const std::optional<WindowsModule> module = ReadWindowsModule(bytes_, &error);
  ASSERT_TRUE(module) << error;
  EXPECT_EQ(module->pe32Plus, GetParam() == Bits::Pe32Plus);
  EXPECT_TRUE(module->hasResourceDirectory);
  EXPECT_TRUE(module->packerSections.empty());
  using Row = std::tuple<std::string, std::string, unsigned, unsigned long, unsigned long>;  // type, name, language, RVA, size
  // Sets make the comparison independent of the order in which either side lists its resources.
  std::set<Row> ours;
  for (const ModuleResource& r : module->resources) ours.insert({Quoted(r.type), Quoted(r.name), r.language, r.rva, r.bytes.size()});
  EXPECT_EQ(ours.size(), Resources().size());

  // The checks above need only the reader, so they have already run when a missing wrestool skips
  // the rest.
  if (std::system("command -v wrestool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no wrestool (icoutils)";
  FILE* pipe = popen(("wrestool -l '" + program_.string() + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  std::array<char, 512> chunk;
  while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) listing.append(chunk.data(), n);
  pclose(pipe);
  // --type='DDS' --name=107 --language=1033 [offset=0x3128 size=15]; its offset is the RVA.
  const std::regex line(R"(--type=(\S+) --name=(\S+) --language=(\d+) \[.*offset=0x([0-9a-f]+) size=(\d+)\])");
  // Lines that do not match the pattern add nothing. The offset is parsed as base 16, so 0x3128
  // becomes 12584 and compares with r.rva.
  std::set<Row> theirs;
  for (std::sregex_iterator it(listing.begin(), listing.end(), line), end; it != end; ++it) {
    theirs.insert({(*it)[1], (*it)[2], static_cast<unsigned>(std::stoul((*it)[3])), std::stoul((*it)[4], nullptr, 16),
                   std::stoul((*it)[5])});
  }
  EXPECT_EQ(ours, theirs) << listing;
}

TEST_P(WindowsModuleTest, FindsResourcesByTypeAndIdOrNameInPlace) {
  std::string error;
  const std::optional<WindowsModule> module = ReadWindowsModule(bytes_, &error);
  ASSERT_TRUE(module) << error;
  // A missing resource yields a lone '-', which differs from each expected value, so a failed
  // lookup shows up as a mismatch instead of a null dereference.
  const auto bytes = [&](const ResourceName& type, const ResourceName& name) {
    const ModuleResource* found = module->Find(type, name);
    return found ? Bytes(found->bytes.begin(), found->bytes.end()) : Bytes{'-'};
  };
  EXPECT_EQ(bytes(ResourceName::Text(u"DDS"), ResourceName::Id(107)), kDocument);
  EXPECT_EQ(bytes(ResourceName::Text(u"dds"), ResourceName::Id(5)), (Bytes{'p', 'i', 'c'})) << "names ignore case";
  EXPECT_EQ(bytes(ResourceName::Id(kRtRcData), ResourceName::Id(63)), (Bytes{'e', 'f', 'f', 'e', 'c', 't'}));
  EXPECT_EQ(bytes(ResourceName::Id(kRtRcData), ResourceName::Text(u"MyName")), (Bytes{'n', 'a', 'm', 'e', 'd'}));
  EXPECT_EQ(bytes(ResourceName::Id(300), ResourceName::Id(1)).size(), 8u);
  // Type DDS and id 63 both exist, but not together: 63 belongs to RCDATA. Type and name must
  // match as a pair.
  EXPECT_EQ(module->Find(ResourceName::Text(u"DDS"), ResourceName::Id(63)), nullptr);
  EXPECT_EQ(module->Find(ResourceName::Id(kRtRcData), ResourceName::Id(107)), nullptr);
  EXPECT_EQ(module->Find(ResourceName::Text(u"DDS"), ResourceName::Text(u"107")), nullptr) << "an id is not a name";
  // In place: the bytes lie inside the file's bytes.
  const ModuleResource* document = module->Find(ResourceName::Text(u"DDS"), ResourceName::Id(107));
  EXPECT_GE(document->bytes.data(), bytes_.data());
  EXPECT_LE(document->bytes.data() + document->bytes.size(), bytes_.data() + bytes_.size());
}

TEST_P(WindowsModuleTest, DamagedProgramsAreRefusedWithWhatIsWrong) {
  for (const windows_fixture::ProgramCase& c : windows_fixture::DamagedPrograms(bytes_, kDocument)) {
    std::string error;
    EXPECT_FALSE(ReadWindowsModule(c.bytes, &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
  // Every length of the headers and the directory ends in an answer, never a read past the bytes.
  for (std::size_t length = 0; length < bytes_.size(); length += 7) {
    std::string error;
    (void)ReadWindowsModule(std::span(bytes_).first(length), &error);
  }
}

// Runs each test once per format, with BitsName supplying the suffix Pe32 or Pe32Plus; GoogleTest
// needs these suffixes to be unique.
INSTANTIATE_TEST_SUITE_P(Programs, WindowsModuleTest, ::testing::Values(Bits::Pe32, Bits::Pe32Plus),
                         windows_fixture::BitsName<::testing::TestParamInfo<Bits>>);

}  // namespace
