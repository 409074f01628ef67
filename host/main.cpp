// The player: tessaloom [options] [switch] [DOCUMENT]. See UsageText() for all of them.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/document_loader.h"
#include "host/folder/folder_show.h"
#include "host/dozud_oriraduzore.h"
#include "host/unit_scenes.h"
#include "host/verbose.h"
#include "host/xscreensaver_file.h"
#include "platform/image/picture_memory.h"
#include "platform/window/sdl_displays.h"

namespace {

// --add-to-xscreensaver: this program (a packed saver is a program of its own) into ~/.xscreensaver.
int AddToXscreensaver() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    std::fputs("tessaloom: HOME is not set, so there is no ~/.xscreensaver to add to\n", stderr);
    return 1;
  }
  std::error_code ec;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  bool ok = false;
  const std::string said =
      AddToXscreensaverFile(std::filesystem::path(home) / ".xscreensaver", CommandForHackLine(executable), &ok);
  std::fprintf(ok ? stdout : stderr, "%s%s\n", ok ? "" : "tessaloom: ", said.c_str());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  SetUpPictureMemory();  // before any thread
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParsedCommandLine parsed = ParseCommandLine(args, std::getenv("XSCREENSAVER_WINDOW"));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "tessaloom: %s\nTry 'tessaloom --help'.\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.line.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (parsed.line.version) {
    std::printf("tessaloom %s\n", TESSALOOM_VERSION);
    return 0;
  }
  if (parsed.line.addToXscreensaver) return AddToXscreensaver();
  SetVerbose(parsed.line.verbose);
  if (!Verbose()) SkipHopelessVideoProbes();
  if (parsed.line.document) {
    // A Windows program that carries no document is said at once, not in the error box of a window.
    if (const std::string error = WindowsSaverError(*parsed.line.document); !error.empty()) {
      std::fprintf(stderr, "tessaloom: %s: %s\n", parsed.line.document->c_str(), error.c_str());
      return 1;
    }
  }
  RegisterDocumentClasses();  // before the first document is read or written
  CDozudOriraduzore app;
  if (parsed.line.pictures) {
    // The folder plays as it is listed; a folder without a picture is reported before anything opens.
    // Under a daemon the files skipped are told only with --verbose.
    FolderShow folder{*parsed.line.pictures, parsed.line.photo, parsed.line.hostWindow.has_value() && !Verbose(), {}};
    if (const std::string error = StartFolderShow(folder); !error.empty()) {
      std::fprintf(stderr, "tessaloom: %s\n", error.c_str());
      return 1;
    }
    app.PlayMadeShow(MakeFolderShow(folder));
  }
  const HRESULT hr = app.Initialize(parsed.line);
  if (FAILED(hr)) {
    std::fprintf(stderr, "tessaloom: %s\n", ErrorText(hr).c_str());
    return 0;
  }
  return app.Execute();
}
