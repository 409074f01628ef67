// The command line: the screen-saver switches and this program's own "--" options.
//
// Switches: /s full screen, /p N preview inside window N, /c[:N] configuration dialog (owner N),
// /a N password change, /t test window, /r start and exit without a window; '-' works as well as '/'.
// Only the first switch counts and only its first letter, in any case; an unknown letter means full
// screen, and no switch at all means the configuration dialog. N is a decimal X11 window id.
//
// Options beginning with "--" are taken out of the line first, wherever they stand:
//   --help, --version, --document FILE, --window-id ID (decimal or 0x hex), and
//   --render DIR [--frames N] [--fps F] [--size WxH] for headless frames.
// A screen-saver daemon's window (--window-id, or XSCREENSAVER_WINDOW in the environment) makes the
// run a full-screen run inside that window, whatever switch is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class SaverMode { Config, Preview, Full, Test, PasswordChange, Inert };

struct RenderRequest {
  std::string folder;
  int frames = 150;
  double fps = 30.0;
  int width = 1280;
  int height = 720;
};

struct CommandLine {
  SaverMode mode = SaverMode::Config;
  std::uint64_t parentWindow = 0;  // 0: none
  bool help = false;
  bool version = false;
  std::optional<std::string> document;     // a document file to play instead of the built-in one
  std::optional<std::uint64_t> hostWindow;  // a daemon's window to draw into
  std::optional<RenderRequest> render;
};

struct ParsedCommandLine {
  CommandLine line;
  std::string error;  // not empty: the line was not understood; says why in one sentence
};

// `args` are the arguments after the program name. `daemonWindow` is XSCREENSAVER_WINDOW, if set.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, const char* daemonWindow);

// The mode a switch line selects, and its parent window: the screen-saver rules alone.
CommandLine ParseSwitches(const std::string& line);

std::string UsageText();
