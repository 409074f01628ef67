// The player: tessaloom [options] [switch] [DOCUMENT]. See UsageText() for all of them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/document_loader.h"
#include "host/dozud_oriraduzore.h"
#include "host/verbose.h"
#include "host/xscreensaver_file.h"
#include "platform/image/picture_memory.h"
#include "platform/window/sdl_displays.h"
#include "tools/picture_folder.h"
#include "tools/scene_builder.h"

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
  RegisterDocumentClasses();  // before the first document is read or written
  CDozudOriraduzore app;
  if (parsed.line.pictures) {
    // The folder's show is built whole before anything opens, so a folder without pictures, or with a
    // file that is no picture, is reported at once.
    try {
      const std::filesystem::path folder(*parsed.line.pictures);
      app.PlayDocumentBytes(BuildSceneDocument(PictureFolderScene(folder, parsed.line.shuffle), folder));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tessaloom: %s\n", e.what());
      return 1;
    }
  }
  const HRESULT hr = app.Initialize(parsed.line);
  if (FAILED(hr)) {
    std::fprintf(stderr, "tessaloom: %s\n", ErrorText(hr).c_str());
    return 0;
  }
  return app.Execute();
}
