// The player in a window under Xvfb: the test window shows the document's first picture in the user's
// picture position, and its music plays (SDL's disk audio driver writes what it mixes to a file).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "../quadrant_picture.h"
#include "../wav_tracks.h"
#include "host/saver_settings.h"
#include "platform/settings/settings_store.h"
#include "tools/document_builder.h"
#include "x11_harness.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Argb(const Rgb& c) { return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

class PlayerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("Xvfb")) GTEST_SKIP() << "needs Xvfb";
    server_ = std::make_unique<XServer>(1280, 720);
    if (!server_->Ok()) GTEST_SKIP() << "Xvfb did not start";
    folder_ = fs::path(::testing::TempDir()) / (std::string("tessaloom-player-window-") +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "config" / "tessaloom");
    SettingsStore(folder_ / "config" / "tessaloom" / "settings.reg").WriteDword(kRegistryKey, "PicPos", 1);  // Fit
  }
  void TearDown() override {
    Kill(pid_);
    server_.reset();
    fs::remove_all(folder_);
  }

  std::string WriteDocument() {
    DocumentDescription d;
    d.slides = {{.fadeIn = 0, .fadeOut = 0, .display = 60, .name = u"Quadrants", .picturePath = u"q.bmp", .pictureNumber = 1}};
    d.pictures = {{u"q.bmp", 1, QuadrantBmp()}};
    d.tracks = {{u"Tone", u"tone.wav", music_test::SineWav(441.0, 0.5, 30.0)}};
    const std::vector<std::uint8_t> bytes = BuildDocument(d);
    const fs::path file = folder_ / "document.dds";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }

  fs::path Audio() const { return folder_ / "audio.raw"; }

  void Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {TESSALOOM_PLAYER};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = Spawn(argv,
                 {{"DISPLAY", server_->Name()},
                  {"XDG_CONFIG_HOME", (folder_ / "config").string()},
                  {"SDL_AUDIODRIVER", "disk"},
                  {"SDL_DISKAUDIOFILE", Audio().string()}},
                 ::testing::TempDir() + "player_window_test.log");
  }

  std::unique_ptr<XServer> server_;
  fs::path folder_;
  pid_t pid_ = -1;
};

TEST_F(PlayerWindowTest, TestWindowShowsTheDocumentAndPlaysItsMusic) {
  Start({"--document", WriteDocument(), "/t"});
  const unsigned long window = FindWindow(*server_, "Tessaloom", 30);
  ASSERT_NE(window, 0u);
  const WindowGeometry g = GeometryOf(*server_, window);
  ASSERT_EQ(g.width, 600);
  ASSERT_EQ(g.height, 400);
  // Fit: the 4:3 picture is 533 × 400 in the middle of the 600 × 400 window, black strips beside it.
  EXPECT_EQ(WaitForPixel(*server_, g.x + 150, g.y + 100, Argb(kTopLeft), 30), Argb(kTopLeft));
  EXPECT_EQ(server_->Pixel(g.x + 450, g.y + 100), Argb(kTopRight));
  EXPECT_EQ(server_->Pixel(g.x + 150, g.y + 300), Argb(kBottomLeft));
  EXPECT_EQ(server_->Pixel(g.x + 450, g.y + 300), Argb(kBottomRight));
  EXPECT_EQ(server_->Pixel(g.x + 10, g.y + 200), 0xFF000000u);
  EXPECT_EQ(server_->Pixel(g.x + 590, g.y + 200), 0xFF000000u);
  server_->Screenshot(::testing::TempDir() + "player_test_window.png");

  RequestClose(*server_, window);
  EXPECT_EQ(WaitExit(pid_, 10), 0);
  pid_ = -1;
  // The track was playing: the mixed output holds sound, not only silence.
  std::ifstream in(Audio(), std::ios::binary);
  const std::vector<char> mixed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(std::any_of(mixed.begin(), mixed.end(), [](char b) { return b != 0; }));
}

// Runs the player to its end (at most 10 s) and gives its exit code (-1 if it did not end) and stderr.
std::pair<int, std::string> RunToEnd(const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& env) {
  // One log per test: CTest runs the tests of this program side by side.
  const fs::path log =
      fs::path(::testing::TempDir()) /
      (std::string("player-run-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log");
  std::vector<std::string> argv = {TESSALOOM_PLAYER};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = Spawn(argv, env, log.string());
  const std::optional<int> code = WaitExit(pid, 10);
  if (!code) Kill(pid);
  return {code.value_or(-1), ReadText(log)};
}

// A window id that names no window, or none at all, ends the run at once with one line that gives
// the id as it was written.
TEST_F(PlayerWindowTest, WindowThatDoesNotExistEndsTheRun) {
  struct Case {
    std::vector<std::string> args;
    const char* daemonWindow;  // XSCREENSAVER_WINDOW, or null
    const char* said;
  };
  const Case cases[] = {
      {{"/p"}, nullptr, "/p needs the id of the window"},
      {{"/p", "999999"}, nullptr, "window 999999:"},
      {{"/p", "0x999999"}, nullptr, "window 0x999999:"},
      {{"--window-id", "999999"}, nullptr, "window 999999:"},
      {{"-root"}, "0x999999", "window 0x999999:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::map<std::string, std::string> env = {{"DISPLAY", server_->Name()},
                                              {"XDG_CONFIG_HOME", (folder_ / "config").string()},
                                              {"SDL_AUDIODRIVER", "dummy"}};
    if (c.daemonWindow) env["XSCREENSAVER_WINDOW"] = c.daemonWindow;
    const auto [code, err] = RunToEnd(c.args, env);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// An ordinary run prints nothing, not even that it plays without music; --verbose says so.
TEST_F(PlayerWindowTest, QuietUnlessVerbose) {
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose);
    const fs::path log = folder_ / "quiet.log";
    std::vector<std::string> argv = {TESSALOOM_PLAYER, "/t"};
    if (verbose) argv.push_back("--verbose");
    pid_ = Spawn(argv,
                 {{"DISPLAY", server_->Name()},
                  {"XDG_CONFIG_HOME", (folder_ / "config").string()},
                  {"SDL_AUDIODRIVER", "no-such-driver"}},
                 log.string());
    const unsigned long window = FindWindow(*server_, "Tessaloom", 30);
    ASSERT_NE(window, 0u);
    RequestClose(*server_, window);
    EXPECT_EQ(WaitExit(pid_, 10), 0);
    pid_ = -1;
    const std::string err = ReadText(log);
    if (verbose) {
      EXPECT_NE(err.find("playing without music"), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

// Without a display the modes that show something say so and end with 1; /r still ends with 0.
TEST(PlayerWithoutDisplay, SaysSoAndEnds) {
  const fs::path config = fs::path(::testing::TempDir()) / "tessaloom-no-display";
  fs::create_directories(config);
  struct Case {
    const char* mode;
    int code;
  };
  for (const Case c : {Case{"/s", 1}, Case{"/t", 1}, Case{"/c", 1}, Case{"/r", 0}}) {
    SCOPED_TRACE(c.mode);
    const auto [code, err] = RunToEnd({c.mode}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_AUDIODRIVER", "dummy"},
                                                 {"XDG_CONFIG_HOME", config.string()}});
    EXPECT_EQ(code, c.code);
    if (c.code == 1) {
      EXPECT_NE(err.find("tessaloom: no display"), std::string::npos) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
  }
  fs::remove_all(config);
}

}  // namespace
