/*
 * Draws the volume dialog afresh on each call of Frame and passes edits straight to the model,
 * which holds the state between frames. The locals given to the controls are copies read back from
 * the model each time. Frame returns true while the dialog stays open; OK, Cancel or a close
 * request tells the model how it ended and returns false.
 */
#include "host/dialogs/dialog_controls.h"
#include "host/dialogs/dialog_views.h"

namespace {

namespace layout = sound_layout;

class SoundView final : public DialogView {
 public:
  explicit SoundView(SoundModel model) : model_(std::move(model)) {}

  DialogWindowDesc Window() const override {
    return {"Sound Settings", DialogWidthPixels(layout::kWidth), DialogHeightPixels(layout::kHeight)};
  }

  bool Frame(DialogContext& context) override {
    bool ok = PushButton("OK", 1, layout::kOk, true);
    bool cancel = PushButton("Cancel", 2, layout::kCancel);
    int position = model_.TrackbarPosition();
    if (VerticalTrackbar(1021, &position, SoundModel::kTrackbarMin, SoundModel::kTrackbarMax, SoundModel::kTickFrequency,
                         layout::kTrackbar)) {
      model_.SetTrackbarPosition(position);
    }
    GroupBox("Volume", layout::kVolumeGroup);
    bool mute = model_.Mute();
    if (CheckBox("Mute", 1022, &mute, layout::kMute)) model_.SetMute(mute);
    ok = ok || EnterPressed();
    cancel = cancel || EscapePressed();
    // Edits from this same frame have already reached the model here. OK is tested first, so it
    // wins when both answers arrive together.
    if (ok) {
      model_.Ok();
      return false;
    }
    if (cancel || context.CloseRequested()) {
      model_.Cancel();
      return false;
    }
    return true;
  }

 private:
  SoundModel model_;
};

}  // namespace

std::shared_ptr<DialogView> MakeSoundView(SoundModel model) { return std::make_shared<SoundView>(std::move(model)); }
