#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/dialogs/web_page.h"
#include "tests/host/dialogs/settings_fixture.h"

namespace {

namespace fs = std::filesystem;

// Puts `folder` alone on PATH for the test's duration.
class PathOverride {
 public:
  explicit PathOverride(const fs::path& folder) {
    if (const char* p = std::getenv("PATH")) old_ = p;
    setenv("PATH", folder.c_str(), 1);
  }
  ~PathOverride() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

std::string WaitForFile(const fs::path& file) {
  // The opener does not wait for its child; the fake xdg-open renames its record into place when done.
  for (int i = 0; i < 1000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using WebPageTest = SettingsFileTest;

TEST_F(WebPageTest, AddressReachesXdgOpenAsOneUninterpretedArgument) {
  const fs::path record = folder_ / "args.txt";
  const fs::path marker = folder_ / "pwned";
  {
    std::ofstream script(folder_ / "xdg-open");
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record.string() << ".tmp'\n/bin/mv '" << record.string()
           << ".tmp' '" << record.string() << "'\n";
  }
  fs::permissions(folder_ / "xdg-open", fs::perms::owner_all);
  const std::string address =
      "https://tessaloom.example/savers?a=1&b=2;touch " + marker.string() + " $(touch " + marker.string() + ") 'q' \"z\"";
  {
    // The fake sees only this PATH, so it calls mv by its full path.
    PathOverride path(folder_);
    ASSERT_TRUE(OpenWebPage(address));
  }
  EXPECT_EQ(WaitForFile(record), "1\n" + address + "\n");
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(WebPageTest, MissingXdgOpenIsReportedNotFatal) {
  PathOverride path(folder_);  // an empty folder
  EXPECT_FALSE(OpenWebPage("file:///usr/share/doc/tessaloom/making-a-saver.md"));
}

// xdg-open's own verdict counts: it exits 3 or 4 when nothing can open the address.
TEST_F(WebPageTest, XdgOpenThatFindsNoProgramIsAFailure) {
  for (const int code : {0, 3}) {
    SCOPED_TRACE(code);
    {
      std::ofstream script(folder_ / "xdg-open");
      script << "#!/bin/sh\nexit " << code << "\n";
    }
    fs::permissions(folder_ / "xdg-open", fs::perms::owner_all);
    PathOverride path(folder_);
    EXPECT_EQ(OpenWebPage("file:///nowhere"), code == 0);
  }
}

// The guide is found where an install (or the build) puts it, relative to the program.
TEST_F(WebPageTest, GuideIsBesideTheProgramsBinFolder) {
  const fs::path program = folder_ / "prefix" / "bin" / "tessaloom";
  EXPECT_FALSE(SaverGuideBeside(program));
  fs::create_directories(folder_ / "prefix" / "share" / "doc" / "tessaloom");
  std::ofstream(folder_ / "prefix" / "share" / "doc" / "tessaloom" / "making-a-saver.md") << "# Guide\n";
  EXPECT_EQ(SaverGuideBeside(program), folder_ / "prefix" / "share" / "doc" / "tessaloom" / "making-a-saver.md");
}

}  // namespace
