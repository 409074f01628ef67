/*
 * Drives the sound dialog's model against a real settings file, with no window involved. Values go
 * into the store first, SaverSettings wraps it, and the model is built from that. What the model
 * shows, or what the store holds after Ok or Cancel, is then checked.
 */
#include <gtest/gtest.h>

#include <optional>

#include "host/dialogs/sound_model.h"
#include "tests/host/dialogs/settings_fixture.h"

namespace {

using SoundModelTest = SettingsFileTest;

TEST_F(SoundModelTest, OpensWithTheTrackbarTopAsLoud) {
  struct Case {
    std::optional<std::uint32_t> volume, mute;
    int position;
    bool muted;
  };
  // The position is 100 minus the volume, so a stored 30 opens at 70.
  const Case cases[] = {
      {std::nullopt, std::nullopt, 0, false},  // defaults: full volume, not muted
      {30, 1, 70, true},
      {0, 0, 100, false},
      {250, 0, 0, false},  // out of range reads as full volume
  };
  for (const Case& c : cases) {
    // Starts each case without a file, so values written by the case before cannot stand in for
    // absent ones.
    std::filesystem::remove(File());
    SettingsStore store(File());
    if (c.volume) store.WriteDword(kRegistryKey, "SoundVolume", *c.volume);
    if (c.mute) store.WriteDword(kRegistryKey, "MuteSound", *c.mute);
    SaverSettings settings(store);
    const SoundModel model(settings);
    // On failure, 999 marks a case with no stored volume.
    EXPECT_EQ(model.TrackbarPosition(), c.position) << c.volume.value_or(999);
    EXPECT_EQ(model.Mute(), c.muted);
  }
}

TEST_F(SoundModelTest, OkStoresVolumeAndMuteAndKeepsTheBalance) {
  struct Case {
    int position;
    bool mute;
    std::uint32_t volume;
  };
  // Positions outside 0 to 100 are clamped before the inversion: -5 stores 100 and 130 stores 0.
  const Case cases[] = {{0, false, 100}, {100, true, 0}, {35, false, 65}, {-5, false, 100}, {130, false, 0}};
  for (const Case& c : cases) {
    SettingsStore store(File());
    store.WriteDword(kRegistryKey, "SoundBalance", 17);
    SaverSettings settings(store);
    SoundModel model(settings);
    model.SetTrackbarPosition(c.position);
    model.SetMute(c.mute);
    model.Ok();
    EXPECT_EQ(store.ReadDword(kRegistryKey, "SoundVolume"), c.volume) << c.position;
    EXPECT_EQ(store.ReadDword(kRegistryKey, "MuteSound"), c.mute ? 1u : 0u);
    EXPECT_EQ(store.ReadDword(kRegistryKey, "SoundBalance"), 17u);
  }
}

TEST_F(SoundModelTest, CancelStoresNothing) {
  SettingsStore store(File());
  store.WriteDword(kRegistryKey, "SoundVolume", 40);
  SaverSettings settings(store);
  SoundModel model(settings);
  model.SetTrackbarPosition(0);
  model.SetMute(true);
  model.Cancel();
  EXPECT_EQ(store.ReadDword(kRegistryKey, "SoundVolume"), 40u);
  // Nothing wrote this value beforehand, so a 1 here could only come from the cancelled mute.
  EXPECT_FALSE(store.ReadDword(kRegistryKey, "MuteSound"));
}

}  // namespace
