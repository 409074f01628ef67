// Windows savers as document files: the document a PE32 or PE32+ program carries as "DDS" 107 loads
// as the same document does from its own file, read in place; a program that gives no document says
// why in one line, damaged or not, without a fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include "document/current.h"
#include "document/load_error.h"
#include "host/document_loader.h"
#include "slideshow/ds_slideshow_light.h"
#include "tests/platform/modules/windows_program_fixture.h"
#include "tools/document_builder.h"

namespace {

namespace fs = std::filesystem;
using windows_fixture::Bits;
using windows_fixture::Bytes;

// The tests only load this document and never show it, so a picture can be four bytes and the
// track three.
Bytes TwoSlides() {
  DocumentDescription d;
  d.slides = {{.display = 10, .name = u"One", .picturePath = u"a.png", .pictureNumber = 1},
              {.display = 10, .name = u"Two", .picturePath = u"b.png", .pictureNumber = 1}};
  d.tracks = {{u"Track", u"t.mp3", {1, 2, 3}}};
  d.pictures = {{u"a.png", 1, {0x89, 'P', 'N', 'G'}}, {u"b.png", 1, {0x89, 'P', 'N', 'G'}}};
  return BuildDocument(d);
}

class WindowsSaverTest : public ::testing::TestWithParam<Bits> {
 protected:
  void SetUp() override {
    if (!windows_fixture::HaveTools(GetParam())) GTEST_SKIP() << "no mingw-w64 binutils (setup/packages.txt)";
    folder_ = fs::temp_directory_path() / ("tessaloom-saver-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(static_cast<int>(GetParam())));
    // The current resource manager outlives a test. One left by an earlier test would break the
    // check that a failed load publishes none.
    SetCurrentResourceManager(nullptr);
  }
  void TearDown() override {
    SetCurrentResourceManager(nullptr);
    fs::remove_all(folder_);
  }

  fs::path folder_;
};

TEST_P(WindowsSaverTest, TheCarriedDocumentLoadsInPlaceAsItsOwnFileDoes) {
  const Bytes document = TwoSlides();
  // Two decoys surround the document: one has its type under another name, the other its name
  // under another type. A lookup that matched only one of the two could return {9, 9} or {7}.
  const auto saver = windows_fixture::Build(folder_, "saver.scr", GetParam(),
                                            {{"DDS", "5", {9, 9}}, {"DDS", "107", document}, {"RCDATA", "107", {7}}});
  ASSERT_TRUE(saver);
  const Bytes program = windows_fixture::ReadBytes(*saver);
  // The span points into `program`, which therefore has to stay alive and unchanged while
  // `carried` is used.
  const std::span<const std::uint8_t> carried = DocumentInFile(program);
  // With both ends given, std::equal compares the lengths too, so a span cut short or running past
  // the document fails.
  EXPECT_TRUE(std::equal(carried.begin(), carried.end(), document.begin(), document.end()));
  // The start must lie strictly inside, since a program begins with its own headers; the end may
  // coincide with the program's last byte.
  EXPECT_TRUE(carried.data() > program.data() && carried.data() + carried.size() <= program.data() + program.size())
      << "read in place, not copied";
  EXPECT_EQ(DocumentInFile(document).data(), document.data()) << "a document is its own bytes";

  const LoadedDocument fromSaver = LoadDocument(program);
  const LoadedDocument fromFile = LoadDocument(document);
  ASSERT_EQ(fromSaver.show->slides.size(), fromFile.show->slides.size());
  EXPECT_EQ(fromSaver.show->audioFiles.size(), 1u);
}

TEST_P(WindowsSaverTest, ProgramsThatGiveNoDocumentSayWhyInOneLine) {
  const Bytes document = TwoSlides();
  const auto saver = windows_fixture::Build(folder_, "saver.scr", GetParam(), {{"DDS", "107", document}});
  ASSERT_TRUE(saver);
  // Two kinds of case go through the same loop: copies of a working saver with damage done to
  // them, and undamaged programs that have no document to give.
  std::vector<windows_fixture::ProgramCase> cases = windows_fixture::DamagedPrograms(windows_fixture::ReadBytes(*saver), document);
  const std::vector<windows_fixture::ProgramCase> whole = windows_fixture::ProgramsWithoutDocument(folder_, GetParam());
  // An empty list would let the loop pass without having tried any of the undamaged programs.
  ASSERT_FALSE(whole.empty());
  cases.insert(cases.end(), whole.begin(), whole.end());
  for (const windows_fixture::ProgramCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A load that succeeds is recorded as a failure and the loop goes on. An exception of another
    // type is not caught here, so it fails the test and ends the remaining cases.
    try {
      (void)LoadDocument(c.bytes);
      ADD_FAILURE() << "loaded";
    } catch (const WindowsProgramError& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the very start, so this checks that
      // the message begins with the lead.
      EXPECT_EQ(what.rfind(c.lead, 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
      EXPECT_EQ(e.code(), ErrMediaLoad);
    }
    // Checked after each case, so a load that published its store before failing is reported under
    // that case's name.
    EXPECT_EQ(CurrentResourceManager(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowsSaverTest, ::testing::Values(Bits::Pe32, Bits::Pe32Plus),
                         windows_fixture::BitsName<::testing::TestParamInfo<Bits>>);

}  // namespace
