/*
 * Forwards the scenes' questions to SaverSettings, feeding each sound reading back as the fallback
 * for the next.
 */
#include "host/scene_settings.h"

#include "host/saver_settings.h"
#include "platform/audio/audio_player.h"

int SaverSceneSettings::PicturePosition() { return static_cast<int>(settings_->ReadPicturePosition()); }

int SaverSceneSettings::MusicLevel() {
  sound_ = settings_->ReadSound(sound_);
  return VolumeToMillibels(sound_.volume, sound_.mute);
}
