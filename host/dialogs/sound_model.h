// What the sound dialog shows and stores: a volume trackbar and a mute check box.
//
// The trackbar is vertical with its top as loud, so its position is 100 − volume. Opening reads the
// stored values; OK stores volume and mute (the balance stays as it was read, since the dialog has no
// control for it); Cancel stores nothing.
#pragma once

#include "host/saver_settings.h"

class SoundModel {
 public:
  static constexpr int kTrackbarMin = 0;
  static constexpr int kTrackbarMax = 100;
  static constexpr int kTickFrequency = 10;

  // Reads the sound values; `settings` must outlive the model.
  explicit SoundModel(SaverSettings& settings);

  int TrackbarPosition() const { return position_; }
  void SetTrackbarPosition(int position);  // clamped to 0 … 100
  bool Mute() const { return sound_.mute; }
  void SetMute(bool mute) { sound_.mute = mute; }

  void Ok();
  void Cancel() {}

 private:
  SaverSettings* settings_;
  SoundSettings sound_;
  int position_;
};
