/*
 * Converts the stored volume to a trackbar position and back: volume 70 gives position 30, and Ok
 * writes 100 − 30 = 70.
 */
#include "host/dialogs/sound_model.h"

#include <algorithm>

SoundModel::SoundModel(SaverSettings& settings)
    : settings_(&settings), sound_(settings.ReadSound()), position_(kTrackbarMax - static_cast<int>(sound_.volume)) {}

void SoundModel::SetTrackbarPosition(int position) { position_ = std::clamp(position, kTrackbarMin, kTrackbarMax); }

void SoundModel::Ok() {
  SoundSettings sound = sound_;
  sound.volume = static_cast<std::uint32_t>(kTrackbarMax - position_);
  settings_->WriteSound(sound);
}
