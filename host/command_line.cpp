#include "host/command_line.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace {

// The decimal number at the first digit after `from`, or 0 when there is none.
std::uint64_t ParentAfter(const std::string& line, std::size_t from) {
  while (from < line.size() && !std::isdigit(static_cast<unsigned char>(line[from]))) ++from;
  std::uint64_t value = 0;
  std::from_chars(line.data() + from, line.data() + line.size(), value);
  return value;
}

bool ParseWindowId(const std::string& text, std::uint64_t& id) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, id, hex ? 16 : 10);
  return ec == std::errc() && ptr == end && begin != end && id != 0;
}

template <class T>
bool ParseNumber(const std::string& text, T& value) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

bool ParseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  return x != std::string::npos && ParseNumber(text.substr(0, x), width) && ParseNumber(text.substr(x + 1), height);
}

}  // namespace

CommandLine ParseSwitches(const std::string& line) {
  CommandLine result;
  const std::size_t at = line.find_first_of("/-");
  if (at == std::string::npos) return result;  // no switch: configuration, no owner
  const char letter = at + 1 < line.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(line[at + 1]))) : '\0';
  switch (letter) {
    case 'C':
      result.mode = SaverMode::Config;
      result.parentWindow = ParentAfter(line, at + 1);
      break;
    case 'P':
      result.mode = SaverMode::Preview;
      result.parentWindow = ParentAfter(line, at + 1);
      break;
    case 'A':
      result.mode = SaverMode::PasswordChange;
      result.parentWindow = ParentAfter(line, at + 1);
      break;
    case 'T': result.mode = SaverMode::Test; break;
    case 'R': result.mode = SaverMode::Inert; break;
    default: result.mode = SaverMode::Full; break;
  }
  return result;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, const char* daemonWindow) {
  ParsedCommandLine parsed;
  CommandLine options;
  std::string switches;
  auto fail = [&](std::string why) {
    parsed.error = std::move(why);
    return parsed;
  };
  bool framesGiven = false, fpsGiven = false, sizeGiven = false;
  RenderRequest render;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      switches += (switches.empty() ? "" : " ") + arg;
      continue;
    }
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--document") {
      if (!value(v) || v.empty()) return fail("--document needs a file name");
      options.document = v;
    } else if (arg == "--window-id") {
      std::uint64_t id = 0;
      if (!value(v) || !ParseWindowId(v, id)) return fail("--window-id needs a window id (decimal or 0x hex)");
      options.hostWindow = id;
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
      if (!value(v) || !ParseNumber(v, render.fps) || !(render.fps > 0.0) || render.fps > 1000.0) {
        return fail("--fps needs a number of frames per second above 0 and at most 1000");
      }
    } else if (arg == "--size") {
      sizeGiven = true;
      if (!value(v) || !ParseSize(v, render.width, render.height) || render.width < 1 || render.height < 1 ||
          render.width > 16384 || render.height > 16384) {
        return fail("--size needs WIDTHxHEIGHT, for example 1280x720");
      }
    } else {
      return fail("unknown option '" + arg + "'");
    }
  }
  if (render.folder.empty() && (framesGiven || fpsGiven || sizeGiven)) {
    return fail("--frames, --fps and --size go with --render");
  }

  CommandLine line = ParseSwitches(switches);
  line.help = options.help;
  line.version = options.version;
  line.document = options.document;
  if (!render.folder.empty()) line.render = render;
  line.hostWindow = options.hostWindow;
  if (!line.hostWindow && daemonWindow != nullptr && *daemonWindow != '\0') {
    std::uint64_t id = 0;
    if (!ParseWindowId(daemonWindow, id)) return fail("XSCREENSAVER_WINDOW does not hold a window id");
    line.hostWindow = id;
  }
  if (line.hostWindow) {
    line.mode = SaverMode::Full;
    line.parentWindow = 0;
  }
  parsed.line = line;
  return parsed;
}

std::string UsageText() {
  return "Usage: tessaloom [options] [switch]\n"
         "\n"
         "Switches:\n"
         "  /s          full screen on every monitor; ends on a key, a click or mouse movement\n"
         "  /t          in a 600 x 400 test window\n"
         "  /p N        preview inside the X11 window N\n"
         "  /c[:N]      the configuration dialog (also with no switch at all)\n"
         "  /a N        change the password (does nothing on Linux)\n"
         "  /r          start and exit without showing anything\n"
         "  '-' works in place of '/'.\n"
         "\n"
         "Options:\n"
         "  --document FILE     play FILE instead of the built-in document\n"
         "  --window-id ID      draw full screen into the X11 window ID (decimal or 0x hex);\n"
         "                      XSCREENSAVER_WINDOW in the environment does the same\n"
         "  --render DIR        draw headless and write PNG frames into DIR, with\n"
         "    --frames N        how many frames (150)\n"
         "    --fps F           frames per second of document time (30)\n"
         "    --size WxH        frame size (1280x720)\n"
         "  --help, --version\n";
}
