// The scenes' view of the saver's settings: the picture position and the music level, read from the
// settings store under the saver's key ("PicPos", "SoundVolume", "MuteSound").
#pragma once

#include "host/unit_scenes.h"

class SaverSettings;

class SaverSceneSettings final : public SceneSettings {
 public:
  explicit SaverSceneSettings(SaverSettings& settings) : settings_(&settings) {}
  // Read once per process and then kept (SaverSettings caches it).
  int PicturePosition() override;
  // Read afresh at every track start.
  int MusicLevel() override;

 private:
  SaverSettings* settings_;
};
