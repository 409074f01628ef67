/*
 * Runs the configuration view as one dialog and reduces the result to an exit code; OK and Cancel
 * are not told apart here.
 */
#include "host/dialogs/configuration.h"

#include <cstdio>

#include "host/dialogs/dialog_views.h"

int RunConfiguration(SaverSettings& settings, DeviceList& list, bool& allScreensSame, const DevicePreferences& prefs,
                     std::uint64_t parentWindow) {
  const DialogRunResult result = RunDialog(MakeConfigurationView(settings, list, allScreensSame, prefs), parentWindow);
  if (result.shown) return 0;
  std::fprintf(stderr, "tessaloom: cannot show the configuration dialog: %s\n", result.error.c_str());
  return 1;
}
