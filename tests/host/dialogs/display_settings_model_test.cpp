/*
 * Exercises the display settings model without a window: the tests set flags and modes in a
 * made-up device list, build the model over it and read the page it works out. The model edits the
 * caller's list and reverse flag directly, so effects are checked there as well as in Page().
 * Selecting a tab decides which adapter the later setters change, which makes the order of calls
 * matter. Cancel puts back the state from when the model was built, while Ok leaves the edits in
 * place. Expected texts and modes depend on the fixed contents of the fake adapters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "host/dialogs/display_settings_model.h"
#include "resources/string_table.h"
#include "tests/host/dialogs/fake_devices.h"

namespace {

// Relies on oneScreenOnly being false by default; the two-adapter case below expects tabs with it.
const DevicePreferences kAllScreens{};
const DevicePreferences kOneScreen{.oneScreenOnly = true};

// The device list keeps its three monitors in all of these cases and just the adapter count
// changes. One adapter therefore gives a single page even with three monitors, and so does the
// one-screen preference with two adapters.
TEST(DisplaySettingsModel, LayoutAndShownMonitorFollowAdaptersAndPreferences) {
  struct Case {
    const char* name;
    std::size_t adapters;
    bool oneScreenOnly;
    bool firstHardwareUsable;
    bool tabbed;
    int shownMonitor;
  };
  const Case cases[] = {
      {"one adapter", 1, false, true, false, 0},
      {"two adapters", 2, false, true, true, 0},
      {"two adapters, one screen, best is the first", 2, true, true, false, 0},
      // Without a usable hardware device on the first card, the second (hardware) card is the best.
      {"two adapters, one screen, best is the second", 2, true, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the first card's hardware flag varies. The second card keeps its defaults and so has
    // usable hardware, which lets it win in the last case.
    DeviceList list = ThreeMonitorsTwoAdapters({.hwUsable = c.firstHardwareUsable});
    list.adapters.resize(c.adapters);
    bool reverse = false;
    const DisplaySettingsModel model(list, reverse, c.oneScreenOnly ? kOneScreen : kAllScreens);
    EXPECT_EQ(model.Tabbed(), c.tabbed);
    EXPECT_EQ(model.Page().monitor, c.shownMonitor);
    EXPECT_EQ(model.Page().adapterName, list.monitors[static_cast<std::size_t>(c.shownMonitor)].adapterName);
  }
}

TEST(DisplaySettingsModel, TabsAreNumberedMonitors) {
  DeviceList list = ThreeMonitorsTwoAdapters();
  bool reverse = false;
  const DisplaySettingsModel model(list, reverse, kAllScreens);
  // Tabs count monitors rather than adapters, so the monitor without a card has one too. Labels
  // start at 1 while indexes start at 0.
  ASSERT_EQ(model.TabCount(), 3u);
  EXPECT_EQ(DisplaySettingsModel::TabLabel(0), "Monitor 1");
  EXPECT_EQ(DisplaySettingsModel::TabLabel(2), "Monitor 3");
}

// Rendering line, the hardware check box and the usage radios, from the adapter's flags.
TEST(DisplaySettingsModel, PageControlsFollowTheAdapterFlags) {
  struct Case {
    const char* name;
    AdapterFlags flags;
    int rendering;
    bool disableEnabled, disableChecked, usageEnabled, showNothing, modeEnabled;
  };
  // Read the rows as a fallback: 2210 when hardware is usable and not disabled, else 2211 when
  // software is available and usable, else 2212. With 2212, "show nothing" is checked and both the
  // usage radios and the mode list are off, even though leaveBlack is false. With leaveBlack set,
  // the rendering line stays at 2210 but the mode list is off.
  const Case cases[] = {
      {"hardware", {}, 2210, true, false, true, false, true},
      {"hardware, left black", {.leaveBlack = true}, 2210, true, false, true, true, false},
      {"hardware disabled, software", {.hwDisabled = true}, 2211, true, true, true, false, true},
      {"hardware disabled, no software", {.hwDisabled = true, .swAvailable = false, .swUsable = false},
       2212, true, true, false, true, false},
      {"hardware not usable, software", {.hwUsable = false}, 2211, false, false, true, false, true},
      // A stored "disable" shows unchecked while the box is off.
      {"hardware not usable but disabled, software", {.hwUsable = false, .hwDisabled = true},
       2211, false, false, true, false, true},
      {"software that cannot run it", {.hwAvailable = false, .hwUsable = false, .swUsable = false},
       2212, false, false, false, true, false},
      {"nothing", {.hwAvailable = false, .hwUsable = false, .swAvailable = false, .swUsable = false, .leaveBlack = false},
       2212, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceList list = ThreeMonitorsTwoAdapters(c.flags);
    bool reverse = false;
    const DisplaySettingsModel model(list, reverse, kAllScreens);
    const DisplayPage& page = model.Page();
    EXPECT_EQ(page.renderingString, c.rendering);
    EXPECT_EQ(model.RenderingText(), LoadString(c.rendering));
    EXPECT_EQ(page.disableHardwareEnabled, c.disableEnabled);
    EXPECT_EQ(page.disableHardwareChecked, c.disableChecked);
    EXPECT_EQ(page.usageEnabled, c.usageEnabled);
    EXPECT_EQ(page.showNothingChecked, c.showNothing);
    EXPECT_EQ(page.modeEnabled, c.modeEnabled);
  }
}

TEST(DisplaySettingsModel, SinglePageHasNoUsageRadiosToSwitchTheModeOff) {
  DeviceList list = ThreeMonitorsTwoAdapters({.leaveBlack = true});
  // With one adapter left the page has no tabs and no usage radios. The stored leaveBlack then
  // does not switch the mode list off, as it does on a tabbed page, because there would be no
  // control to switch it on again.
  list.adapters.resize(1);
  bool reverse = false;
  DisplaySettingsModel model(list, reverse, kAllScreens);
  EXPECT_FALSE(model.Page().usageEnabled);
  EXPECT_TRUE(model.Page().modeEnabled);
  model.SetShowNothing(false);
  EXPECT_TRUE(list.adapters[0].leaveBlack);  // the radios are not there to change it
  model.SetReverseOrder(true);
  EXPECT_FALSE(reverse);  // nor is the dual-monitor option
}

// The help text, for every combination of the five flags, against the table the help box follows.
TEST(DisplaySettingsModel, HelpTextFollowsTheTable) {
  // Any marks a flag that does not affect the row's result, which lets ten rows stand for all 32
  // combinations.
  enum Tri { No, Yes, Any };
  struct Row {
    Tri hwAvailable, hwDisabled, hwUsable, swAvailable, swUsable;
    int string;
  };
  const Row table[] = {
      {Yes, Yes, Any, No, Any, 2209}, {Yes, Yes, Any, Yes, No, 2208}, {Yes, Yes, Any, Yes, Yes, 2207},
      {Yes, No, Yes, Any, Any, 2200}, {Yes, No, No, No, Any, 2203},   {Yes, No, No, Yes, No, 2202},
      {Yes, No, No, Yes, Yes, 2201},  {No, Any, Any, No, Any, 2206},  {No, Any, Any, Yes, No, 2205},
      {No, Any, Any, Yes, Yes, 2204},
  };
  // Any accepts both values; otherwise the flag must equal the cell, so No fits false and Yes fits
  // true.
  auto fits = [](Tri t, bool v) { return t == Any || (t == Yes) == v; };
  // Each bit of the counter is one flag. For example 13 is 1 + 4 + 8: hardware available and
  // disabled, software available but not usable, which fits the row for 2208.
  for (int bits = 0; bits < 32; ++bits) {
    const AdapterFlags f{.hwAvailable = (bits & 1) != 0, .hwUsable = (bits & 2) != 0, .hwDisabled = (bits & 4) != 0,
                         .swAvailable = (bits & 8) != 0, .swUsable = (bits & 16) != 0};
    std::vector<int> matches;
    for (const Row& r : table) {
      if (fits(r.hwAvailable, f.hwAvailable) && fits(r.hwDisabled, f.hwDisabled) && fits(r.hwUsable, f.hwUsable) &&
          fits(r.swAvailable, f.swAvailable) && fits(r.swUsable, f.swUsable)) {
        matches.push_back(r.string);
      }
    }
    // Exactly one row must fit. None would mean a gap in the table and two an overlap, and either
    // would make the comparison with matches[0] meaningless. The ASSERT also guards that index.
    ASSERT_EQ(matches.size(), 1u) << "flags " << bits;
    DeviceList list = ThreeMonitorsTwoAdapters(f);
    bool reverse = false;
    const DisplaySettingsModel model(list, reverse, kAllScreens);
    EXPECT_EQ(model.HelpStringId(), matches[0]) << "flags " << bits;
    EXPECT_EQ(model.HelpText(), LoadString(matches[0]));
  }
}

TEST(DisplaySettingsModel, MonitorWithoutAdapterShowsNothingToChange) {
  DeviceList list = ThreeMonitorsTwoAdapters();
  bool reverse = false;
  DisplaySettingsModel model(list, reverse, kAllScreens);
  // Monitor 2 has adapter index -1, so the model has no adapter entry to read and must supply the
  // page values itself. The help string is the one used for an adapter with neither hardware nor
  // software.
  model.SelectTab(2);
  const DisplayPage& page = model.Page();
  EXPECT_EQ(page.monitor, 2);
  EXPECT_EQ(page.adapterName, "Cardless");
  EXPECT_EQ(page.renderingString, 2212);
  EXPECT_FALSE(page.disableHardwareEnabled);
  EXPECT_FALSE(page.usageEnabled);
  EXPECT_TRUE(page.showNothingChecked);
  EXPECT_FALSE(page.modeEnabled);
  EXPECT_TRUE(page.modes.empty());
  EXPECT_EQ(model.HelpStringId(), 2206);
}

// The chosen device is index 1, so the 320 by 200 mode of device 0 must not appear. Automatic
// carries -1 and the other items carry their index in the device's mode list, so an item's
// position is its mode index plus 1.
TEST(DisplaySettingsModel, ModeListComesFromTheChosenDevice) {
  DeviceList list = ThreeMonitorsTwoAdapters();
  bool reverse = false;
  const DisplaySettingsModel model(list, reverse, kAllScreens);
  std::vector<std::string> texts;
  std::vector<int> data;
  for (const ModeItem& m : model.Page().modes) {
    texts.push_back(m.text);
    data.push_back(m.mode);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Automatic", "640 by 480, 32 bit color", "640 by 480, 16 bit color",
                                             "800 by 600, 32 bit color", "1024 by 768, 32 bit color",
                                             "1024 by 768, 16 bit color"}));
  EXPECT_EQ(data, (std::vector<int>{-1, 0, 1, 2, 3, 4}));
}

// The result is a figure for the label, not the storage size: R8G8B8 counts as 32 although it
// holds 24 bits. Formats outside the three RGB ones give 16, the unknown format included.
TEST(DisplaySettingsModel, ModeBitsAre32OnlyForTheRgbFormats) {
  const std::pair<D3DFORMAT, int> cases[] = {
      {D3DFMT_R8G8B8, 32},   {D3DFMT_A8R8G8B8, 32},   {D3DFMT_X8R8G8B8, 32}, {D3DFMT_R5G6B5, 16},
      {D3DFMT_X1R5G5B5, 16}, {D3DFMT_A1R5G5B5, 16},   {D3DFMT_A4R4G4B4, 16}, {D3DFMT_UNKNOWN, 16},
  };
  for (const auto& [format, bits] : cases) EXPECT_EQ(ModeBits(format), bits) << format;
}

TEST(DisplaySettingsModel, StoredUserModeIsSelectedOnlyWhenOfferedExactly) {
  struct Case {
    UINT width, height;
    D3DFORMAT format;
    std::size_t item;
  };
  // Width, height and format must all match. 640 by 480 in R5G6B5 is mode 1 and so item 2, while
  // 1024 by 768 in R8G8B8 is mode 3 and so item 4. A mode without an exact match falls back to
  // item 0, automatic.
  const Case cases[] = {
      {0, 0, D3DFMT_UNKNOWN, 0},       // automatic
      {640, 480, D3DFMT_R5G6B5, 2},    // the 16-bit one of two equal sizes
      {1024, 768, D3DFMT_R8G8B8, 4},
      {800, 600, D3DFMT_X8R8G8B8, 0},  // offered only as A8R8G8B8
      {1280, 1024, D3DFMT_X8R8G8B8, 0},  // no longer offered
  };
  for (const Case& c : cases) {
    DeviceList list = ThreeMonitorsTwoAdapters();
    list.adapters[0].userWidth = c.width;
    list.adapters[0].userHeight = c.height;
    list.adapters[0].userFormat = c.format;
    bool reverse = false;
    const DisplaySettingsModel model(list, reverse, kAllScreens);
    EXPECT_EQ(model.Page().selectedMode, c.item) << c.width << "x" << c.height << " " << c.format;
  }
}

TEST(DisplaySettingsModel, ControlsChangeTheShownAdapter) {
  DeviceList list = ThreeMonitorsTwoAdapters();
  bool reverse = false;
  DisplaySettingsModel model(list, reverse, kAllScreens);
  model.SelectTab(1);
  // A reference into the list, so the checks below see what the model writes there. It stays valid
  // because the adapter vector is not resized in this test.
  AdapterEntry& second = list.adapters[1];

  // Item 3 is mode 2 of the chosen device, 800 by 600 in A8R8G8B8. Choosing item 0 afterwards must
  // clear the size and the format, since zeros and the unknown format are how automatic is kept.
  model.SelectMode(3);
  EXPECT_EQ(second.userWidth, 800u);
  EXPECT_EQ(second.userHeight, 600u);
  EXPECT_EQ(second.userFormat, D3DFMT_A8R8G8B8);
  EXPECT_EQ(model.Page().selectedMode, 3u);
  model.SelectMode(0);
  EXPECT_EQ(second.userWidth, 0u);
  EXPECT_EQ(second.userFormat, D3DFMT_UNKNOWN);

  // Disabling hardware sets the page up again: software rendering is what remains.
  model.SetDisableHardware(true);
  EXPECT_TRUE(second.hardwareDisabled);
  EXPECT_EQ(model.Page().renderingString, 2211);
  EXPECT_TRUE(model.Page().disableHardwareChecked);

  // "Display nothing" switches the mode controls off, and they then ignore changes.
  model.SetShowNothing(true);
  EXPECT_TRUE(second.leaveBlack);
  EXPECT_FALSE(model.Page().modeEnabled);
  model.SelectMode(1);
  EXPECT_EQ(second.userWidth, 0u);
  model.SetShowNothing(false);
  EXPECT_TRUE(model.Page().modeEnabled);

  model.SetReverseOrder(true);
  EXPECT_TRUE(reverse);
  EXPECT_FALSE(list.adapters[0].leaveBlack);  // the other monitor is untouched
}

TEST(DisplaySettingsModel, CancelRestoresEveryAdapterAndTheFlagWhileOkKeepsThem) {
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "Cancel" : "OK");
    DeviceList list = ThreeMonitorsTwoAdapters();
    // The starting values differ from the defaults, and the flag starts as true, so a Cancel that
    // merely reset everything would fail.
    list.adapters[1].userWidth = 640;
    list.adapters[1].userHeight = 480;
    list.adapters[1].userFormat = D3DFMT_X8R8G8B8;
    bool reverse = true;
    DisplaySettingsModel model(list, reverse, kAllScreens);
    // The first tab is shown at the start, so this must come before SelectTab(1). Edits on two
    // tabs show that Cancel restores more than the page in view.
    model.SetShowNothing(true);  // monitor 1
    model.SelectTab(1);
    // Item 5 is mode 4, 1024 by 768 in X1R5G5B5. The OK branch also shows that this choice
    // survives the page being set up again when hardware is disabled next.
    model.SelectMode(5);
    model.SetDisableHardware(true);
    model.SetReverseOrder(false);
    if (cancel) {
      model.Cancel();
      EXPECT_FALSE(list.adapters[0].leaveBlack);
      EXPECT_EQ(list.adapters[1].userWidth, 640u);
      EXPECT_EQ(list.adapters[1].userFormat, D3DFMT_X8R8G8B8);
      EXPECT_FALSE(list.adapters[1].hardwareDisabled);
      EXPECT_TRUE(reverse);
    } else {
      model.Ok();
      EXPECT_TRUE(list.adapters[0].leaveBlack);
      EXPECT_EQ(list.adapters[1].userWidth, 1024u);
      EXPECT_EQ(list.adapters[1].userFormat, D3DFMT_X1R5G5B5);
      EXPECT_TRUE(list.adapters[1].hardwareDisabled);
      EXPECT_FALSE(reverse);
    }
  }
}

}  // namespace
