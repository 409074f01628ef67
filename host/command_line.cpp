/*
 * Turns the program's arguments into one CommandLine, or into an error sentence. ParseCommandLine
 * walks the arguments once: long options fill a scratch CommandLine, while switch words, and the
 * long names that stand for them, are gathered into one string. ParseSwitches then reads that
 * string for the mode and the parent window, and the scratch options are copied over its result. A
 * daemon's window is applied last, because it overrides the mode. The small parsers above differ
 * in strictness: those for option values must consume the whole word, while the one for switches
 * picks a number out of a longer line.
 */
#include "host/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace {

// The number at the first digit after `from` (decimal, or hex after "0x"), or 0 when there is none.
// `text` gets the number as it was written.
std::uint64_t ParentAfter(const std::string& line, std::size_t from, std::string* text) {
  while (from < line.size() && !std::isdigit(static_cast<unsigned char>(line[from]))) ++from;
  // Hex needs a digit after the "x", so "/p 0x1A" gives 26 with the text "0x1A", while a bare "0x"
  // is read as the decimal 0.
  const bool hex = from + 2 < line.size() && line[from] == '0' && (line[from + 1] == 'x' || line[from + 1] == 'X') &&
                   std::isxdigit(static_cast<unsigned char>(line[from + 2]));
  const char* begin = line.data() + from + (hex ? 2 : 0);
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(begin, line.data() + line.size(), value, hex ? 16 : 10);
  // A number too large for 64 bits also ends up as 0, but `end` still stands after its digits, so
  // the text keeps them and a message can quote what was typed.
  if (ec != std::errc()) value = 0;
  // The length is counted from `from`, not from `begin`, so a "0x" prefix stays in the text. With
  // no digit in the line both ends meet and the text is empty.
  if (text != nullptr) *text = line.substr(from, static_cast<std::size_t>(end - (line.data() + from)));
  return value;
}

// Strict, unlike ParentAfter: the whole word must be the number, and 0 is refused because it
// stands for no window. "0x1A" and "26" pass; "12ab", "0x", "-5" and "" do not. `id` may have been
// written even when the result is false ("12ab" leaves 12), so use it only after true.
bool ParseWindowId(const std::string& text, std::uint64_t& id) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, id, hex ? 16 : 10);
  return ec == std::errc() && ptr == end && begin != end && id != 0;
}

// Serves int and double alike. Trailing characters make it fail, so "30fps" is not taken as 30.
// For a double, from_chars also accepts "inf" and "nan", which leaves the range check to the
// caller.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

// Splits at the first lowercase 'x': "1280x720" gives 1280 and 720, while "1280x720x2" fails
// because "720x2" is not a whole number. Signs and limits are not checked here, so "-5x7" passes
// and the caller must test the range.
bool ParseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  return x != std::string::npos && ParseNumber(text.substr(0, x), width) && ParseNumber(text.substr(x + 1), height);
}

// A word that is meant as a file rather than a switch: "my.dds", "pictures/a.dds", "/tmp/a.dds". The
// switches never hold a '.', nor a '/' past the first character.
bool LooksLikePath(const std::string& word) {
  // The search for '/' starts at index 1, so "/c" is no path but "/tmp/a" is.
  return word.find('.') != std::string::npos || word.find('/', 1) != std::string::npos;
}

// A word that names an existing file, unless it is a number: that is the window id of a switch, even
// where a file of that name happens to be in the current folder.
bool IsFile(const std::string& word) {
  std::uint64_t number = 0;
  if (ParseWindowId(word, number)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(word, ec);
}

// A word that names an existing folder and is longer than a switch with its letter: "/" and "/c" are
// the switches even though such folders may exist.
bool IsFolder(const std::string& word) {
  std::error_code ec;
  return word.size() > 2 && std::filesystem::is_directory(word, ec);
}

}  // namespace

// The letter after the first '/' or '-' decides, whatever words precede it. For "/c:1234" the mode
// is Config, and ParentAfter skips "c:" to find 1234. Without a number the parent stays 0 and the
// text stays empty.
CommandLine ParseSwitches(const std::string& line) {
  CommandLine result;
  const std::size_t at = line.find_first_of("/-");
  if (at == std::string::npos) return result;  // no switch: configuration, no owner
  // A lone "/" at the end has no letter; the '\0' put in its place falls to the default case, full
  // screen.
  const char letter = at + 1 < line.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(line[at + 1]))) : '\0';
  switch (letter) {
    case 'C':
      result.mode = SaverMode::Config;
      result.parentWindow = ParentAfter(line, at + 1, &result.windowText);
      break;
    case 'P':
      result.mode = SaverMode::Preview;
      result.parentWindow = ParentAfter(line, at + 1, &result.windowText);
      break;
    case 'A':
      result.mode = SaverMode::PasswordChange;
      result.parentWindow = ParentAfter(line, at + 1, &result.windowText);
      break;
    case 'T': result.mode = SaverMode::Test; break;
    case 'R': result.mode = SaverMode::Inert; break;
    default: result.mode = SaverMode::Full; break;
  }
  return result;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, const char* daemonWindow) {
  ParsedCommandLine parsed;
  // Help and version answer whatever else the line or the environment holds.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") parsed.line.help = true;
    if (arg == "--version" || arg == "-v") parsed.line.version = true;
  }
  // Returns with the flags alone, before errors can arise, so help is given even beside a wrong
  // option.
  if (parsed.line.help || parsed.line.version) return parsed;
  if (std::find(args.begin(), args.end(), "--add-to-xscreensaver") != args.end() && args.size() > 1) {
    parsed.error = "--add-to-xscreensaver takes nothing else";
    return parsed;
  }

  CommandLine options;
  std::string switches;
  // Hands back a copy of `parsed` whose line still holds defaults, since parsed.line is filled
  // only at the very end. A caller must look at the error before using the line.
  auto fail = [&](std::string why) {
    parsed.error = std::move(why);
    return parsed;
  };
  bool framesGiven = false, fpsGiven = false, sizeGiven = false, plainDocument = false, photoGiven = false;
  bool explicitSwitch = false;  // a mode chosen on the line, which a daemon's window in the environment does not override
  RenderRequest render;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument and moves the loop past it, so a value is not read again as an
    // option or a document. At the last argument it returns false and leaves `out` alone.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (arg == "--fullscreen") {
      switches += " /s";
      explicitSwitch = true;
    } else if (arg == "--window" || arg == "-window") {
      // The single-dash names have to be matched here, before the switch words: left to
      // ParseSwitches, "-window" would count as the unknown letter W and mean full screen.
      switches += " /t";
      explicitSwitch = true;
    } else if (arg == "--config") {
      switches += " /c";
      explicitSwitch = true;
    } else if (arg == "--preview") {
      if (!value(v) || v.empty()) return fail("--preview needs a window id (decimal or 0x hex)");
      switches += " /p " + v;
      explicitSwitch = true;
    } else if (arg == "-root" || arg == "--root") {
      switches += " /s";  // XSCREENSAVER_WINDOW, when set, makes it a run inside the daemon's window
    } else if (arg == "-fps" || arg == "--show-fps") {
      options.showFps = true;
    } else if (arg == "--add-to-xscreensaver") {
      options.addToXscreensaver = true;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--shuffle") {
      photoGiven = true;
      options.photo.order = PhotoOrder::Shuffle;
    } else if (arg == "--no-motion") {
      photoGiven = true;
      options.photo.motion = false;
    } else if (arg == "--music") {
      photoGiven = true;
      if (!value(v) || !IsFolder(v)) return fail("--music needs a folder of music tracks");
      options.photo.music = v;
    } else if (IsPhotoOptionName(arg)) {
      photoGiven = true;
      if (!value(v)) return fail(arg + " needs a value");
      // The name is passed without its leading "--". An empty string means the value was accepted;
      // anything else is the sentence to show.
      if (std::string why = SetPhotoOption(options.photo, std::string_view(arg).substr(2), v); !why.empty()) return fail(why);
    } else if (arg == "--document") {
      if (!value(v) || v.empty()) return fail("--document needs a file name");
      options.document = v;
    } else if (arg == "--pictures") {
      if (!value(v) || v.empty()) return fail("--pictures needs a folder");
      options.pictures = v;
    } else if (arg == "--window-id" || arg == "-window-id") {
      std::uint64_t id = 0;
      if (!value(v) || !ParseWindowId(v, id)) return fail(arg + " needs a window id (decimal or 0x hex)");
      options.hostWindow = id;
      options.windowText = v;
    } else if (arg == "--render") {
      if (!value(v) || v.empty()) return fail("--render needs a folder");
      render.folder = v;
    } else if (arg == "--frames") {
      framesGiven = true;
      if (!value(v) || !ParseNumber(v, render.frames) || render.frames < 1) {
        return fail("--frames needs a whole number of at least 1");
      }
    } else if (arg == "--fps") {
      fpsGiven = true;
      // Written as !(fps > 0) rather than fps <= 0 so that "nan" is refused too, every comparison
      // with it being false. "inf" fails the upper limit.
      if (!value(v) || !ParseNumber(v, render.fps) || !(render.fps > 0.0) || render.fps > 1000.0) {
        return fail("--fps needs a number of frames per second above 0 and at most 1000");
      }
    } else if (arg == "--size") {
      sizeGiven = true;
      if (!value(v) || !ParseSize(v, render.width, render.height) || render.width < 1 || render.height < 1 ||
          render.width > 16384 || render.height > 16384) {
        return fail("--size needs WIDTHxHEIGHT, for example 1280x720");
      }
    } else if (arg.rfind("--", 0) == 0) {
      // Stands after the known options and before the file tests, so a misspelt option is reported
      // and not mistaken for a document or a switch. A file whose name begins with "--" can still
      // be given through --document.
      return fail("unknown option '" + arg + "'");
    } else if (IsFile(arg)) {
      if (options.document) return fail("'" + arg + "': only one document can play at a time");
      options.document = arg;
      plainDocument = true;
    } else if (IsFolder(arg)) {
      return fail("'" + arg + "' is a folder; --pictures " + arg + " plays the pictures in it");
    } else if (LooksLikePath(arg)) {
      return fail("no such file '" + arg + "'");
    } else {
      // Joins the words with spaces, so a switch and its number given as two arguments meet again:
      // "/p" and "0x1A" become "/p 0x1A", which ParentAfter can read across the space.
      switches += (switches.empty() ? "" : " ") + arg;
      explicitSwitch = true;
    }
  }
  // Checked after the loop, because --render may stand behind the options that depend on it.
  if (render.folder.empty() && (framesGiven || fpsGiven || sizeGiven)) {
    return fail("--frames, --fps and --size go with --render");
  }
  if (options.pictures && options.document) return fail("give either a document or --pictures, not both");

  CommandLine line = ParseSwitches(switches);
  // A document given as a plain argument, or a folder of pictures, plays in the test window when no
  // switch says otherwise.
  if ((plainDocument || options.pictures) && switches.find_first_of("/-") == std::string::npos) {
    line.mode = SaverMode::Test;
  }
  line.verbose = options.verbose;
  line.document = options.document;
  line.pictures = options.pictures;
  line.photo = options.photo;
  line.showFps = options.showFps;
  line.addToXscreensaver = options.addToXscreensaver;
  if (!render.folder.empty()) line.render = render;
  line.hostWindow = options.hostWindow;
  // --window-id comes first, so a window in the environment is not even parsed then. An empty
  // variable counts as unset, and a malformed one is an error only when it would have been used.
  if (line.hostWindow) {
    line.windowText = options.windowText;
  } else if (daemonWindow != nullptr && *daemonWindow != '\0' && !explicitSwitch) {
    std::uint64_t id = 0;
    if (!ParseWindowId(daemonWindow, id)) {
      return fail(std::string("XSCREENSAVER_WINDOW (") + daemonWindow + ") does not hold a window id");
    }
    line.hostWindow = id;
    line.windowText = daemonWindow;
  }
  // Either source of the window leads here. The mode a switch chose is replaced by Full, and the
  // parent window it may have brought is dropped, so that the run has one window to draw into.
  if (line.hostWindow) {
    line.mode = SaverMode::Full;
    line.parentWindow = 0;
  }
  // A daemon's settings dialog passes the photo options whatever is played; there they are let be.
  if (photoGiven && !options.pictures && !line.hostWindow) return fail("the photo show options go with --pictures");
  parsed.line = line;
  return parsed;
}

// The figures in brackets for frames, fps and size repeat the defaults of RenderRequest, and the
// 600 x 400 repeats the test window's rectangle in CreateSaverWindows; change them together.
std::string UsageText() {
  return "Usage: tessaloom [options] [switch] [DOCUMENT]\n"
         "\n"
         "Switches:\n"
         "  /s, --fullscreen    full screen on every monitor; ends on a key, a click or mouse movement\n"
         "  /t, --window        in a 600 x 400 test window (close it with its close button)\n"
         "  /p N, --preview N   preview inside the X11 window N (decimal or 0x hex)\n"
         "  /c[:N], --config    the configuration dialog (also with no switch and no document)\n"
         "  /a N                change the password (does nothing on Linux)\n"
         "  /r                  start and exit without showing anything\n"
         "  '-' works in place of '/'.\n"
         "\n"
         "What to play (the built-in document when none is given):\n"
         "  DOCUMENT            a document file, or a Windows saver (.scr); without a switch it plays in the\n"
         "                      test window\n"
         "  --document FILE     the same\n"
         "  --pictures DIR      every picture in DIR and its subfolders, with camera motion and fades\n"
         "    --duration S      seconds each picture shows (8)\n"
         "    --fade S          seconds of each fade in and out (1)\n"
         "    --position P      fit (whole picture, black bars), fill (the screen, cropped) or stretch\n"
         "    --zoom PERCENT    how close the camera wanders over the picture (110)\n"
         "    --no-motion       the picture stands still\n"
         "    --order O         name, date (taken, else changed) or shuffle (--shuffle)\n"
         "    --music DIR       the tracks in DIR, in a loop\n"
         "\n"
         "Options:\n"
         "  --window-id ID      draw full screen into the X11 window ID (decimal or 0x hex);\n"
         "                      XSCREENSAVER_WINDOW in the environment does the same\n"
         "  -root, -window, -window-id ID   xscreensaver's names for the above (also --root)\n"
         "  -fps, --show-fps    draw the frame rate and the time a frame took in a corner\n"
         "  --add-to-xscreensaver   add this program to the programs in ~/.xscreensaver\n"
         "  --render DIR        draw headless and write PNG frames into DIR, with\n"
         "    --frames N        how many frames (150)\n"
         "    --fps F           frames per second of document time (30)\n"
         "    --size WxH        frame size (1280x720)\n"
         "  --verbose           also print diagnostics (music, display, libraries)\n"
         "  -h, --help          this text\n"
         "  -v, --version       the version\n";
}
