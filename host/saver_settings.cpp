/*
 * Translates between the settings store's named values and the program's own structures. Display
 * values live in one subkey per monitor, sound and picture position directly under the main key.
 * Reads overwrite a field only when its value is present, so callers fill in defaults first. The
 * picture position alone is cached in the object; the rest goes to the store at each call.
 * SettingsFolderFor stands apart and chooses the folder name from the program's file name.
 */
#include "host/saver_settings.h"

#include <algorithm>
#include <cctype>

#include "resources/appended_document.h"
std::string SaverSettings::ScreenKey(std::size_t index) { return kRegistryKey + "\\Screen " + std::to_string(index + 1); }

void SaverSettings::ReadDisplaySettings(DeviceList& list, bool& allScreensSame) const {
  if (auto v = store_->ReadDword(kRegistryKey, "AllScreensSame")) allScreensSame = *v != 0;
  for (std::size_t m = 0; m < list.monitors.size(); ++m) {
    const int a = list.monitors[m].adapterIndex;
    // A monitor without an adapter is skipped but still uses up its number: if the first has none,
    // the second is still "Screen 2".
    if (a < 0) continue;
    AdapterEntry& adapter = list.adapters[static_cast<std::size_t>(a)];
    const std::string key = ScreenKey(m);
    AdapterId stored{};
    // An ID of the wrong size is ignored like a missing one; stored then keeps its default value,
    // which the check below accepts as "no adapter recorded".
    if (auto bytes = store_->ReadBinary(key, "Adapter ID"); bytes && bytes->size() == stored.size()) {
      std::copy(bytes->begin(), bytes->end(), stored.begin());
    }
    // Read before the adapter check because it applies to the screen, whichever adapter now drives
    // it.
    if (auto v = store_->ReadDword(key, "Leave Black")) adapter.leaveBlack = *v != 0;
    const bool sameAdapter = stored == adapter.deviceIdentifier || stored == AdapterId{};
    if (!sameAdapter) continue;
    if (auto v = store_->ReadDword(key, "Disable Hardware")) adapter.hardwareDisabled = *v != 0;
    if (auto v = store_->ReadDword(key, "Width")) adapter.userWidth = *v;
    if (auto v = store_->ReadDword(key, "Height")) adapter.userHeight = *v;
    if (auto v = store_->ReadDword(key, "Format")) adapter.userFormat = static_cast<D3DFORMAT>(*v);
  }
}

void SaverSettings::WriteDisplaySettings(const DeviceList& list, bool allScreensSame) {
  store_->WriteDword(kRegistryKey, "AllScreensSame", allScreensSame ? 1 : 0);
  for (std::size_t m = 0; m < list.monitors.size(); ++m) {
    const int a = list.monitors[m].adapterIndex;
    if (a < 0) continue;
    const AdapterEntry& adapter = list.adapters[static_cast<std::size_t>(a)];
    const std::string key = ScreenKey(m);
    store_->WriteDword(key, "Leave Black", adapter.leaveBlack ? 1 : 0);
    store_->WriteDword(key, "Disable Hardware", adapter.hardwareDisabled ? 1 : 0);
    store_->WriteDword(key, "Width", adapter.userWidth);
    store_->WriteDword(key, "Height", adapter.userHeight);
    store_->WriteDword(key, "Format", adapter.userFormat);
    // Written with the mode so that ReadDisplaySettings can tell whether the mode belongs to the
    // adapter it finds.
    store_->WriteBinary(key, "Adapter ID", {adapter.deviceIdentifier.begin(), adapter.deviceIdentifier.end()});
  }
}

// Needs a valid monitor index, since the list is accessed unchecked. The leave-black value and the
// shared AllScreensSame flag stay as stored.
void SaverSettings::WriteUserMode(const DeviceList& list, std::size_t monitor) {
  const int a = list.monitors[monitor].adapterIndex;
  if (a < 0) return;
  const AdapterEntry& adapter = list.adapters[static_cast<std::size_t>(a)];
  const std::string key = ScreenKey(monitor);
  store_->WriteDword(key, "Width", adapter.userWidth);
  store_->WriteDword(key, "Height", adapter.userHeight);
  store_->WriteDword(key, "Format", adapter.userFormat);
  store_->WriteBinary(key, "Adapter ID", {adapter.deviceIdentifier.begin(), adapter.deviceIdentifier.end()});
}

PicturePositionSetting SaverSettings::ReadPicturePosition() {
  if (!picturePosition_) {
    // The clamp keeps the cast within the enum: a stored 7 becomes 2 (Fill), as does a missing
    // value.
    const std::uint32_t v = store_->ReadDword(kRegistryKey, "PicPos").value_or(2);
    picturePosition_ = static_cast<PicturePositionSetting>(std::min<std::uint32_t>(v, 2));
  }
  return *picturePosition_;
}

void SaverSettings::WritePicturePosition(PicturePositionSetting position) {
  // The cache is replaced too, so a later ReadPicturePosition on this object returns the new
  // position without reading the store.
  picturePosition_ = position;
  store_->WriteDword(kRegistryKey, "PicPos", static_cast<std::uint32_t>(position));
}

SoundSettings SaverSettings::ReadSound(const SoundSettings& previous) const {
  SoundSettings sound = previous;
  // The volume is limited to 100 on reading as well as on writing, so a stored 250 reads as 100.
  // Balance passes through unlimited.
  if (const auto volume = store_->ReadDword(kRegistryKey, "SoundVolume")) sound.volume = std::min<std::uint32_t>(*volume, 100);
  if (const auto balance = store_->ReadDword(kRegistryKey, "SoundBalance")) sound.balance = *balance;
  if (const auto mute = store_->ReadDword(kRegistryKey, "MuteSound")) sound.mute = *mute != 0;
  return sound;
}

void SaverSettings::WriteSound(const SoundSettings& sound) {
  store_->WriteDword(kRegistryKey, "SoundVolume", std::min<std::uint32_t>(sound.volume, 100));
  store_->WriteDword(kRegistryKey, "SoundBalance", sound.balance);
  store_->WriteDword(kRegistryKey, "MuteSound", sound.mute ? 1 : 0);
}

std::string SettingsFolderFor(const std::filesystem::path& executable) {
  const std::string name = executable.filename().string();
  // The name becomes a folder, so only letters, digits, '-', '_' and '.' are accepted, and no
  // leading dot, which also rules out "." and "..". A name with a space falls back to "tessaloom".
  // The cast is needed because isalnum is undefined for negative char values.
  const bool usable = !name.empty() && name[0] != '.' && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
  });
  // The executable is examined for a document only once its name has passed.
  return usable && CarriesAppendedDocument(executable) ? name : "tessaloom";
}
