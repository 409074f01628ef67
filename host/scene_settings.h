// The scenes' view of the saver's settings: the picture position and the music level, read from the
// settings store under the saver's key ("PicPos", "SoundVolume", "MuteSound").
#pragma once

#include "host/saver_settings.h"
#include "host/unit_scenes.h"

class SaverSceneSettings final : public SceneSettings {
 public:
  explicit SaverSceneSettings(SaverSettings& settings) : settings_(&settings) {}
  // Read once per process and then kept (SaverSettings caches it).
  int PicturePosition() override;
  // Read afresh at every track start; a value missing from the store keeps the one the last track
  // started with.
  int MusicLevel() override;

 private:
  SaverSettings* settings_;
  SoundSettings sound_;  // as of the last track start
};
