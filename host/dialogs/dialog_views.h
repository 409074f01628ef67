// The dialogs drawn with Dear ImGui over their models, laid out after their templates
// (dialog_layout.h). Each view owns its model and runs in a window of platform/dialogs.
//
// Keys as in classic dialogs: Enter presses the default button (OK), Escape and the window's close
// button press Cancel; neither reaches the dialog while one of its lists is open.
#pragma once

#include <memory>
#include <string>

#include "host/dialogs/configuration_model.h"
#include "host/dialogs/display_settings_model.h"
#include "host/dialogs/sound_model.h"
#include "platform/dialogs/dialog_window.h"

// The model is made when the window has opened (opening writes the display settings). Opens the
// display-settings and sound dialogs as its modal children. Everything referenced must outlive the view.
std::shared_ptr<DialogView> MakeConfigurationView(SaverSettings& settings, DeviceList& list, bool& allScreensSame,
                                                  const DevicePreferences& prefs);
std::shared_ptr<DialogView> MakeSoundView(SoundModel model);
// Opens the help box of the shown monitor as its modal child.
std::shared_ptr<DialogView> MakeDisplaySettingsView(DisplaySettingsModel model);
// An information box with one OK button, sized to its text.
std::shared_ptr<DialogView> MakeMessageBoxView(std::string caption, std::string text);
