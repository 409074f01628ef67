// tessaloom-dialog-check: opens the saver's dialogs over a made-up machine, for the X11 tests and for
// looking at the dialogs by hand. Settings go to the usual file ($XDG_CONFIG_HOME/tessaloom/).
//
//   tessaloom-dialog-check [configuration|display|sound] [--monitors N] [--one-screen-only] [--parent XID]
//
// The exit code is RunConfiguration's for the configuration dialog (0 once it ran), else 0 or 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/dialogs/configuration.h"
#include "host/dialogs/dialog_views.h"
#include "tests/host/dialogs/fake_devices.h"

namespace {

// N monitors, each on its own adapter; the second has only a software renderer, the third none.
DeviceList FakeMachine(int monitors) {
  const char* names[] = {"Example Graphics 3000", "Software Only Card", "Unusable Card"};
  const AdapterFlags flags[] = {
      {},
      {.hwAvailable = false, .hwUsable = false},
      {.hwAvailable = false, .hwUsable = false, .swAvailable = false, .swUsable = false},
  };
  DeviceList list;
  for (int m = 0; m < monitors && m < 3; ++m) {
    list.monitors.push_back(FakeMonitor(m, names[m]));
    list.adapters.push_back(FakeAdapter(m, static_cast<std::uint8_t>(0xA0 + m), flags[m]));
  }
  return list;
}

int Usage() {
  std::fprintf(stderr,
               "usage: tessaloom-dialog-check [configuration|display|sound] [--monitors N] [--one-screen-only] "
               "[--parent XID]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dialog = "configuration";
  int monitors = 2;
  DevicePreferences prefs;
  std::uint64_t parent = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--monitors" && i + 1 < argc) {
      monitors = std::atoi(argv[++i]);
    } else if (arg == "--one-screen-only") {
      prefs.oneScreenOnly = true;
    } else if (arg == "--parent" && i + 1 < argc) {
      parent = std::strtoull(argv[++i], nullptr, 0);
    } else if (arg == "configuration" || arg == "display" || arg == "sound") {
      dialog = arg;
    } else {
      return Usage();
    }
  }

  SettingsStore store(SettingsStore::DefaultPath());
  SaverSettings settings(store);
  DeviceList list = FakeMachine(monitors);
  bool allScreensSame = false;
  settings.ReadDisplaySettings(list, allScreensSame);

  if (dialog == "configuration") return RunConfiguration(settings, list, allScreensSame, prefs, parent);
  const std::shared_ptr<DialogView> view = dialog == "display"
                                               ? MakeDisplaySettingsView(DisplaySettingsModel(list, allScreensSame, prefs))
                                               : MakeSoundView(SoundModel(settings));
  const DialogRunResult result = RunDialog(view, parent);
  if (!result.shown) std::fprintf(stderr, "tessaloom-dialog-check: %s\n", result.error.c_str());
  return result.shown ? 0 : 1;
}
