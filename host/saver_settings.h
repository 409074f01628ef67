// The saver's settings: sound, picture position, the dual-monitor option and the display settings of
// each monitor, kept under one key path in the settings store. A missing value leaves the current one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "host/device_list.h"
#include "platform/settings/settings_store.h"

inline const std::string kRegistryKey = "Software\\Corvanti\\Tessaloom\\Screensaver";

// The folder of the settings file (SettingsStore::DefaultPath) for the program `executable`: a saver
// made by `tessaloom-doc pack` keeps its own settings under its own file name, so that two packed
// savers, and the plain player, do not share them; every other copy uses "tessaloom".
std::string SettingsFolderFor(const std::filesystem::path& executable);

enum class PicturePositionSetting : std::uint32_t { Stretch = 0, Fit = 1, Fill = 2 };

struct SoundSettings {
  std::uint32_t volume = 100;  // 0 … 100
  std::uint32_t balance = 50;  // stored, never applied
  bool mute = false;
};

class SaverSettings {
 public:
  explicit SaverSettings(SettingsStore& store) : store_(&store) {}

  // The subkey of monitor `index` (0-based): "...\Screen 1" for the first.
  static std::string ScreenKey(std::size_t index);

  // The dual-monitor flag and, for every monitor with an adapter, its user mode, leave-black and
  // hardware choice. Mode and hardware choice are taken only when they were stored for the same adapter
  // (or for none); leave-black always is.
  void ReadDisplaySettings(DeviceList& list, bool& allScreensSame) const;
  void WriteDisplaySettings(const DeviceList& list, bool allScreensSame);
  // Stores the user mode of monitor `monitor`'s adapter, after a full-screen start had to step down to
  // find a mode that works, so that the next start takes it directly.
  void WriteUserMode(const DeviceList& list, std::size_t monitor);

  // Read once and cached: a change takes effect at the next start. Default Fill; values beyond Fill
  // read as Fill.
  PicturePositionSetting ReadPicturePosition();
  void WritePicturePosition(PicturePositionSetting position);

  // Read afresh every time, so a track start sees what the sound dialog stored. A value missing from
  // the store keeps its value in `previous` (the defaults, unless the caller held earlier values).
  SoundSettings ReadSound(const SoundSettings& previous = {}) const;
  void WriteSound(const SoundSettings& sound);

 private:
  SettingsStore* store_;
  std::optional<PicturePositionSetting> picturePosition_;
};
