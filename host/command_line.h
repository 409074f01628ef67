// The command line: the screen-saver switches and this program's own "--" options.
//
// Switches: /s full screen, /p N preview inside window N, /c[:N] configuration dialog (owner N),
// /a N password change, /t test window, /r start and exit without a window; '-' works as well as '/'.
// Only the first switch counts and only its first letter, in any case; an unknown letter means full
// screen, and no switch at all means the configuration dialog. N is an X11 window id, decimal or 0x hex.
//
// Options are taken out of the line first, wherever they stand:
//   --help (-h), --version (-v), --verbose, --document FILE, --pictures DIR with its photo options
//   (--duration S, --fade S, --position fill|fit|stretch, --zoom PERCENT, --no-motion,
//   --order name|date|shuffle, --shuffle for --order shuffle, --music DIR),
//   --window-id ID (decimal or 0x hex), --render DIR [--frames N] [--fps F] [--size WxH];
//   the long names of the switches: --fullscreen, --window, --config, --preview ID;
//   and xscreensaver's: -root or --root (full screen, in XSCREENSAVER_WINDOW when set), -window,
//   -window-id ID, -fps (also --show-fps: the frame rate in a corner); --add-to-xscreensaver alone.
// An argument that names an existing file is the document to play; without a switch it plays in the
// test window. An argument that looks like a path (it holds a '.' or a '/' past its first character)
// but names no file, or that names a folder, is an error, not a switch.
// A screen-saver daemon's window makes the run a full-screen run inside that window: --window-id
// whatever switch is given, XSCREENSAVER_WINDOW in the environment unless a switch other than -root
// chooses the mode (a variable left over from a daemon must not turn /t into a run in its window). --help and --version answer
// before anything else is looked at, the environment included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/photo_show_options.h"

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
  std::string windowText;           // the window id (parent or daemon's) as it was given, for messages
  bool help = false;
  bool version = false;
  bool verbose = false;             // diagnostics that an ordinary run keeps to itself
  std::optional<std::string> document;     // a document file to play instead of the built-in one
  std::optional<std::string> pictures;     // a folder of pictures to play instead of a document
  PhotoShowOptions photo;                  // how the folder's pictures are shown
  bool showFps = false;                    // frame rate and milliseconds per frame in a corner
  bool addToXscreensaver = false;          // add the program line to ~/.xscreensaver and end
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
