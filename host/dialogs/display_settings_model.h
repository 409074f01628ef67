// What the display-settings dialog shows and does, without any drawing: which monitor's page is up,
// the state of every control on it, and how a click changes the adapter entries.
//
// The dialog edits the adapter entries in memory. OK keeps the changes (the configuration dialog's OK
// stores them); Cancel puts back the entries and the reverse-order flag as they were when it opened.
//
// Two layouts: with two or more adapters (and the saver not limited to one screen) a tab per monitor
// plus the monitor-usage radios and the reverse-order option; otherwise a single page without them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/device_list.h"

// String-table entries for the page's rendering line.
inline constexpr int kRenderingHardware = 2210;
inline constexpr int kRenderingSoftware = 2211;
inline constexpr int kRenderingNone = 2212;

// Texts that the dialog template carries in hidden labels.
inline constexpr const char kMonitorTabFormat[] = "Monitor %d";
inline constexpr const char kAutomaticModeText[] = "Automatic";
inline constexpr const char kModeFormat[] = "%d by %d, %d bit color";

struct ModeItem {
  std::string text;
  int mode = -1;  // index into the chosen device's modes; -1 for "Automatic"
};

// The controls of one monitor's page.
struct DisplayPage {
  int monitor = -1;                    // index into DeviceList::monitors; -1 when there is none
  std::string adapterName;             // name label, also the caption of the help box
  int renderingString = kRenderingNone;
  bool disableHardwareEnabled = false;
  bool disableHardwareChecked = false;
  bool usageEnabled = false;           // the "Monitor usage" group and both of its radios
  bool showNothingChecked = true;      // "Display nothing"; "Display screen saver" is the other radio
  bool modeEnabled = false;            // the "Display mode" group, its label, list and note
  std::vector<ModeItem> modes;         // empty when the monitor has no adapter
  std::size_t selectedMode = 0;        // meaningful only when `modes` is not empty
};

class DisplaySettingsModel {
 public:
  // Copies the adapter entries and the flag aside for Cancel and sets up the first page. `list` and
  // `reverseOrder` must outlive the model.
  DisplaySettingsModel(DeviceList& list, bool& reverseOrder, const DevicePreferences& prefs);

  // Tabs, usage radios and the reverse-order option exist only in the tabbed layout.
  bool Tabbed() const { return tabbed_; }
  std::size_t TabCount() const { return tabbed_ ? list_->monitors.size() : 0; }
  static std::string TabLabel(std::size_t tab);  // "Monitor 1" for the first
  std::size_t SelectedTab() const { return tab_; }
  void SelectTab(std::size_t tab);

  const DisplayPage& Page() const { return page_; }
  std::string_view RenderingText() const;
  bool ReverseOrder() const { return *reverseOrder_; }

  // The help box of the shown monitor: string-table entry and text.
  int HelpStringId() const;
  std::string_view HelpText() const;

  // Control changes. A change to a control that is disabled (or absent in this layout) is ignored.
  void SetDisableHardware(bool checked);
  void SetShowNothing(bool showNothing);
  void SelectMode(std::size_t item);
  void SetReverseOrder(bool checked);

  void Ok() {}
  void Cancel();

 private:
  int ShownMonitor() const;
  AdapterEntry* ShownAdapter();
  const AdapterEntry* ShownAdapter() const;
  void SetUpPage();

  DeviceList* list_;
  bool* reverseOrder_;
  std::vector<AdapterEntry> savedAdapters_;
  bool savedReverseOrder_;
  bool tabbed_;
  int singleMonitor_ = 0;  // the page of the untabbed layout
  std::size_t tab_ = 0;
  DisplayPage page_;
};

// The colour depth a mode is listed with: 32 for the 24- and 32-bit RGB formats, else 16.
int ModeBits(D3DFORMAT format);
std::string ModeText(UINT width, UINT height, D3DFORMAT format);
