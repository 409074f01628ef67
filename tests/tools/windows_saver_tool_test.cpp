// Windows savers given to the programs: tessaloom-doc dump shows the document a PE32 or PE32+ saver
// carries as the document's own file shows it, extract writes its bytes, pack makes a Linux player of
// it; a program that gives no document gets one line and exit code 1 from tessaloom-doc and from the
// player, and nothing is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/platform/modules/windows_program_fixture.h"
#include "tests/tools/tool_run.h"
#include "tools/document_builder.h"

namespace {

namespace fs = std::filesystem;
using windows_fixture::Bits;
using windows_fixture::Bytes;

// The slide refers to its picture by path and number, so both must match the entry in pictures:
// here "p.png" and 1. The returned bytes are what the tests later expect back unchanged from
// extract.
Bytes OneSlide() {
  DocumentDescription d;
  d.slides = {{.name = u"Only", .picturePath = u"p.png", .pictureNumber = 1}};
  d.pictures = {{u"p.png", 1, {1, 2, 3}}};
  d.tracks = {{u"Track", u"t.mp3", {4, 5, 6}}};
  return BuildDocument(d);
}

// A folder of the test's own, and the two programs run with their standard error kept there.
class ToolFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at once apart, and the test name keeps tests
    // within one process apart. A parameterized test's name contains a slash, so its folder lies
    // one level deeper, which create_directories also makes.
    folder_ = fs::temp_directory_path() /
              ("tessaloom-saver-tool-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Each run reuses the same stderr.txt. That works because RunTool reads the file back before it
  // returns, and runs within a test follow one another.
  ToolRun Run(const std::string& command) { return RunTool(command, (folder_ / "stderr.txt").string()); }
  ToolRun Doc(const std::string& args) { return Run(std::string(TESSALOOM_DOC) + " " + args); }

  fs::path folder_;
};

class WindowsSaverToolTest : public ToolFolderTest, public ::testing::WithParamInterface<Bits> {
 protected:
  void SetUp() override {
    // The skip returns before the base SetUp, so folder_ stays an empty path and no folder is
    // made. The check is made for each parameter value, so one format can be skipped while the
    // other runs.
    if (!windows_fixture::HaveTools(GetParam())) GTEST_SKIP() << "no mingw-w64 binutils (setup/packages.txt)";
    ToolFolderTest::SetUp();
  }
};

TEST_P(WindowsSaverToolTest, DumpExtractAndPackTakeTheDocumentTheSaverCarries) {
  const Bytes document = OneSlide();
  // The space in the file name makes the single quotes in the commands below necessary: without
  // them the shell would split the path into two arguments.
  const auto saver = windows_fixture::Build(folder_, "My Saver.scr", GetParam(), {{"DDS", "107", document}});
  ASSERT_TRUE(saver);
  const fs::path file = folder_ / "doc.dds";
  windows_fixture::WriteBytes(file, document);

  const ToolRun fromFile = Doc("dump '" + file.string() + "'");
  const ToolRun fromSaver = Doc("dump '" + saver->string() + "'");
  // Both exit codes are checked before the outputs are compared, since two failed runs with empty
  // output would also be equal.
  ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
  ASSERT_EQ(fromSaver.exitCode, 0) << fromSaver.err;
  EXPECT_EQ(fromSaver.out, fromFile.out);

  const fs::path extracted = folder_ / "extracted.dds";
  const ToolRun extract = Doc("extract '" + saver->string() + "' '" + extracted.string() + "'");
  ASSERT_EQ(extract.exitCode, 0) << extract.err;
  EXPECT_EQ(windows_fixture::ReadBytes(extracted), document);
  EXPECT_NE(Doc("extract '" + saver->string() + "' '" + saver->string() + "'").exitCode, 0) << "never over the saver";
  // Had extract replaced the saver with its document, the two sizes would be equal; a larger file
  // shows that this did not happen.
  EXPECT_EQ(windows_fixture::ReadBytes(*saver).size() > document.size(), true);

  const fs::path packed = folder_ / "my-saver";
  const ToolRun pack = Doc("pack '" + saver->string() + "' -o '" + packed.string() + "' --player " + TESSALOOM_PLAYER);
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  // The packed file may exceed the player by the document's size plus less than 64 bytes, which
  // leaves no room for the Windows program around the document.
  EXPECT_LT(fs::file_size(packed), fs::file_size(TESSALOOM_PLAYER) + document.size() + 64) << "the document, not the program";
  EXPECT_EQ(Doc("dump '" + packed.string() + "'").out, fromFile.out);
}

// PE32 programs: the reader meets PE32+ ones the same way (windows_module_test, windows_saver_test).
TEST_F(ToolFolderTest, ProgramsThatGiveNoDocumentGetOneLineAndExitOneAndNothingIsWritten) {
  if (!windows_fixture::HaveTools(Bits::Pe32)) GTEST_SKIP() << "no mingw-w64 binutils (setup/packages.txt)";
  const Bytes document = OneSlide();
  const auto saver = windows_fixture::Build(folder_, "saver.scr", Bits::Pe32, {{"DDS", "107", document}});
  ASSERT_TRUE(saver);
  std::vector<windows_fixture::ProgramCase> cases = windows_fixture::DamagedPrograms(windows_fixture::ReadBytes(*saver), document);
  const std::vector<windows_fixture::ProgramCase> whole = windows_fixture::ProgramsWithoutDocument(folder_, Bits::Pe32);
  // Without this check an empty list would leave only the damaged programs in the loop, and the
  // test would still pass.
  ASSERT_FALSE(whole.empty());
  cases.insert(cases.end(), whole.begin(), whole.end());
  const fs::path program = folder_ / "case.scr";
  const fs::path out = folder_ / "out";
  for (const windows_fixture::ProgramCase& c : cases) {
    SCOPED_TRACE(c.name);
    windows_fixture::WriteBytes(program, c.bytes);
    const std::string quoted = "'" + program.string() + "'";
    const std::string outQuoted = "'" + out.string() + "'";
    // The three inspector commands and the player itself must all reject the same file. Three of
    // them name `out` as their destination; dump has none.
    for (const std::string& command :
         {std::string(TESSALOOM_DOC) + " dump " + quoted, std::string(TESSALOOM_DOC) + " extract " + quoted + " " + outQuoted,
          std::string(TESSALOOM_DOC) + " pack " + quoted + " -o " + outQuoted + " --player " + TESSALOOM_PLAYER,
          std::string(TESSALOOM_PLAYER) + " " + quoted + " --render " + outQuoted + " --frames 1 --size 64x64"}) {
      SCOPED_TRACE(command);
      const ToolRun run = Run(command);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_TRUE(run.out.empty()) << run.out;
      EXPECT_NE(run.err.find(program.string() + ": " + c.lead), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_FALSE(fs::exists(out)) << "nothing written";
      // Clears whatever a failed expectation left behind, so that one command's output is not
      // blamed on the next.
      fs::remove_all(out);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowsSaverToolTest, ::testing::Values(Bits::Pe32, Bits::Pe32Plus),
                         windows_fixture::BitsName<::testing::TestParamInfo<Bits>>);

}  // namespace
