// A Windows saver plays as its document does: the player renders a PE32 and a PE32+ saver that carry
// the demo document as "DDS" 107 to the same bytes, frame for frame, as the demo document's own file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>

#include "tests/platform/modules/windows_program_fixture.h"

namespace {

namespace fs = std::filesystem;
using windows_fixture::Bits;

class WindowsSaverRenderTest : public ::testing::TestWithParam<Bits> {
 protected:
  void SetUp() override {
    if (!windows_fixture::HaveTools(GetParam())) GTEST_SKIP() << "no mingw-w64 binutils (setup/packages.txt)";
    // The process id keeps concurrent runs apart, and the format's number keeps the two parameters
    // apart within one run.
    folder_ = fs::temp_directory_path() / ("tessaloom-saver-render-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(static_cast<int>(GetParam())));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "config");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The frames the player writes for `document`, by name.
  std::map<std::string, windows_fixture::Bytes> Frames(const fs::path& document, const std::string& name) {
    const fs::path frames = folder_ / name;
    // The configuration folder is the test's own, so the user's settings cannot change the frames.
    // Eight frames at 4 per second cover two seconds of the show.
    const std::string command = "XDG_CONFIG_HOME='" + (folder_ / "config").string() + "' " + TESSALOOM_PLAYER +
                                " --render '" + frames.string() + "' --frames 8 --fps 4 --size 320x180 '" +
                                document.string() + "'";
    const int status = std::system(command.c_str());
    // An EXPECT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    // Keyed by file name, since a directory is listed in no particular order and the two runs
    // write to different folders.
    std::map<std::string, windows_fixture::Bytes> read;
    for (const fs::directory_entry& entry : fs::directory_iterator(frames)) {
      read[entry.path().filename().string()] = windows_fixture::ReadBytes(entry.path());
    }
    return read;
  }

  fs::path folder_;
};

TEST_P(WindowsSaverRenderTest, TheSaverRendersTheSameFramesAsItsDocumentsFile) {
  const auto saver = windows_fixture::Build(folder_, "Demo.scr", GetParam(),
                                            {{"DDS", "107", windows_fixture::ReadBytes(DEMO_DOCUMENT)}});
  ASSERT_TRUE(saver);
  const auto fromFile = Frames(DEMO_DOCUMENT, "file");
  const auto fromSaver = Frames(*saver, "saver");
  // Without this count, two runs that wrote nothing would compare as equal.
  ASSERT_EQ(fromFile.size(), 8u);
  ASSERT_EQ(fromSaver.size(), fromFile.size());
  // Compared inside EXPECT_TRUE, so a difference prints the frame's name and not its bytes. A name
  // missing from the second run makes at() throw, which fails the test too.
  for (const auto& [name, bytes] : fromFile) EXPECT_TRUE(fromSaver.at(name) == bytes) << name << " differs";
}

// The tools are checked per format, so one format can be skipped while the other still runs.
INSTANTIATE_TEST_SUITE_P(Programs, WindowsSaverRenderTest, ::testing::Values(Bits::Pe32, Bits::Pe32Plus),
                         windows_fixture::BitsName<::testing::TestParamInfo<Bits>>);

}  // namespace
