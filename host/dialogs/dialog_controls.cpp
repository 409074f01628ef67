/*
 * Draws the dialogs' controls with ImGui at template rectangles, which ToPixels converts on each
 * call. Nothing is kept between frames: the caller owns the checked, selected or position value,
 * passes it in every frame and learns from the return value whether the user acted on it. Placing
 * an ImGui item uses window coordinates, while the lines and fills of the group box and trackbar
 * go to the draw list in screen coordinates. The key and popup queries at the end let a dialog
 * decide whether Enter and Escape are meant for it.
 */
#include "host/dialogs/dialog_controls.h"

#include <algorithm>
#include <cmath>

namespace {

// ImGui hides what follows "##" but hashes it into the item's identity, so equal texts with
// different ids stay separate: "&OK" with id 1 becomes "OK##1".
std::string ControlLabel(std::string_view text, int id) { return StripAccessKey(text) + "##" + std::to_string(id); }

// Control height in pixels is ImGui's frame height; a taller template rectangle centres it.
void PlaceCentred(const DuRect& r) {
  const PixelRect p = ToPixels(r);
  // With a frame height of 20, a rectangle 30 pixels high puts the control 5 pixels down; a lower
  // rectangle keeps it at the top edge instead of moving it up.
  ImGui::SetCursorPos({p.x, p.y + std::max(0.0f, (p.h - ImGui::GetFrameHeight()) / 2)});
}

// A crisp one-pixel line: ImGui lines are centred on the coordinates given.
void HLine(ImDrawList* dl, float x0, float x1, float y, ImU32 colour) {
  dl->AddLine({x0, std::floor(y) + 0.5f}, {x1, std::floor(y) + 0.5f}, colour);
}
void VLine(ImDrawList* dl, float x, float y0, float y1, ImU32 colour) {
  dl->AddLine({std::floor(x) + 0.5f, y0}, {std::floor(x) + 0.5f, y1}, colour);
}

}  // namespace

ImVec2 PixelPos(const DuRect& r) {
  const PixelRect p = ToPixels(r);
  return {p.x, p.y};
}

ImVec2 PixelSize(const DuRect& r) {
  const PixelRect p = ToPixels(r);
  return {p.w, p.h};
}

bool PushButton(std::string_view text, int id, const DuRect& r, bool isDefault) {
  ImGui::SetCursorPos(PixelPos(r));
  const bool pressed = ImGui::Button(ControlLabel(text, id).c_str(), PixelSize(r));
  // This only draws the outline. Enter does not press the button here; the dialog tests
  // EnterPressed itself.
  if (isDefault) {
    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                        ImGui::GetColorU32(ImGuiCol_Text), ImGui::GetStyle().FrameRounding, 0, 1.0f);
  }
  return pressed;
}

void GroupBox(std::string_view text, const DuRect& r) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetWindowPos();
  const PixelRect p = ToPixels(r);
  const std::string caption = StripAccessKey(text);
  const ImVec2 textSize = ImGui::CalcTextSize(caption.c_str());
  // Draw lists take screen coordinates, hence the window origin. The -1 puts the right line on the
  // last pixel inside the rectangle.
  const float left = origin.x + p.x, right = origin.x + p.x + p.w - 1;
  // The top line runs through the middle of the caption's height, not along the rectangle's edge.
  const float top = origin.y + p.y + std::floor(textSize.y / 2), bottom = origin.y + p.y + p.h - 1;
  const float textLeft = left + 7;
  // An etched frame, as classic dialogs draw it: a dark line with a light one beside it.
  const ImU32 dark = ImGui::GetColorU32(ImGuiCol_Border);
  const ImU32 light = ImGui::GetColorU32(ImGuiCol_BorderShadow);
  // The light frame goes first, one pixel right and down, so that the dark one covers it where
  // they cross.
  for (int pass = 0; pass < 2; ++pass) {
    const ImU32 colour = pass == 0 ? light : dark;
    const float d = pass == 0 ? 1.0f : 0.0f;
    if (caption.empty()) {
      HLine(dl, left + d, right + d, top + d, colour);
    } else {
      // The line is broken around the caption, with 2 pixels free on each side.
      HLine(dl, left + d, textLeft - 2, top + d, colour);
      HLine(dl, textLeft + textSize.x + 2, right + d, top + d, colour);
    }
    HLine(dl, left + d, right + d, bottom + d, colour);
    VLine(dl, left + d, top + d, bottom + d, colour);
    VLine(dl, right + d, top + d, bottom + d, colour);
  }
  dl->AddText({textLeft, origin.y + p.y}, ImGui::GetColorU32(ImGuiCol_Text), caption.c_str());
}

void Label(std::string_view text, const DuRect& r) {
  const PixelRect p = ToPixels(r);
  ImGui::SetCursorPos({p.x, p.y});
  ImGui::PushTextWrapPos(p.x + p.w);
  const std::string shown = StripAccessKey(text);
  ImGui::TextUnformatted(shown.c_str(), shown.c_str() + shown.size());
  ImGui::PopTextWrapPos();
}

bool CheckBox(std::string_view text, int id, bool* checked, const DuRect& r) {
  PlaceCentred(r);
  return ImGui::Checkbox(ControlLabel(text, id).c_str(), checked);
}

bool RadioButton(std::string_view text, int id, bool active, const DuRect& r) {
  PlaceCentred(r);
  return ImGui::RadioButton(ControlLabel(text, id).c_str(), active);
}

bool DropDownList(int id, std::span<const std::string> items, std::size_t* current, const DuRect& r) {
  PlaceCentred(r);
  ImGui::SetNextItemWidth(ToPixels(r).w);
  const std::string hidden = "##" + std::to_string(id);
  // An index past the end, as with an empty list, shows a blank preview and marks no item.
  const char* preview = *current < items.size() ? items[*current].c_str() : "";
  bool changed = false;
  if (ImGui::BeginCombo(hidden.c_str(), preview)) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      const bool selected = i == *current;
      // Identity comes from the index, so two items with the same text can both be chosen.
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(items[i].c_str(), selected)) {
        // Compared before the assignment below; picking the current item again reports no change.
        changed = i != *current;
        *current = i;
      }
      if (selected) ImGui::SetItemDefaultFocus();
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  return changed;
}

bool VerticalTrackbar(int id, int* position, int min, int max, int tickFrequency, const DuRect& r) {
  const PixelRect p = ToPixels(r);
  ImGui::SetCursorPos({p.x, p.y});
  // The invisible button takes the mouse and stays active while it is held, so a drag goes on even
  // when the pointer leaves the rectangle.
  ImGui::InvisibleButton(("##trackbar" + std::to_string(id)).c_str(), {p.w, p.h});
  const bool hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  const ImVec2 o = ImGui::GetItemRectMin();

  const float thumbW = std::round(p.w * 0.5f), thumbH = 10.0f;
  // Half a thumb plus 3 pixels stays free at each end: a height of 100 gives a travel from 8 to
  // 92. The rectangle must be taller than 16 pixels, since the drag below divides by the travel's
  // length.
  const float travelTop = o.y + thumbH / 2 + 3, travelBottom = o.y + p.h - thumbH / 2 - 3;
  // At least 1, so that equal min and max do not divide by zero in yOf.
  const float range = static_cast<float>(std::max(1, max - min));
  auto yOf = [&](int v) {
    return std::round(travelTop + (static_cast<float>(v - min) / range) * (travelBottom - travelTop));
  };

  bool changed = false;
  if (active) {
    // The minimum is at the top. With a range of 0 to 10 and a travel from 8 to 92, a pointer at
    // 50 gives t = 0.5 and position 5; beyond the ends the clamp holds min or max.
    const float t = std::clamp((ImGui::GetIO().MousePos.y - travelTop) / (travelBottom - travelTop), 0.0f, 1.0f);
    const int v = min + static_cast<int>(std::lround(t * range));
    changed = v != *position;
    *position = v;
  }

  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float cx = std::floor(o.x + p.w / 2);
  const ImU32 dark = ImGui::GetColorU32(ImGuiCol_Border);
  // The channel, sunken.
  dl->AddRectFilled({cx - 2, travelTop - 2}, {cx + 2, travelBottom + 2}, ImGui::GetColorU32(ImGuiCol_FrameBg));
  dl->AddRect({cx - 2, travelTop - 2}, {cx + 2, travelBottom + 2}, dark);
  // Ticks on both sides at every step, with the end positions always marked.
  const float tickLeft = cx - thumbW / 2 - 3, tickRight = cx + thumbW / 2 + 3;
  // The step is at least 1, or a tick frequency of 0 would never end the loop.
  for (int v = min; v <= max; v += std::max(1, tickFrequency)) {
    HLine(dl, tickLeft - 3, tickLeft, yOf(v), dark);
    HLine(dl, tickRight, tickRight + 3, yOf(v), dark);
  }
  // The loop can step past max: 0 to 10 by 4 marks 0, 4 and 8, and this adds 10.
  HLine(dl, tickLeft - 3, tickLeft, yOf(max), dark);
  HLine(dl, tickRight, tickRight + 3, yOf(max), dark);
  // The thumb.
  const float ty = yOf(std::clamp(*position, min, max));
  const ImGuiCol fill = active ? ImGuiCol_ButtonActive : hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
  dl->AddRectFilled({cx - thumbW / 2, ty - thumbH / 2}, {cx + thumbW / 2, ty + thumbH / 2}, ImGui::GetColorU32(fill));
  dl->AddRect({cx - thumbW / 2, ty - thumbH / 2}, {cx + thumbW / 2, ty + thumbH / 2}, dark);
  return changed;
}

bool EnterPressed() {
  // The false turns off key repeat, so a held key counts once.
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}

bool EscapePressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false); }

// The flag makes ImGui ignore the empty name and report whichever popup is open at this level,
// including the list of a DropDownList.
bool AnyPopupOpen() { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId); }
