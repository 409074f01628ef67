// What the configuration dialog does, without any drawing: the picture-position choice and the
// storing or dropping of the display settings that its child dialogs edit in memory.
//
// Opening writes the current display settings, so a first run leaves a complete set of values behind.
// OK stores the picture position and the display settings; Cancel reads the display settings back,
// undoing whatever the display-settings dialog changed since they were last stored.
#pragma once

#include <array>
#include <string_view>

#include "host/dialogs/display_settings_model.h"
#include "host/dialogs/sound_model.h"
#include "host/saver_settings.h"

// The drop-down's items, in the order of PicturePositionSetting's values.
inline constexpr std::array<const char*, 3> kPicturePositionItems = {"Stretch", "Fit", "Fill"};

class ConfigurationModel {
 public:
  // Everything referenced must outlive the model.
  ConfigurationModel(SaverSettings& settings, DeviceList& list, bool& allScreensSame, const DevicePreferences& prefs);

  // The caption: the saver's name from the string table.
  static std::string_view Caption();

  int PicturePositionItem() const { return item_; }
  void SelectPicturePosition(int item);  // ignored outside 0 … 2

  // The child dialogs, each over the same settings and device list.
  DisplaySettingsModel OpenDisplaySettings() const;
  SoundModel OpenSoundSettings() const;

  void Ok();
  void Cancel();

 private:
  SaverSettings* settings_;
  DeviceList* list_;
  bool* allScreensSame_;
  const DevicePreferences* prefs_;
  int item_;
};
