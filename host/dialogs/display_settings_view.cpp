/*
 * Draws the display settings anew on each frame from the model's page and passes every click back
 * to the model at once. Frame draws the tabs first, then the page, the dual-monitor option and the
 * buttons, so a change made higher up already shows in the controls below it. It returns false
 * only after calling Ok or Cancel on the model. Whether a list was open is carried from one frame
 * to the next, to decide who gets Enter and Escape.
 */
#include <string>
#include <vector>

#include "host/dialogs/dialog_controls.h"
#include "host/dialogs/dialog_views.h"

namespace {

constexpr char kNoteText[] =
    "Note: The Automatic display mode finds a mode that works well with your current screen saver settings and "
    "video adapter.";

class DisplaySettingsView final : public DialogView {
 public:
  // The layout is chosen from model_, not from the moved-from parameter, so model_ must stay
  // declared before layout_. The reference binds to one of two namespace-scope constants and so
  // cannot dangle.
  explicit DisplaySettingsView(DisplaySettingsModel model)
      : model_(std::move(model)), layout_(model_.Tabbed() ? kTabbedDisplayLayout : kSingleDisplayLayout) {}

  DialogWindowDesc Window() const override {
    return {"Display Settings", DialogWidthPixels(layout_.width), DialogHeightPixels(layout_.height)};
  }

  bool Frame(DialogContext& context) override {
    // ImGui may close an open list on the same key press before this line runs. Checking the last
    // frame's state too keeps the Escape that closes a list from also cancelling the dialog.
    const bool keysForDialog = !popupOpen_ && !AnyPopupOpen();
    if (model_.Tabbed()) Tabs();
    Page(context);
    if (model_.Tabbed()) {
      GroupBox("Dual Monitor Settings", layout_.dualGroup);
      bool reverse = model_.ReverseOrder();
      if (CheckBox("Show &images in reverse order", 2015, &reverse, layout_.reverseOrder)) model_.SetReverseOrder(reverse);
    }
    bool ok = PushButton("OK", 1, layout_.ok, true);
    bool cancel = PushButton("Cancel", 2, layout_.cancel);
    // Taken after the drop-down list is drawn, so that a list opened in this frame counts in the
    // next one.
    popupOpen_ = AnyPopupOpen();

    if (keysForDialog) {
      ok = ok || EnterPressed();
      cancel = cancel || EscapePressed();
    }
    // OK is tested first, so it wins if both come in the same frame.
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
  // The tab strip along the top of the tab control's rectangle, and the control's frame below it.
  void Tabs() {
    const PixelRect r = ToPixels(layout_.tabs);
    ImGui::SetCursorPos({r.x, r.y});
    const float stripH = ImGui::GetFrameHeight() + 1;
    // Starts as the current tab, so the selection stays put when the child or tab bar is not
    // drawn.
    std::size_t shown = model_.SelectedTab();
    if (ImGui::BeginChild("##tabs2000", {r.w, stripH}, false, ImGuiWindowFlags_NoScrollbar)) {
      if (ImGui::BeginTabBar("##monitors")) {
        for (std::size_t i = 0; i < model_.TabCount(); ++i) {
          if (ImGui::BeginTabItem(DisplaySettingsModel::TabLabel(i).c_str())) {
            shown = i;
            ImGui::EndTabItem();
          }
        }
        ImGui::EndTabBar();
      }
    }
    // EndChild must be called whatever BeginChild returned, unlike EndTabBar and EndTabItem, which
    // belong inside their successful branches.
    ImGui::EndChild();
    // Runs before Page, so a newly clicked tab shows its own page in the same frame.
    model_.SelectTab(shown);

    // Must come after EndChild; inside the child this would give the strip's position instead of
    // the dialog's. The frame starts one pixel above the strip's end so that the two overlap.
    const ImVec2 o = ImGui::GetWindowPos();
    ImGui::GetWindowDrawList()->AddRect({o.x + r.x, o.y + r.y + stripH - 1}, {o.x + r.x + r.w, o.y + r.y + r.h},
                                        ImGui::GetColorU32(ImGuiCol_Border));
  }

  void Page(DialogContext& context) {
    const DisplayPage& page = model_.Page();
    GroupBox("Video adapter", layout_.adapterGroup);
    Label("Name:", layout_.nameCaption);
    Label(page.adapterName, layout_.name);
    Label("Rendering:", layout_.renderingCaption);
    Label(model_.RenderingText(), layout_.rendering);
    if (PushButton("&Help", 2004, layout_.help)) {
      context.OpenModal(MakeMessageBoxView(page.adapterName, std::string(model_.HelpText())));
    }

    ImGui::BeginDisabled(!page.disableHardwareEnabled);
    bool disable = page.disableHardwareChecked;
    const char* disableText =
        model_.Tabbed() ? "&Disable hardware 3D rendering on this monitor" : "&Disable hardware 3D rendering";
    if (CheckBox(disableText, 2005, &disable, layout_.disableHardware)) model_.SetDisableHardware(disable);
    ImGui::EndDisabled();

    if (model_.Tabbed()) {
      // Ticking the hardware box may just have rebuilt the page, so the enabled state is read
      // here, after that change.
      ImGui::BeginDisabled(!model_.Page().usageEnabled);
      GroupBox("Monitor usage", layout_.usageGroup);
      // Read once, so that a click on the first radio does not change how the second is drawn
      // within this frame.
      const bool nothing = model_.Page().showNothingChecked;
      if (RadioButton("Display &screen saver on this monitor", 2007, !nothing, layout_.showSaver)) {
        model_.SetShowNothing(false);
      }
      if (RadioButton("Display &nothing on this monitor", 2008, nothing, layout_.showNothing)) {
        model_.SetShowNothing(true);
      }
      ImGui::EndDisabled();
    }

    ImGui::BeginDisabled(!model_.Page().modeEnabled);
    GroupBox(model_.Tabbed() ? "Display mode" : "Display Mode", layout_.modeGroup);
    Label("Display &mode for this video adapter:", layout_.modeLabel);
    // The list control needs a contiguous run of strings, so the texts are copied out of the mode
    // items; keeping the vector as a member lets its storage be reused.
    modeTexts_.clear();
    for (const ModeItem& m : model_.Page().modes) modeTexts_.push_back(m.text);
    std::size_t item = model_.Page().selectedMode;
    if (DropDownList(2011, modeTexts_, &item, layout_.modeList)) model_.SelectMode(item);
    Label(kNoteText, layout_.modeNote);
    ImGui::EndDisabled();
  }

  DisplaySettingsModel model_;
  const DisplayLayout& layout_;
  std::vector<std::string> modeTexts_;
  bool popupOpen_ = false;  // as of the last frame
};

}  // namespace

std::shared_ptr<DialogView> MakeDisplaySettingsView(DisplaySettingsModel model) {
  return std::make_shared<DisplaySettingsView>(std::move(model));
}
