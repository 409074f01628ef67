#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/dialogs/dialog_controls.h"
#include "host/dialogs/dialog_views.h"
#include "host/dialogs/web_page.h"
#include "platform/image/picture.h"
#include "resources/program_resources.h"

namespace {

namespace layout = configuration_layout;

class ConfigurationView final : public DialogView {
 public:
  ConfigurationView(SaverSettings& settings, DeviceList& list, bool& allScreensSame, const DevicePreferences& prefs)
      : settings_(&settings),
        list_(&list),
        allScreensSame_(&allScreensSame),
        prefs_(&prefs),
        pictureItems_(kPicturePositionItems.begin(), kPicturePositionItems.end()) {}

  DialogWindowDesc Window() const override {
    return {std::string(ConfigurationModel::Caption()), DialogWidthPixels(layout::kWidth),
            DialogHeightPixels(layout::kHeight)};
  }

  bool Frame(DialogContext& context) override {
    if (!model_) model_.emplace(*settings_, *list_, *allScreensSame_, *prefs_);
    // An Escape that closes the open list belongs to the list, not to the dialog.
    const bool keysForDialog = !popupOpen_ && !AnyPopupOpen();
    DrawPicture(context);
    DrawHeading();

    bool ok = PushButton("OK", 1, layout::kOk, true);
    bool cancel = PushButton("Cancel", 2, layout::kCancel);
    GroupBox("Image Settings", layout::kImageGroup);
    Label("Picture position:", layout::kPictureLabel);
    std::size_t item = static_cast<std::size_t>(model_->PicturePositionItem());
    if (DropDownList(1023, pictureItems_, &item, layout::kPictureList)) {
      model_->SelectPicturePosition(static_cast<int>(item));
    }
    GroupBox("Display Settings", layout::kDisplayGroup);
    if (PushButton("&Display Settings...", 1006, layout::kDisplayButton)) {
      context.OpenModal(MakeDisplaySettingsView(model_->OpenDisplaySettings()));
    }
    GroupBox("Sound Settings", layout::kSoundGroup);
    if (PushButton("&Sound Settings...", 1007, layout::kSoundButton)) {
      context.OpenModal(MakeSoundView(model_->OpenSoundSettings()));
    }
    if (PushButton("Get More Screensavers", 1017, layout::kMoreButton)) OpenSaverGuide(context);
    popupOpen_ = AnyPopupOpen();

    if (keysForDialog) {
      ok = ok || EnterPressed();
      cancel = cancel || EscapePressed();
    }
    if (ok) {
      model_->Ok();
      return false;
    }
    if (cancel || context.CloseRequested()) {
      model_->Cancel();
      return false;
    }
    return true;
  }

 private:
  // More savers are made by the user: the button opens the installed guide to making one, and says where
  // the guide is (or that it is missing) when nothing opens it.
  static void OpenSaverGuide(DialogContext& context) {
    std::error_code ec;
    const auto guide = SaverGuideBeside(std::filesystem::read_symlink("/proc/self/exe", ec));
    if (guide && OpenWebPage("file://" + guide->string())) return;
    context.OpenModal(MakeMessageBoxView(
        std::string(ConfigurationModel::Caption()),
        guide ? "Nothing could open the guide to making your own screen saver. It is " + guide->string() + "."
              : "The guide to making your own screen saver is not installed here. It is docs/making-a-saver.md "
                "in Tessaloom's sources, and share/doc/tessaloom/ of an installed copy."));
  }

  // The saver's name and what it does, to the right of the picture.
  static void DrawHeading() {
    const PixelRect heading = ToPixels(layout::kHeading), blurb = ToPixels(layout::kBlurb);
    ImGui::SetCursorPos({heading.x, heading.y});
    ImGui::TextUnformatted(ConfigurationModel::Caption().data(),
                           ConfigurationModel::Caption().data() + ConfigurationModel::Caption().size());
    ImGui::SetCursorPos({blurb.x, blurb.y});
    ImGui::PushTextWrapPos(blurb.x + blurb.w);
    ImGui::TextDisabled("Animated slides of pictures with effects, particles and music. The button below "
                        "shows how to make your own.");
    ImGui::PopTextWrapPos();
  }

  // The program's own picture at its natural size, under the controls. Decoded once; a picture that
  // does not decode is simply not shown.
  void DrawPicture(DialogContext& context) {
    if (!pictureTried_) {
      pictureTried_ = true;
      const Picture picture = DecodePicture(FindProgramResource("DDS", 120));
      if (picture.ok()) {
        picture_ = context.UploadPicture(picture);
        pictureSize_ = {static_cast<float>(picture.width), static_cast<float>(picture.height)};
      }
    }
    if (picture_ == nullptr) return;
    const ImVec2 o = ImGui::GetWindowPos();
    const ImVec2 min{o.x + layout::kPictureX, o.y + layout::kPictureY};
    ImGui::GetWindowDrawList()->AddImage(picture_, min, {min.x + pictureSize_.x, min.y + pictureSize_.y});
  }

  SaverSettings* settings_;
  DeviceList* list_;
  bool* allScreensSame_;
  const DevicePreferences* prefs_;
  std::optional<ConfigurationModel> model_;  // made on the first frame, when the window is open
  std::vector<std::string> pictureItems_;
  bool popupOpen_ = false;  // as of the last frame
  bool pictureTried_ = false;
  ImTextureID picture_ = nullptr;
  ImVec2 pictureSize_;
};

}  // namespace

std::shared_ptr<DialogView> MakeConfigurationView(SaverSettings& settings, DeviceList& list, bool& allScreensSame,
                                                  const DevicePreferences& prefs) {
  return std::make_shared<ConfigurationView>(settings, list, allScreensSame, prefs);
}
