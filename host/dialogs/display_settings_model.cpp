/*
 * Derives the state of one page of controls from the adapter entries and writes clicks straight
 * back into those entries. SetUpPage does the deriving: it runs at construction, on a tab change,
 * after the hardware check box changes and after Cancel. The setters for adapter entries test the
 * enabled flags it left in the page, so the page has to match the entries before a change comes
 * in. Since edits go to the shared list at once, Cancel depends on the copies taken at
 * construction.
 */
#include "host/dialogs/display_settings_model.h"

#include <cstdio>

#include "resources/string_table.h"

DisplaySettingsModel::DisplaySettingsModel(DeviceList& list, bool& reverseOrder, const DevicePreferences& prefs)
    : list_(&list),
      reverseOrder_(&reverseOrder),
      savedAdapters_(list.adapters),
      savedReverseOrder_(reverseOrder),
      tabbed_(list.adapters.size() >= 2 && !prefs.oneScreenOnly) {
  if (prefs.oneScreenOnly) {
    // Limited to one screen, the saver runs on the best adapter, so that is the one worth showing.
    const int best = BestAdapter(list);
    // A negative adapter or monitor index leaves the page on monitor 0.
    if (best >= 0 && list.adapters[static_cast<std::size_t>(best)].monitorIndex >= 0) {
      singleMonitor_ = list.adapters[static_cast<std::size_t>(best)].monitorIndex;
    }
  }
  SetUpPage();
}

std::string DisplaySettingsModel::TabLabel(std::size_t tab) {
  char text[32];
  std::snprintf(text, sizeof text, kMonitorTabFormat, static_cast<int>(tab + 1));
  return text;
}

void DisplaySettingsModel::SelectTab(std::size_t tab) {
  // The view passes its shown tab on every frame, so an unchanged tab returns here without
  // rebuilding the page.
  if (!tabbed_ || tab >= TabCount() || tab == tab_) return;
  tab_ = tab;
  SetUpPage();
}

int DisplaySettingsModel::ShownMonitor() const {
  const int monitor = tabbed_ ? static_cast<int>(tab_) : singleMonitor_;
  // With an empty monitor list even index 0 is out of range, which gives -1.
  return monitor < static_cast<int>(list_->monitors.size()) ? monitor : -1;
}

// Goes from monitor to adapter through adapterIndex and gives null when either index is out of
// range, so callers must test the result. The pointer leads into the adapters vector, which Cancel
// assigns anew; fetch it for each use instead of keeping it.
const AdapterEntry* DisplaySettingsModel::ShownAdapter() const {
  const int monitor = ShownMonitor();
  if (monitor < 0) return nullptr;
  const int adapter = list_->monitors[static_cast<std::size_t>(monitor)].adapterIndex;
  if (adapter < 0 || adapter >= static_cast<int>(list_->adapters.size())) return nullptr;
  return &list_->adapters[static_cast<std::size_t>(adapter)];
}

AdapterEntry* DisplaySettingsModel::ShownAdapter() {
  return const_cast<AdapterEntry*>(static_cast<const DisplaySettingsModel*>(this)->ShownAdapter());
}

void DisplaySettingsModel::SetUpPage() {
  // Starting from defaults empties the old mode list and resets selectedMode to 0, which the
  // search below relies on.
  page_ = DisplayPage{};
  page_.monitor = ShownMonitor();
  if (page_.monitor >= 0) page_.adapterName = list_->monitors[static_cast<std::size_t>(page_.monitor)].adapterName;
  const AdapterEntry* a = ShownAdapter();
  if (a == nullptr) {
    // Nothing can run here: everything stays off, except that the single layout has no radio that
    // could switch the mode controls off.
    page_.modeEnabled = !tabbed_;
    return;
  }

  // Hardware wins when both paths work; if neither branch applies, the text stays at
  // kRenderingNone.
  if (a->hardwareAvailable && a->hardwareUsable && !a->hardwareDisabled) {
    page_.renderingString = kRenderingHardware;
  } else if (a->softwareAvailable && a->softwareUsable) {
    page_.renderingString = kRenderingSoftware;
  }

  page_.disableHardwareEnabled = a->hardwareAvailable && a->hardwareUsable;
  page_.disableHardwareChecked = page_.disableHardwareEnabled && a->hardwareDisabled;

  if ((a->hardwareUsable && !a->hardwareDisabled) || a->softwareUsable) {
    page_.usageEnabled = tabbed_;
    page_.showNothingChecked = a->leaveBlack;
  } else {
    // Only the page is forced to "Display nothing"; leaveBlack keeps the user's choice, which
    // shows again once a renderer is usable.
    page_.usageEnabled = false;
    page_.showNothingChecked = true;
  }
  // The single layout has no usage radios, so "Display nothing" is never checked there.
  page_.modeEnabled = !(tabbed_ && page_.showNothingChecked);

  page_.modes.push_back({kAutomaticModeText, -1});
  if (a->chosenDevice < a->devices.size()) {
    const std::vector<ModeEntry>& modes = a->devices[a->chosenDevice].modes;
    for (std::size_t i = 0; i < modes.size(); ++i) {
      const ModeEntry& m = modes[i];
      page_.modes.push_back({ModeText(m.width, m.height, m.format), static_cast<int>(i)});
      // Item 0 is "Automatic", so mode index 2 becomes item 3. Testing for 0 keeps the first
      // match, and without a match "Automatic" stays selected.
      if (page_.selectedMode == 0 && m.width == a->userWidth && m.height == a->userHeight &&
          m.format == a->userFormat) {
        page_.selectedMode = page_.modes.size() - 1;
      }
    }
  }
}

std::string_view DisplaySettingsModel::RenderingText() const { return LoadString(page_.renderingString); }

int DisplaySettingsModel::HelpStringId() const {
  const AdapterEntry* a = ShownAdapter();
  if (a == nullptr) return 2206;
  const bool swAvailable = a->softwareAvailable;
  const bool swUsable = a->softwareUsable;
  if (a->hardwareAvailable) {
    // The disabled flag is tested before usability. Hardware that is available but disabled, with
    // software available but not usable, gives 2208.
    if (a->hardwareDisabled) return !swAvailable ? 2209 : !swUsable ? 2208 : 2207;
    if (a->hardwareUsable) return 2200;
    return !swAvailable ? 2203 : !swUsable ? 2202 : 2201;
  }
  return !swAvailable ? 2206 : !swUsable ? 2205 : 2204;
}

std::string_view DisplaySettingsModel::HelpText() const { return LoadString(HelpStringId()); }

void DisplaySettingsModel::SetDisableHardware(bool checked) {
  AdapterEntry* a = ShownAdapter();
  if (a == nullptr || !page_.disableHardwareEnabled) return;
  a->hardwareDisabled = checked;
  // The rendering text, usage radios and mode group all depend on this flag, so the whole page is
  // rebuilt.
  SetUpPage();
}

void DisplaySettingsModel::SetShowNothing(bool showNothing) {
  AdapterEntry* a = ShownAdapter();
  if (a == nullptr || !page_.usageEnabled) return;
  a->leaveBlack = showNothing;
  page_.showNothingChecked = showNothing;
  page_.modeEnabled = !showNothing;
}

void DisplaySettingsModel::SelectMode(std::size_t item) {
  AdapterEntry* a = ShownAdapter();
  if (a == nullptr || !page_.modeEnabled || item >= page_.modes.size()) return;
  page_.selectedMode = item;
  const int mode = page_.modes[item].mode;
  // Zero sizes and an unknown format stand for "Automatic" in the entry.
  if (mode < 0) {
    a->userWidth = 0;
    a->userHeight = 0;
    a->userFormat = D3DFMT_UNKNOWN;
    return;
  }
  // A non-negative index was added only after SetUpPage had checked chosenDevice, so the device
  // and its modes must not change between that call and this one.
  const ModeEntry& m = a->devices[a->chosenDevice].modes[static_cast<std::size_t>(mode)];
  a->userWidth = m.width;
  a->userHeight = m.height;
  a->userFormat = m.format;
}

void DisplaySettingsModel::SetReverseOrder(bool checked) {
  if (tabbed_) *reverseOrder_ = checked;
}

void DisplaySettingsModel::Cancel() {
  list_->adapters = savedAdapters_;
  *reverseOrder_ = savedReverseOrder_;
  SetUpPage();
}

int ModeBits(D3DFORMAT format) {
  return format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 32 : 16;
}

std::string ModeText(UINT width, UINT height, D3DFORMAT format) {
  char text[64];
  std::snprintf(text, sizeof text, kModeFormat, static_cast<int>(width), static_cast<int>(height), ModeBits(format));
  return text;
}
