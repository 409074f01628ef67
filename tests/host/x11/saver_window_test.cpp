/*
 * Runs a small screen saver program as a child process on a private Xvfb display and judges it by
 * screen pixels and exit codes. Each test hands Start a mode switch, then looks for a window or
 * polls a pixel, and watches whether the process ends. Pixels are read from the root window, so
 * positions inside a window must first be shifted by GeometryOf. The fixture holds the server and
 * the child, and TearDown kills the child before it stops the server.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <thread>

#include "x11_harness.h"

namespace {

const std::string kApp = TEST_APP;
const std::string kTitle = "Tessaloom Test";
// Opaque (0, 160, 0) in the form that XServer::Pixel returns: 0xA0 is 160.
constexpr std::uint32_t kGreen = 0xFF00A000;

void Pause(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

class SaverWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    server_ = std::make_unique<XServer>(1280, 720);
    if (!server_->Ok()) GTEST_SKIP() << "Xvfb did not start";
    Xdotool(server_->Name(), "mousemove 100 100");
  }
  // Runs after a skip in SetUp too, when pid_ is still -1, which Kill ignores, and server_ may be
  // null.
  void TearDown() override {
    Kill(pid_);
    server_.reset();
  }
  // Overwrites pid_, so an earlier child must be ended first or TearDown would no longer reach it.
  pid_t Start(const std::vector<std::string>& args, const std::string& behaviour = "") {
    std::vector<std::string> argv = {kApp};
    argv.insert(argv.end(), args.begin(), args.end());
    std::map<std::string, std::string> env = {{"DISPLAY", server_->Name()}, {"SDL_AUDIODRIVER", "dummy"}};
    if (!behaviour.empty()) env["TESSALOOM_TEST_APP"] = behaviour;
    pid_ = Spawn(argv, env, ::testing::TempDir() + "saver_window_test.log");
    return pid_;
  }
  std::unique_ptr<XServer> server_;
  pid_t pid_ = -1;
};

TEST_F(SaverWindowTest, TestWindowIgnoresInputAndClosesOnRequest) {
  Start({"/t"});
  const unsigned long window = FindWindow(*server_, kTitle, 10);
  ASSERT_NE(window, 0u);
  const WindowGeometry g = GeometryOf(*server_, window);
  EXPECT_EQ(g.width, 600);
  EXPECT_EQ(g.height, 400);
  EXPECT_EQ(WaitForPixel(*server_, g.x + 300, g.y + 200, kGreen, 10), kGreen);

  // From (10, 10) eight steps of (7, 3) lead to (66, 34), still inside the window and more
  // positions than end a full-screen saver.
  Xdotool(server_->Name(), "mousemove " + std::to_string(g.x + 10) + " " + std::to_string(g.y + 10));
  for (int i = 0; i < 8; ++i) {
    Xdotool(server_->Name(), "mousemove_relative 7 3");
  }
  Xdotool(server_->Name(), "key --window " + std::to_string(window) + " a");
  Xdotool(server_->Name(), "click 1");
  EXPECT_FALSE(WaitExit(pid_, 0.5).has_value()) << "keys, clicks and moves must not end the test window";

  RequestClose(*server_, window);
  EXPECT_EQ(WaitExit(pid_, 5), 0);
}

TEST_F(SaverWindowTest, FullScreenCoversTheScreenAndEndsOnAKey) {
  Start({"/s"});
  const unsigned long window = FindWindow(*server_, kTitle, 10);
  ASSERT_NE(window, 0u);
  const WindowGeometry g = GeometryOf(*server_, window);
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.width, 1280);
  EXPECT_EQ(g.height, 720);
  EXPECT_EQ(WaitForPixel(*server_, 640, 360, kGreen, 10), kGreen);
  EXPECT_EQ(server_->Pixel(5, 715), kGreen);
  RequestClose(*server_, window);  // a close request does not end a full-screen saver
  EXPECT_FALSE(WaitExit(pid_, 0.3).has_value());
  // Without --window xdotool sends the key as real keyboard input, to whichever window has the
  // focus.
  Xdotool(server_->Name(), "key a");
  EXPECT_EQ(WaitExit(pid_, 10), 0);
}

TEST_F(SaverWindowTest, FullScreenEndsOnTheSixthMousePosition) {
  Start({"/s"});
  ASSERT_NE(FindWindow(*server_, kTitle, 10), 0u);
  ASSERT_EQ(WaitForPixel(*server_, 640, 360, kGreen, 10), kGreen);  // running, its units made
  // The places are x = 103, 106, 109, 112 and 115, each sent twice. If repeats counted, the sixth
  // command, at i = 3, would already end the saver.
  for (int i = 1; i <= 5; ++i) {
    Xdotool(server_->Name(), "mousemove " + std::to_string(100 + 3 * i) + " 100");
    Pause(0.1);
    Xdotool(server_->Name(), "mousemove " + std::to_string(100 + 3 * i) + " 100");  // the same place again
  }
  EXPECT_FALSE(WaitExit(pid_, 0.5).has_value()) << "five small moves must not end the saver";
  Xdotool(server_->Name(), "mousemove 200 100");
  EXPECT_EQ(WaitExit(pid_, 10), 0);
}

TEST_F(SaverWindowTest, PreviewDrawsIntoItsParentAndEndsWithIt) {
  ::Display* d = server_->Display();
  const Window parent = XCreateSimpleWindow(d, DefaultRootWindow(d), 100, 100, 320, 200, 0, 0, 0);
  XMapWindow(d, parent);
  // The server must know the parent before the child process is given its id.
  XSync(d, False);
  Start({"/p", std::to_string(parent)});
  // Half a second of waiting for the dialog to settle, then the start.
  EXPECT_EQ(WaitForPixel(*server_, 100 + 160, 100 + 100, kGreen, 10), kGreen);
  // Five pixels inside the parent's bottom right corner at (420, 300), so the drawing has to fill
  // the whole parent.
  EXPECT_EQ(server_->Pixel(100 + 315, 100 + 195), kGreen);
  EXPECT_EQ(server_->Pixel(50, 50), 0xFF000000u) << "nothing outside the parent";
  // The saver gets no key and no close request here; losing its parent is its only reason to end.
  XDestroyWindow(d, parent);
  XSync(d, False);
  EXPECT_EQ(WaitExit(pid_, 3), 0);
}

// A lost device skips frames until it can be reset; then the application restores its resources and
// drawing goes on.
TEST_F(SaverWindowTest, LostDeviceIsResetAndDrawingGoesOn) {
  Start({"/t"}, "lose-device");
  const unsigned long window = FindWindow(*server_, kTitle, 10);
  ASSERT_NE(window, 0u);
  const WindowGeometry g = GeometryOf(*server_, window);
  // The application clears to blue only after a second restore and at least one release, so this
  // colour proves that the whole reset path ran. Green frames come first, hence the wait.
  EXPECT_EQ(WaitForPixel(*server_, g.x + 300, g.y + 200, 0xFF0000A0u, 10), 0xFF0000A0u);
  EXPECT_FALSE(WaitExit(pid_, 0.1).has_value());
}

TEST_F(SaverWindowTest, InertRunShowsNothingAndExits) {
  Start({"/r"});
  EXPECT_EQ(WaitExit(pid_, 10), 0);
  EXPECT_EQ(FindWindow(*server_, kTitle, 0.2), 0u);
}

// The error box: white, framed, with the error text (a screenshot is written for a person to read).
TEST_F(SaverWindowTest, StartFailuresShowTheErrorBox) {
  struct Case {
    const char* behaviour;
    const char* mode;
  };
  for (const Case& c : {Case{"reject", "/t"}, Case{"fail-restore", "/s"}}) {
    SCOPED_TRACE(std::string(c.behaviour) + " " + c.mode);
    Start({c.mode}, c.behaviour);
    const unsigned long window = FindWindow(*server_, kTitle, 10);
    ASSERT_NE(window, 0u);
    const WindowGeometry g = GeometryOf(*server_, window);
    // Somewhere in the window, wherever it has bounced to: a white 300 x 150 box (less its frame and
    // the text), and black around it.
    int white = 0;
    // The full box is 300 * 150 = 45000 pixels; the limit of 38000 leaves 7000 for frame and text.
    // Polling covers a box that is not drawn yet.
    for (int tries = 0; tries < 100 && white < 38000; ++tries) {
      white = CountPixels(*server_, g.x, g.y, g.width, g.height, 0xFFFFFFFFu);
      if (white < 38000) Pause(0.1);
    }
    EXPECT_GT(white, 38000);
    EXPECT_LE(white, 300 * 150);
    // The -1 turns "greater than" into "at least": in a 600 x 400 window, 240000 - 45000 = 195000
    // black pixels are enough.
    EXPECT_GT(CountPixels(*server_, g.x, g.y, g.width, g.height, 0xFF000000u), g.width * g.height - 300 * 150 - 1);
    server_->Screenshot(::testing::TempDir() + std::string("error_box_") + c.behaviour + ".ppm");
    // The old window must be gone before the next case, or FindWindow could match it by the same
    // title.
    Kill(pid_);
    pid_ = -1;
  }
}

}  // namespace
