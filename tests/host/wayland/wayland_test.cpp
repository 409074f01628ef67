// The player on a Wayland compositor without X: weston's headless backend, which offers no seat (no
// keyboard, no pointer). SDL's Wayland video faults while it starts on such a compositor, so the player
// draws through windows of its own there, and what needs SDL's video (the dialogs) says so in one line
// and ends with 1, never in a signal; so does a run with no display at all. Skipped where weston is not
// installed. Every weston started here is ended here, by its id.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../quadrant_picture.h"
#include "tools/document_builder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool WestonInstalled() { return std::system("command -v weston >/dev/null 2>&1") == 0; }

// A headless weston on a socket of its own in a private runtime folder, ended with the fixture.
class WaylandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: the socket's path must fit a socket address (108 bytes).
    std::string pattern = (fs::temp_directory_path() / "tl-wl-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    fs::create_directories(folder_ / "runtime");
    fs::create_directories(folder_ / "empty-runtime");
    ::chmod((folder_ / "runtime").c_str(), 0700);
    ::chmod((folder_ / "empty-runtime").c_str(), 0700);
  }
  void TearDown() override {
    StopWeston();
    fs::remove_all(folder_);
  }

  // Starts weston and waits for its socket; false when it does not come up in thirty seconds. The kiosk
  // shell and no input method: weston starts no helper programs of its own.
  bool StartWeston() {
    socket_ = "tl-test-" + std::to_string(::getpid());
    const fs::path config = folder_ / "weston.ini";
    std::ofstream(config) << "[core]\nshell=kiosk-shell.so\n\n[input-method]\npath=\n";
    const std::string configArg = "--config=" + config.string();
    const std::string runtime = "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string();
    const std::string log = "--log=" + (folder_ / "weston.log").string();
    const std::string socketArg = "--socket=" + socket_;
    std::vector<std::string> args = {"weston", "--backend=headless-backend.so", socketArg, "--idle-time=0", configArg, log};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText = {runtime, "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")};
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&weston_, "weston", nullptr, nullptr, argv.data(), envp.data()) != 0) {
      weston_ = 0;
      return false;
    }
    const fs::path socket = folder_ / "runtime" / socket_;
    for (int i = 0; i < 300; ++i) {
      if (fs::exists(socket)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  void StopWeston() {
    if (weston_ <= 0) return;
    ::kill(weston_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && ::waitpid(weston_, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (::waitpid(weston_, &status, WNOHANG) == 0) {
      ::kill(weston_, SIGKILL);
      ::waitpid(weston_, &status, 0);
    }
    weston_ = 0;
  }

  struct Result {
    bool exited = false;  // false: ended by a signal
    int code = -1;
    std::string err;
  };
  // The player with `args` under `environment` (which replaces DISPLAY, WAYLAND_DISPLAY and
  // XDG_RUNTIME_DIR). With `seconds`, SIGTERM asks it to end after that long; it is killed ten seconds
  // later, or after twenty seconds without `seconds`.
  Result Player(const std::string& environment, const std::string& args, int seconds = 0) {
    const fs::path errFile = folder_ / "stderr.txt";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_CONFIG_HOME='" +
                                (folder_ / "config").string() + "' " + environment + (seconds > 0 ? " timeout --preserve-status -k 10 " + std::to_string(seconds) + " "
                                             : std::string(" timeout -s KILL 20 ")) +
                                TESSALOOM_PLAYER + " " + args + " >/dev/null 2>'" + errFile.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(errFile);
    Result r;
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The shell reports a child ended by a signal as 128 + the signal.
    r.exited = WIFEXITED(status) && WEXITSTATUS(status) < 128;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

  std::string WaylandEnvironment() const {
    return "XDG_RUNTIME_DIR='" + (folder_ / "runtime").string() + "' WAYLAND_DISPLAY=" + socket_;
  }

  fs::path folder_;
  std::string socket_;
  pid_t weston_ = 0;
};

std::size_t Lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// The test window and full screen draw through windows of the player's own on the seatless compositor.
// Frames are counted in the client's protocol log (WAYLAND_DEBUG): every presented frame attaches a
// buffer to the window's surface. SIGTERM after twelve seconds (a busy machine takes several to start
// the player) asks the run to end, and it ends cleanly.
TEST_F(WaylandTest, WithoutASeatTheTestWindowAndFullScreenDrawFramesAndEndWhenAsked) {
  if (!WestonInstalled()) GTEST_SKIP() << "weston is not installed (Debian package weston)";
  ASSERT_TRUE(StartWeston()) << "weston did not start; see " << (folder_ / "weston.log");
  // A one-picture document: frames come at once, not after the demo's pictures are decoded.
  DocumentDescription d;
  d.slides = {{.fadeIn = 0, .fadeOut = 0, .display = 30, .name = u"Quadrants", .picturePath = u"q.bmp", .pictureNumber = 1}};
  d.pictures = {{u"q.bmp", 1, QuadrantBmp()}};
  const std::vector<std::uint8_t> bytes = BuildDocument(d);
  std::ofstream(folder_ / "doc.dds", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  for (const char* mode : {"/t", "/s"}) {
    const Result r =
        Player(WaylandEnvironment() + " WAYLAND_DEBUG=client", std::string(mode) + " '" + (folder_ / "doc.dds").string() + "'", 12);
    EXPECT_TRUE(r.exited) << mode << ": ended by a signal (" << r.code << ")";
    EXPECT_EQ(r.code, 0) << mode;
    std::size_t frames = 0;
    for (std::size_t at = 0; (at = r.err.find(".attach(", at)) != std::string::npos; ++at) ++frames;
    EXPECT_GE(frames, 3u) << mode << ": " << frames << " frames presented";
    EXPECT_NE(r.err.find("xdg_toplevel@"), std::string::npos) << mode;
    if (std::string(mode) == "/s") {
      EXPECT_NE(r.err.find(".set_fullscreen("), std::string::npos);
    }
  }
}

// The dialogs need SDL's video, which would fault there: one line and exit code 1 instead.
TEST_F(WaylandTest, WithoutASeatTheDialogIsRefusedInOneLine) {
  if (!WestonInstalled()) GTEST_SKIP() << "weston is not installed (Debian package weston)";
  ASSERT_TRUE(StartWeston()) << "weston did not start; see " << (folder_ / "weston.log");
  for (const char* driver : {"", " SDL_VIDEODRIVER=wayland"}) {
    const Result r = Player(WaylandEnvironment() + driver, "/c");
    EXPECT_TRUE(r.exited) << driver << ": ended by a signal (" << r.code << "): " << r.err;
    EXPECT_EQ(r.code, 1) << driver << ": " << r.err;
    EXPECT_EQ(Lines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find("Wayland compositor " + socket_), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no seat"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("DISPLAY"), std::string::npos) << r.err;  // what to try
  }
}

TEST_F(WaylandTest, NoWaylandAndNoXIsOneLine) {
  const Result r = Player("XDG_RUNTIME_DIR='" + (folder_ / "empty-runtime").string() + "'", "/t");
  EXPECT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(Lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
}

}  // namespace
