// Classic dialog controls drawn with Dear ImGui at template positions: push buttons, group boxes,
// labels, check boxes, radio buttons, drop-down lists and a vertical trackbar.
//
// Every control takes its rectangle in dialog units and is placed with absolute cursor positions in
// the dialog's full-window ImGui window (which has no padding). Texts may carry a '&' before the access
// key, as the templates write them; it is not shown, since ImGui has no access keys. Each control's
// ImGui id is its text plus its template id, so equal texts never collide.
//
// Does not: keep any state of its own (the models hold it), or handle Enter and Escape (the views do).
#pragma once

#include <imgui.h>

#include <span>
#include <string>
#include <string_view>

#include "host/dialogs/access_key.h"
#include "host/dialogs/dialog_layout.h"

ImVec2 PixelPos(const DuRect& r);
ImVec2 PixelSize(const DuRect& r);

// True on the frame the button is clicked. The default button gets the heavier frame.
bool PushButton(std::string_view text, int id, const DuRect& r, bool isDefault = false);
void GroupBox(std::string_view text, const DuRect& r);
// Text from the top left of `r`, wrapped at its right edge.
void Label(std::string_view text, const DuRect& r);
// True when clicked; `checked` is updated.
bool CheckBox(std::string_view text, int id, bool* checked, const DuRect& r);
bool RadioButton(std::string_view text, int id, bool active, const DuRect& r);
// True when another item was chosen; `current` is updated. The list opens below the box.
bool DropDownList(int id, std::span<const std::string> items, std::size_t* current, const DuRect& r);
// A vertical trackbar with ticks on both sides; `position` grows downwards. True while it changes.
bool VerticalTrackbar(int id, int* position, int min, int max, int tickFrequency, const DuRect& r);

// Whether Enter or Escape was pressed this frame (without repeats).
bool EnterPressed();
bool EscapePressed();
bool AnyPopupOpen();
