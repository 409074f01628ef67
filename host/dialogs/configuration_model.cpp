/*
 * Keeps the chosen picture position in item_ until Ok writes it, while the display settings are
 * edited directly in the shared device list and flag. That is why Cancel has to read those back
 * but can simply drop item_.
 */
#include "host/dialogs/configuration_model.h"

#include "resources/string_table.h"

ConfigurationModel::ConfigurationModel(SaverSettings& settings, DeviceList& list, bool& allScreensSame,
                                       const DevicePreferences& prefs)
    : settings_(&settings), list_(&list), allScreensSame_(&allScreensSame), prefs_(&prefs), item_(0) {
  // Must come before a child dialog can edit the list: these stored values are what Cancel returns
  // to.
  settings_->WriteDisplaySettings(*list_, *allScreensSame_);
  item_ = static_cast<int>(settings_->ReadPicturePosition());
}

std::string_view ConfigurationModel::Caption() { return LoadString(1000); }

void ConfigurationModel::SelectPicturePosition(int item) {
  // Ok casts item_ to the enum unchecked, so an index outside the list must not get in.
  if (item >= 0 && item < static_cast<int>(kPicturePositionItems.size())) item_ = item;
}

DisplaySettingsModel ConfigurationModel::OpenDisplaySettings() const {
  return DisplaySettingsModel(*list_, *allScreensSame_, *prefs_);
}

SoundModel ConfigurationModel::OpenSoundSettings() const { return SoundModel(*settings_); }

void ConfigurationModel::Ok() {
  settings_->WritePicturePosition(static_cast<PicturePositionSetting>(item_));
  settings_->WriteDisplaySettings(*list_, *allScreensSame_);
}

void ConfigurationModel::Cancel() { settings_->ReadDisplaySettings(*list_, *allScreensSame_); }
