/*
 * Shows an icon, wrapped text and one button, and sizes its window from the measured text on the
 * first frame. Measuring and drawing share the same margins and wrap width, so a change to one has
 * to be made in the other.
 */
#include <algorithm>
#include <cmath>

#include "host/dialogs/dialog_controls.h"
#include "host/dialogs/dialog_views.h"

namespace {

constexpr float kMargin = 12;       // pixels around the contents
constexpr float kIconSize = 32;     // pixels
constexpr float kTextWidth = 360;   // pixels; longer texts wrap
constexpr DuRect kOkSize{0, 0, 50, 14};

class MessageBoxView final : public DialogView {
 public:
  MessageBoxView(std::string caption, std::string text) : caption_(std::move(caption)), text_(std::move(text)) {}

  // A provisional size: measuring text needs the ImGui font, which Frame can use.
  DialogWindowDesc Window() const override { return {caption_, 400, 120}; }

  bool Frame(DialogContext& context) override {
    const ImVec2 textSize = ImGui::CalcTextSize(text_.c_str(), nullptr, false, kTextWidth);
    const ImVec2 button = PixelSize(kOkSize);
    const float contentH = std::max(kIconSize, textSize.y);
    const float contentW = std::max(kMargin * 2 + kIconSize + textSize.x, button.x + kMargin);
    const int width = static_cast<int>(std::ceil(kMargin + contentW + kMargin));
    // One 13-pixel line is lower than the icon, so the content is 32 high; with a 26.25-pixel
    // button the sum is 94.25, rounded up to 95.
    const int height = static_cast<int>(std::ceil(kMargin + contentH + kMargin + button.y + kMargin));
    if (!sized_) {
      context.SetClientSize(width, height);
      sized_ = true;
    }

    // The information icon: a blue disc with an "i".
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 o = ImGui::GetWindowPos();
    const ImVec2 centre{o.x + kMargin + kIconSize / 2, o.y + kMargin + kIconSize / 2};
    dl->AddCircleFilled(centre, kIconSize / 2, IM_COL32(40, 90, 200, 255), 32);
    const ImVec2 iSize = ImGui::CalcTextSize("i");
    dl->AddText(ImGui::GetFont(), ImGui::GetFontSize() * 1.6f,
                {centre.x - iSize.x * 0.8f, centre.y - iSize.y * 0.8f}, IM_COL32_WHITE, "i");

    // Text lower than the icon is centred beside it: 13 pixels high gives an offset of 9.5. Taller
    // text starts at the margin.
    ImGui::SetCursorPos({kMargin * 2 + kIconSize, kMargin + std::max(0.0f, (kIconSize - textSize.y) / 2)});
    // The wrap position counts from the window's left edge, so the text's start at 56 is added to
    // the width of 360.
    ImGui::PushTextWrapPos(kMargin * 2 + kIconSize + kTextWidth);
    ImGui::TextUnformatted(text_.c_str());
    ImGui::PopTextWrapPos();

    const float w = ImGui::GetWindowSize().x;
    ImGui::SetCursorPos({std::floor((w - button.x) / 2), kMargin * 2 + contentH});
    const bool ok = ImGui::Button("OK##1", button);
    // The item rectangle is that of the last item, so this must directly follow the button.
    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                        ImGui::GetColorU32(ImGuiCol_Text), ImGui::GetStyle().FrameRounding);
    return !(ok || EnterPressed() || EscapePressed() || context.CloseRequested());
  }

 private:
  std::string caption_;
  std::string text_;
  bool sized_ = false;
};

}  // namespace

std::shared_ptr<DialogView> MakeMessageBoxView(std::string caption, std::string text) {
  return std::make_shared<MessageBoxView>(std::move(caption), std::move(text));
}
