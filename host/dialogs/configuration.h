// The Config mode: the configuration dialog, with the display-settings and sound dialogs it opens.
#pragma once

#include <cstdint>

#include "host/device_list.h"
#include "host/saver_settings.h"

// Shows the configuration dialog until OK or Cancel and stores what OK confirms (picture position,
// display settings; the sound dialog stores its own values). `parentWindow` is the X11 window from
// /c:N (0 for none). Returns 0 once the dialog has run; 1 when it could not be shown (no display, no
// OpenGL), after writing the reason to standard error.
int RunConfiguration(SaverSettings& settings, DeviceList& list, bool& allScreensSame, const DevicePreferences& prefs,
                     std::uint64_t parentWindow);
