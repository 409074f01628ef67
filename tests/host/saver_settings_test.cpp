/*
 * Round trips of the saver's settings through a settings file in a temporary folder that belongs
 * to the running test. Values go in through SaverSettings or straight into the SettingsStore
 * beneath it, and come back through the same object or a newly made one. Which object reads
 * matters: an older one may answer from its cache, a new one has to go to the store. The last test
 * adds SaverSceneSettings on top, which remembers a music level that the other two no longer have.
 */
#include <gtest/gtest.h>

#include "host/saver_settings.h"
#include "host/scene_settings.h"
#include "platform/audio/audio_player.h"

namespace {

namespace fs = std::filesystem;

class SaverSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = fs::temp_directory_path() /
            ("tessaloom-saver-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) /
            "settings.reg";
    // A run that was killed leaves its folder behind, and its values would then stand where the
    // tests expect defaults. The folder carries the test's name, so removing it touches no other
    // test's file.
    fs::remove_all(file_.parent_path());
  }
  void TearDown() override { fs::remove_all(file_.parent_path()); }

  // Three monitors share two adapters, so the two numberings differ: adapter 1 belongs to monitor
  // 2. Keys numbered by adapter instead of by monitor would show up as a mismatch.
  static DeviceList TwoMonitors() {
    DeviceList list;
    list.monitors.resize(3);
    list.monitors[0].adapterIndex = 0;
    list.monitors[2].adapterIndex = 1;  // the middle monitor has no adapter
    list.adapters.resize(2);
    list.adapters[0].deviceIdentifier[0] = 0xA0;
    list.adapters[1].deviceIdentifier[0] = 0xB0;
    return list;
  }
  fs::path file_;
};

TEST_F(SaverSettingsTest, DisplaySettingsFollowTheirAdapter) {
  SettingsStore store(file_);
  SaverSettings settings(store);
  DeviceList list = TwoMonitors();
  list.adapters[1].leaveBlack = true;
  list.adapters[1].hardwareDisabled = true;
  list.adapters[1].userWidth = 1280;
  list.adapters[1].userHeight = 720;
  list.adapters[1].userFormat = D3DFMT_X8R8G8B8;
  settings.WriteDisplaySettings(list, true);
  // One subkey per monitor with an adapter, named by the monitor's place.
  EXPECT_EQ(store.ReadDword(SaverSettings::ScreenKey(0), "Width"), 0u);
  // Absent is not the same as zero: screen 0 has a stored width of 0, while screen 1 has no value
  // at all.
  EXPECT_FALSE(store.ReadDword(SaverSettings::ScreenKey(1), "Width"));
  EXPECT_EQ(store.ReadDword(SaverSettings::ScreenKey(2), "Width"), 1280u);
  EXPECT_EQ(store.ReadBinary(SaverSettings::ScreenKey(2), "Adapter ID")->at(0), 0xB0);

  DeviceList same = TwoMonitors();
  // Starts as the opposite of the `true` written above, so the check holds only if the read sets
  // it.
  bool allSame = false;
  settings.ReadDisplaySettings(same, allSame);
  EXPECT_TRUE(allSame);
  EXPECT_TRUE(same.adapters[1].leaveBlack);
  EXPECT_TRUE(same.adapters[1].hardwareDisabled);
  EXPECT_EQ(same.adapters[1].userHeight, 720u);
  EXPECT_EQ(same.adapters[1].userFormat, D3DFMT_X8R8G8B8);

  // Another graphics card: only the leave-black choice carries over.
  DeviceList moved = TwoMonitors();
  moved.adapters[1].deviceIdentifier[0] = 0xC0;
  settings.ReadDisplaySettings(moved, allSame);
  EXPECT_TRUE(moved.adapters[1].leaveBlack);
  EXPECT_FALSE(moved.adapters[1].hardwareDisabled);
  EXPECT_EQ(moved.adapters[1].userWidth, 0u);

  // Values stored without an adapter identity count for any adapter.
  store.WriteBinary(SaverSettings::ScreenKey(2), "Adapter ID", std::vector<std::uint8_t>(16, 0));
  // The same list is read again, its identity still 0xC0: the width goes from 0 to 1280 only
  // because the stored identity changed.
  settings.ReadDisplaySettings(moved, allSame);
  EXPECT_EQ(moved.adapters[1].userWidth, 1280u);
}

TEST_F(SaverSettingsTest, PicturePositionIsCachedAndSoundIsNot) {
  SettingsStore store(file_);
  SaverSettings settings(store);
  EXPECT_EQ(settings.ReadPicturePosition(), PicturePositionSetting::Fill);  // default
  store.WriteDword(kRegistryKey, "PicPos", 1);
  EXPECT_EQ(settings.ReadPicturePosition(), PicturePositionSetting::Fill);  // cached until the next start
  // A new object on the same store has no cached value yet, so it sees the 1 that `settings` does
  // not.
  EXPECT_EQ(SaverSettings(store).ReadPicturePosition(), PicturePositionSetting::Fit);
  settings.WritePicturePosition(PicturePositionSetting::Stretch);
  EXPECT_EQ(settings.ReadPicturePosition(), PicturePositionSetting::Stretch);
  store.WriteDword(kRegistryKey, "PicPos", 7);
  // 7 is no known position and falls back to the default. It takes a new object to see this,
  // because `settings` would still answer Stretch.
  EXPECT_EQ(SaverSettings(store).ReadPicturePosition(), PicturePositionSetting::Fill);

  const SoundSettings defaults = settings.ReadSound();
  EXPECT_EQ(defaults.volume, 100u);
  EXPECT_EQ(defaults.balance, 50u);
  EXPECT_FALSE(defaults.mute);
  settings.WriteSound({40, 50, true});
  const SoundSettings read = settings.ReadSound();
  EXPECT_EQ(read.volume, 40u);
  EXPECT_EQ(read.balance, 50u);  // kept as it was, not zeroed
  EXPECT_TRUE(read.mute);
}

TEST_F(SaverSettingsTest, ATrackStartWithTheSoundValuesGoneKeepsTheLevelTheLastTrackHad) {
  SettingsStore store(file_);
  SaverSettings settings(store);
  SaverSceneSettings scenes(settings);
  EXPECT_EQ(scenes.MusicLevel(), VolumeToMillibels(100, false));  // nothing stored: the defaults
  settings.WriteSound({40, 50, false});
  // This read is needed as well as checked: it makes 40 the last level known to `scenes`. Without
  // it, the level left from the first call would be that of volume 100.
  EXPECT_EQ(scenes.MusicLevel(), VolumeToMillibels(40, false));
  fs::remove(file_);  // the values are gone (the file deleted or emptied by hand)
  EXPECT_EQ(scenes.MusicLevel(), VolumeToMillibels(40, false));
  // The object that wrote 40 now reads 100, so SaverSettings keeps no copy of the sound values.
  EXPECT_EQ(settings.ReadSound().volume, 100u);  // the dialog still starts from the defaults
}

}  // namespace
