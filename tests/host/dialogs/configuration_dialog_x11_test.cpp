// The configuration dialog on a private X server, driven with xdotool as a person would: choose a
// picture position, open the child dialogs, confirm or cancel, then read the settings file.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/dialogs/dialog_layout.h"
#include "host/saver_settings.h"
#include "tests/host/x11/x11_harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

class ConfigurationDialogX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    server_ = std::make_unique<XServer>(1024, 768);
    ASSERT_TRUE(server_->Ok()) << "Xvfb did not start";
    config_ = fs::temp_directory_path() /
              ("tessaloom-dialog-x11-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(config_);
    fs::create_directories(config_);
  }

  void TearDown() override {
    if (pid_ > 0 && !WaitExit(pid_, 0)) Kill(pid_);
    server_.reset();
    if (!config_.empty()) fs::remove_all(config_);
  }

  fs::path SettingsFile() const { return config_ / "tessaloom" / "settings.reg"; }

  // Starts the dialog over two made-up monitors and waits for its window and its first paint (the window
  // is mapped before it is drawn, and a busy machine can leave it black for a moment).
  void Open(unsigned long parent = 0, std::map<std::string, std::string> env = {}) {
    env["DISPLAY"] = server_->Name();
    env["XDG_CONFIG_HOME"] = config_.string();
    pid_ = Spawn({DIALOG_CHECK, "configuration", "--monitors", "2", "--parent", std::to_string(parent)}, env,
                 (config_ / "log.txt").string());
    ASSERT_GT(pid_, 0);
    window_ = FindWindow(*server_, "Tessaloom", 30);
    ASSERT_NE(window_, 0u) << ReadText(config_ / "log.txt");
    where_ = GeometryOf(*server_, window_);
    for (int i = 0; i < 200 && Channel(server_->Pixel(where_.x + 4, where_.y + 4), 16) <= 200; ++i) WaitExit(pid_, 0.05);
  }

  // Clicks a control of `window`: its middle, or the point `dx`, `dy` pixels in from its top left
  // (a check box or radio button takes clicks on its box and text only, not on the rest of its row).
  void Click(const WindowGeometry& window, const DuRect& control, float dx = -1, float dy = -1) {
    const PixelRect p = ToPixels(control);
    const int x = window.x + static_cast<int>(std::lround(dx < 0 ? p.CenterX() : p.x + dx));
    const int y = window.y + static_cast<int>(std::lround(dy < 0 ? p.CenterY() : p.y + dy));
    Xdotool(server_->Name(), "mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }
  void Keys(const std::string& keys) { Xdotool(server_->Name(), "key --delay 60 " + keys); }

  // Waits until no window of that name is left; false after 30 seconds.
  bool WaitGone(const std::string& name) {
    for (int i = 0; i < 600; ++i) {
      if (Xdotool(server_->Name(), "search --onlyvisible --name '" + name + "'").empty()) return true;
      WaitExit(pid_, 0.05);  // a pause that also notices an early exit
    }
    return false;
  }

  // A screenshot for a person to look at, beside the test executables.
  void Screenshot(const std::string& name) { server_->Screenshot(std::string(SCREENSHOT_DIR) + "/" + name + ".ppm"); }

  // Opens the picture-position list and moves from the shown item by `steps` (negative: up).
  void ChoosePicturePosition(int steps) {
    Click(where_, configuration_layout::kPictureList);
    for (int i = 0; i < std::abs(steps); ++i) Keys(steps < 0 ? "Up" : "Down");
    Keys("space");
  }

  void ExpectExitZero() {
    const std::optional<int> code = WaitExit(pid_, 30);
    ASSERT_TRUE(code.has_value()) << "the dialog did not close";
    EXPECT_EQ(*code, 0) << ReadText(config_ / "log.txt");
    pid_ = -1;
  }

  std::unique_ptr<XServer> server_;
  fs::path config_;
  pid_t pid_ = -1;
  unsigned long window_ = 0;
  WindowGeometry where_;
};

TEST_F(ConfigurationDialogX11, ShowsThePictureAndStoresFitOnOk) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The dialog's picture (a dusk gradient, dark blue at its top) sits 12 pixels in from the corner,
  // on the grey face of the dialog.
  const std::uint32_t face = server_->Pixel(where_.x + 4, where_.y + 4);
  const std::uint32_t picture = server_->Pixel(where_.x + 16, where_.y + 16);
  EXPECT_GT(Channel(face, 16), 200);
  EXPECT_LT(Channel(picture, 16), 100);
  EXPECT_GT(Channel(picture, 0), Channel(picture, 16));

  // A fresh account shows "Fill", the last item; one up is "Fit".
  ChoosePicturePosition(-1);
  Screenshot("configuration-dialog");
  Click(where_, configuration_layout::kOk);
  ASSERT_NO_FATAL_FAILURE(ExpectExitZero());
  const std::string text = ReadText(SettingsFile());
  EXPECT_NE(text.find("\"PicPos\"=dword:00000001"), std::string::npos) << text;
  // Opening and OK both wrote the display settings of both monitors.
  EXPECT_NE(text.find("[Software\\Corvanti\\Tessaloom\\Screensaver\\Screen 2]"), std::string::npos) << text;
}

TEST_F(ConfigurationDialogX11, EveryWayOfCancellingLeavesThePicturePosition) {
  enum class Way { CancelButton, EscapeKey, CloseButton };
  for (const Way way : {Way::CancelButton, Way::EscapeKey, Way::CloseButton}) {
    SCOPED_TRACE(static_cast<int>(way));
    fs::remove_all(config_ / "tessaloom");
    {
      SettingsStore store(SettingsFile());
      store.WriteDword(kRegistryKey, "PicPos", 0);  // "Stretch"
    }
    ASSERT_NO_FATAL_FAILURE(Open());
    ChoosePicturePosition(+1);  // "Fit", not stored
    switch (way) {
      case Way::CancelButton: Click(where_, configuration_layout::kCancel); break;
      case Way::EscapeKey: Keys("Escape"); break;
      case Way::CloseButton: RequestClose(*server_, window_); break;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectExitZero());
    const std::string text = ReadText(SettingsFile());
    EXPECT_NE(text.find("\"PicPos\"=dword:00000000"), std::string::npos) << text;
  }
}

TEST_F(ConfigurationDialogX11, ChildDialogsOpenOverItAndOkStoresTheirChanges) {
  ASSERT_NO_FATAL_FAILURE(Open());

  Click(where_, configuration_layout::kDisplayButton);
  const unsigned long display = FindWindow(*server_, "Display Settings", 30);
  ASSERT_NE(display, 0u);
  const WindowGeometry d = GeometryOf(*server_, display);
  Click(d, kTabbedDisplayLayout.showNothing, 8);  // monitor 1 shows nothing
  Screenshot("display-settings-dialog");
  Click(d, kTabbedDisplayLayout.ok);
  ASSERT_TRUE(WaitGone("Display Settings"));

  Click(where_, configuration_layout::kSoundButton);
  const unsigned long sound = FindWindow(*server_, "Sound Settings", 30);
  ASSERT_NE(sound, 0u);
  const WindowGeometry s = GeometryOf(*server_, sound);
  // The sound dialog is smaller than its owner and leaves the owner's OK button in view; while the
  // child is open, a click there does nothing.
  Click(where_, configuration_layout::kOk);
  EXPECT_FALSE(WaitExit(pid_, 0.5).has_value());
  const PixelRect track = ToPixels(sound_layout::kTrackbar);
  Click(s, sound_layout::kTrackbar, -1, track.h - 2);  // the bottom: silent
  Screenshot("sound-dialog");
  Keys("Return");  // the sound dialog's OK stores at once
  ASSERT_TRUE(WaitGone("Sound Settings"));

  // With the children closed, the configuration dialog takes keys again.
  Xdotool(server_->Name(), "mousemove " + std::to_string(where_.x + 20) + " " + std::to_string(where_.y + 150));
  Keys("Return");
  ASSERT_NO_FATAL_FAILURE(ExpectExitZero());
  SettingsStore store(SettingsFile());
  EXPECT_EQ(store.ReadDword(SaverSettings::ScreenKey(0), "Leave Black"), 1u);
  EXPECT_EQ(store.ReadDword(SaverSettings::ScreenKey(1), "Leave Black"), 0u);
  EXPECT_EQ(store.ReadDword(kRegistryKey, "SoundVolume"), 0u);
  EXPECT_EQ(store.ReadDword(kRegistryKey, "PicPos"), 2u);  // OK stores the unchanged "Fill" too
}

// "Get More Screensavers" opens the guide to making a saver; when nothing can open it (no xdg-open
// here), a message box says where the guide is. The box opens centred over the dialog, with a frame.
TEST_F(ConfigurationDialogX11, GuideThatNothingOpensIsNamedInAFramedBoxOverTheDialog) {
  ASSERT_NO_FATAL_FAILURE(Open(0, {{"PATH", (config_ / "empty").string()}}));
  // The visible windows named Tessaloom other than the dialog: the message box, once it is open.
  const auto others = [&] {
    std::vector<unsigned long> found;
    std::istringstream ids(Xdotool(server_->Name(), "search --onlyvisible --name Tessaloom"));
    for (unsigned long id = 0; ids >> id;) {
      if (id != window_) found.push_back(id);
    }
    return found;
  };
  Click(where_, configuration_layout::kMoreButton);
  for (int i = 0; i < 600 && others().empty(); ++i) WaitExit(pid_, 0.05);
  ASSERT_EQ(others().size(), 1u) << ReadText(config_ / "log.txt");
  const WindowGeometry b = GeometryOf(*server_, others()[0]);
  EXPECT_NEAR(b.x + b.width / 2, where_.x + where_.width / 2, 2);
  EXPECT_NEAR(b.y + b.height / 2, where_.y + where_.height / 2, 2);
  // The frame is darker than the box's face.
  EXPECT_LT(Channel(server_->Pixel(b.x, b.y + b.height / 2), 8), 140);
  EXPECT_GT(Channel(server_->Pixel(b.x + 6, b.y + b.height - 4), 8), 200);
  Screenshot("guide-message-box");
  Keys("Return");
  for (int i = 0; i < 600 && !others().empty(); ++i) WaitExit(pid_, 0.05);
  ASSERT_TRUE(others().empty());
  Keys("Escape");
  ASSERT_NO_FATAL_FAILURE(ExpectExitZero());
}

TEST_F(ConfigurationDialogX11, IsOwnedByTheWindowFromTheCommandLine) {
  ::Display* x = server_->Display();
  const unsigned long owner = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 100, 100, 0, 0, 0);
  XSync(x, False);
  struct Case {
    unsigned long parent;
    bool owned;
  };
  // A window that does not exist is ignored rather than taking the dialog down.
  for (const Case& c : {Case{owner, true}, Case{0x3FFFFFF, false}}) {
    SCOPED_TRACE(c.parent);
    ASSERT_NO_FATAL_FAILURE(Open(c.parent));
    Window transientFor = 0;
    XSync(x, False);
    XGetTransientForHint(x, window_, &transientFor);
    EXPECT_EQ(transientFor == c.parent, c.owned);
    Keys("Escape");
    ASSERT_NO_FATAL_FAILURE(ExpectExitZero());
  }
  XDestroyWindow(x, owner);
}

TEST(ConfigurationDialogWithoutDisplay, FailsWithAReasonAndWritesNothing) {
  const fs::path config = fs::temp_directory_path() / "tessaloom-dialog-no-display";
  fs::remove_all(config);
  fs::create_directories(config);
  const pid_t pid = Spawn({DIALOG_CHECK}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "offscreen"},
                                           {"XDG_CONFIG_HOME", config.string()}},
                          (config / "log.txt").string());
  ASSERT_GT(pid, 0);
  const std::optional<int> code = WaitExit(pid, 30);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 1);
  EXPECT_NE(ReadText(config / "log.txt").find("no display"), std::string::npos);
  EXPECT_FALSE(fs::exists(config / "tessaloom" / "settings.reg"));
  fs::remove_all(config);
}

}  // namespace
