// A settings file that is damaged, empty, a directory, a named pipe (which a read would wait on for
// ever), or that sits where no folder can be made, never stops the saver or the dialogs: the player
// still renders its frames with the default settings and says so in at most one line, and the dialogs
// open with the defaults and take OK and Cancel without throwing.
//
// Tests run as root, where taking the read permission away stops nothing; a directory or a pipe in the
// file's place, and a file in the place of its folder, stand in for files that cannot be read or written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "host/dialogs/configuration_model.h"
#include "host/dialogs/sound_model.h"
#include "host/saver_settings.h"
#include "platform/image/picture.h"
#include "platform/settings/settings_store.h"
#include "quadrant_picture.h"
#include "tests/host/dialogs/fake_devices.h"
#include "tools/document_builder.h"

namespace {

namespace fs = std::filesystem;

struct Damage {
  const char* name;
  std::function<void(const fs::path& config)> make;  // lays the damage out under XDG_CONFIG_HOME
  bool warns;                                          // the player reads the file, so it must say so
};

void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

const Damage kDamages[] = {
    {"damaged", [](const fs::path& c) { WriteText(c / "tessaloom" / "settings.reg", "\x01\x02 not settings\n[x"); }, true},
    {"empty", [](const fs::path& c) { WriteText(c / "tessaloom" / "settings.reg", ""); }, false},
    {"directory", [](const fs::path& c) { fs::create_directories(c / "tessaloom" / "settings.reg"); }, true},
    {"pipe", [](const fs::path& c) { ASSERT_EQ(::mkfifo((c / "tessaloom" / "settings.reg").c_str(), 0600), 0); }, true},
    {"folder is a file",
     [](const fs::path& c) {
       fs::remove_all(c / "tessaloom");
       WriteText(c / "tessaloom", "not a folder");
     },
     false},
    {"config home is a file",
     [](const fs::path& c) {
       fs::remove_all(c);
       WriteText(c, "not a folder");
     },
     false},
};

class DamagedSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("tessaloom-damaged-settings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A fresh XDG_CONFIG_HOME with `damage` laid out in it.
  fs::path Config(const Damage& damage) {
    const fs::path config = folder_ / (std::string("config-") + std::to_string(++configs_));
    fs::create_directories(config / "tessaloom");
    damage.make(config);
    return config;
  }

  fs::path folder_;
  int configs_ = 0;
};

// The pixel at (x, y) of a decoded frame.
Rgb PixelAt(const Picture& p, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* px = &p.levels[0].bytes[y * p.levels[0].pitch + x * 4];  // B, G, R, A
  return {px[2], px[1], px[0]};
}

// One player run for each kind of damage.
class PlayerWithDamagedSettings : public DamagedSettingsTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(PlayerWithDamagedSettings, RendersWithTheDefaultsAndWarnsAtMostOnce) {
  const Damage& damage = kDamages[GetParam()];
  DocumentDescription d;
  d.slides = {{.display = 30, .name = u"Quadrants", .picturePath = u"q.bmp", .pictureNumber = 1}};
  d.pictures = {{u"q.bmp", 1, QuadrantBmp()}};
  const std::vector<std::uint8_t> bytes = BuildDocument(d);
  const fs::path document = folder_ / "doc.dds";
  std::ofstream(document, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));

  const fs::path config = Config(damage);
  const fs::path frames = folder_ / "frames";
  const fs::path errFile = folder_ / "stderr.txt";
  const std::string command = "XDG_CONFIG_HOME='" + config.string() + "' " + TESSALOOM_PLAYER + " --document '" +
                              document.string() + "' --render '" + frames.string() +
                              "' --frames 2 --size 160x90 >/dev/null 2>'" + errFile.string() + "'";
  const int status = std::system(command.c_str());
  std::ifstream in(errFile);
  const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(WEXITSTATUS(status), 0) << err;

  std::size_t warnings = 0;
  for (auto at = err.find("settings file"); at != std::string::npos; at = err.find("settings file", at + 1)) ++warnings;
  EXPECT_EQ(warnings, damage.warns ? 1u : 0u) << err;

  for (const char* name : {"frame_00001.png", "frame_00002.png"}) {
    std::ifstream png(frames / name, std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
    const Picture frame = DecodePicture(file);
    ASSERT_FALSE(frame.levels.empty()) << name << ": " << frame.error;
    // The default position, Fill, covers the 16:9 frame with the 4:3 picture: no black strip at the
    // left edge, where Fit would leave one.
    const Rgb edge = PixelAt(frame, 1, 20);
    EXPECT_GT(edge.r + edge.g + edge.b, 150) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryDamage, PlayerWithDamagedSettings, ::testing::Range<std::size_t>(0, std::size(kDamages)),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                           std::string name = kDamages[param.param].name;
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

TEST_F(DamagedSettingsTest, DialogsOpenWithTheDefaultsAndTakeOkAndCancel) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    const fs::path config = Config(damage);
    const fs::path file = config / "tessaloom" / "settings.reg";
    const fs::file_type before = fs::symlink_status(file).type();
    SettingsStore store(file);
    SaverSettings settings(store);
    DeviceList list;
    list.adapters = {FakeAdapter(0, 1)};
    list.monitors.resize(1);
    list.monitors[0].adapterIndex = 0;
    bool allSame = false;
    const DevicePreferences prefs{};

    ConfigurationModel configuration(settings, list, allSame, prefs);  // opening writes the display settings
    EXPECT_EQ(configuration.PicturePositionItem(), 2);                // Fill
    SoundModel sound = configuration.OpenSoundSettings();
    EXPECT_EQ(sound.TrackbarPosition(), 0);  // volume 100
    EXPECT_FALSE(sound.Mute());
    sound.SetTrackbarPosition(30);
    sound.Ok();
    configuration.SelectPicturePosition(0);
    configuration.Ok();
    configuration.Cancel();

    // What stood in the file's place is left alone; a damaged file was kept beside the new one.
    if (before == fs::file_type::directory || before == fs::file_type::fifo) {
      EXPECT_EQ(fs::symlink_status(file).type(), before);
    }
    if (std::string(damage.name) == "damaged") {
      EXPECT_TRUE(fs::exists(config / "tessaloom" / "settings.reg.damaged"));
      EXPECT_EQ(store.ReadDword(kRegistryKey, "SoundVolume"), 70u);
    }
  }
}

}  // namespace
