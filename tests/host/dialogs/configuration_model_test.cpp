/*
 * Checks how choices made in the configuration dialog travel between the settings file, the device
 * list in memory and the models of the dialogs opened from it. A test builds a store on its own
 * temporary file, a settings object over that store, a device list and a flag, and passes the last
 * three to the model. The display model edits the list and the flag in memory, and the
 * configuration model's Ok or Cancel then decides what becomes of those edits. The assertions look
 * at both ends, the store and the list.
 */
#include <gtest/gtest.h>

#include "host/dialogs/configuration_model.h"
#include "resources/string_table.h"
#include "tests/host/dialogs/fake_devices.h"
#include "tests/host/dialogs/settings_fixture.h"

namespace {

using ConfigurationModelTest = SettingsFileTest;

const DevicePreferences kPrefs{};

// Nothing but the constructor runs before the checks, so the values found in the store were
// written by opening the model. The picture position is left out of that write and stays absent.
TEST_F(ConfigurationModelTest, OpeningOnAFreshAccountWritesTheDisplaySettings) {
  SettingsStore store(File());
  SaverSettings settings(store);
  DeviceList list = ThreeMonitorsTwoAdapters();
  bool allSame = false;
  const ConfigurationModel model(settings, list, allSame, kPrefs);

  EXPECT_EQ(ConfigurationModel::Caption(), LoadString(1000));
  EXPECT_EQ(model.PicturePositionItem(), 2);  // "Fill" when nothing is stored
  EXPECT_FALSE(store.ReadDword(kRegistryKey, "PicPos"));
  EXPECT_EQ(store.ReadDword(kRegistryKey, "AllScreensSame"), 0u);
  for (std::size_t m : {0u, 1u}) {
    const std::string key = SaverSettings::ScreenKey(m);
    for (const char* name : {"Leave Black", "Disable Hardware", "Width", "Height", "Format"}) {
      EXPECT_EQ(store.ReadDword(key, name), 0u) << key << " " << name;
    }
    // The first two adapters are filled with different identifier bytes, 0xA1 and 0xB2, so
    // identifiers stored under swapped keys would fail. The ASSERT has to come before the optional
    // is dereferenced.
    const auto id = store.ReadBinary(key, "Adapter ID");
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, std::vector<std::uint8_t>(list.adapters[m].deviceIdentifier.begin(),
                                             list.adapters[m].deviceIdentifier.end()));
  }
  EXPECT_FALSE(store.ReadDword(SaverSettings::ScreenKey(2), "Width"));  // no adapter, no values
}

TEST_F(ConfigurationModelTest, DropDownShowsTheStoredPicturePosition) {
  for (std::uint32_t stored : {0u, 1u, 2u}) {
    SettingsStore store(File());
    store.WriteDword(kRegistryKey, "PicPos", stored);
    SaverSettings settings(store);
    DeviceList list = ThreeMonitorsTwoAdapters();
    bool allSame = false;
    ConfigurationModel model(settings, list, allSame, kPrefs);
    EXPECT_EQ(model.PicturePositionItem(), static_cast<int>(stored));
    // The valid items are 0 to 2, so 3 is just past the end and -1 just before the start. Both
    // must leave the selection as it was.
    model.SelectPicturePosition(3);  // not an item
    model.SelectPicturePosition(-1);
    EXPECT_EQ(model.PicturePositionItem(), static_cast<int>(stored));
  }
  EXPECT_STREQ(kPicturePositionItems[0], "Stretch");
  EXPECT_STREQ(kPicturePositionItems[1], "Fit");
  EXPECT_STREQ(kPicturePositionItems[2], "Fill");
}

TEST_F(ConfigurationModelTest, OkStoresThePicturePositionAndWhatTheDisplayDialogChanged) {
  SettingsStore store(File());
  SaverSettings settings(store);
  DeviceList list = ThreeMonitorsTwoAdapters();
  bool allSame = false;
  ConfigurationModel model(settings, list, allSame, kPrefs);
  model.SelectPicturePosition(1);
  DisplaySettingsModel display = model.OpenDisplaySettings();
  display.SelectTab(1);
  // Item 0 is the automatic entry, so item 2 is the second mode of the adapter, 640 by 480 in
  // R5G6B5. Those are the values expected under screen key 1 below.
  display.SelectMode(2);
  display.SetReverseOrder(true);
  display.Ok();
  EXPECT_FALSE(store.ReadDword(kRegistryKey, "PicPos"));  // nothing stored before OK
  model.Ok();

  EXPECT_EQ(store.ReadDword(kRegistryKey, "PicPos"), 1u);
  EXPECT_EQ(settings.ReadPicturePosition(), PicturePositionSetting::Fit);
  EXPECT_EQ(store.ReadDword(kRegistryKey, "AllScreensSame"), 1u);
  EXPECT_EQ(store.ReadDword(SaverSettings::ScreenKey(1), "Width"), 640u);
  EXPECT_EQ(store.ReadDword(SaverSettings::ScreenKey(1), "Format"), static_cast<std::uint32_t>(D3DFMT_R5G6B5));
}

TEST_F(ConfigurationModelTest, CancelDropsUnstoredDisplayChangesAndThePicturePosition) {
  SettingsStore store(File());
  store.WriteDword(kRegistryKey, "PicPos", 0);
  store.WriteDword(SaverSettings::ScreenKey(0), "Width", 800);
  store.WriteDword(SaverSettings::ScreenKey(0), "Height", 600);
  store.WriteDword(SaverSettings::ScreenKey(0), "Format", D3DFMT_A8R8G8B8);
  SaverSettings settings(store);
  DeviceList list = ThreeMonitorsTwoAdapters();
  bool allSame = false;
  // Loads the stored 800 by 600 mode into the list before the model opens, so that Cancel has
  // something other than defaults to bring back.
  settings.ReadDisplaySettings(list, allSame);

  ConfigurationModel model(settings, list, allSame, kPrefs);
  model.SelectPicturePosition(1);
  DisplaySettingsModel display = model.OpenDisplaySettings();
  display.SelectMode(0);           // back to automatic
  display.SetShowNothing(true);
  display.SetReverseOrder(true);
  display.Ok();                    // kept in memory only
  model.Cancel();

  EXPECT_EQ(list.adapters[0].userWidth, 800u);
  EXPECT_EQ(list.adapters[0].userFormat, D3DFMT_A8R8G8B8);
  EXPECT_FALSE(list.adapters[0].leaveBlack);
  EXPECT_FALSE(allSame);
  EXPECT_EQ(store.ReadDword(kRegistryKey, "PicPos"), 0u);
  EXPECT_EQ(store.ReadDword(SaverSettings::ScreenKey(0), "Leave Black"), 0u);
}

TEST_F(ConfigurationModelTest, SoundDialogWorksOnTheSameSettings) {
  SettingsStore store(File());
  SaverSettings settings(store);
  DeviceList list = ThreeMonitorsTwoAdapters();
  bool allSame = false;
  const ConfigurationModel model(settings, list, allSame, kPrefs);
  // The sound model stores on its own Ok. The configuration model's Ok is not called here, unlike
  // in the display test.
  SoundModel sound = model.OpenSoundSettings();
  // Position 25 comes out as 75, which is 100 - 25. A position of 50 would not show whether the
  // scale is turned round.
  sound.SetTrackbarPosition(25);
  sound.Ok();
  EXPECT_EQ(store.ReadDword(kRegistryKey, "SoundVolume"), 75u);
}

}  // namespace
