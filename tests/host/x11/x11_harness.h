// What the window tests need around the program: a private X server (Xvfb), child processes, xdotool
// and reading the screen back.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

class XServer {
 public:
  // Starts Xvfb on a free display number with one screen of the given size. Ok() is false when Xvfb is
  // missing or does not come up.
  XServer(int width, int height);
  ~XServer();
  bool Ok() const { return display_ != nullptr; }
  const std::string& Name() const { return name_; }  // ":93"
  _XDisplay* Display() const { return display_; }
  // 0xAARRGGBB of the screen pixel at (x, y).
  std::uint32_t Pixel(int x, int y) const;
  // Writes the root window as a PNG (for a person to look at), false on failure.
  bool Screenshot(const std::string& path) const;

 private:
  pid_t pid_ = -1;
  std::string name_;
  _XDisplay* display_ = nullptr;
};

// A child process with extra environment variables; stdout and stderr go to `log` when given.
pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& log = "");
// The exit code once the process has ended, or nothing if it is still running after `seconds`.
std::optional<int> WaitExit(pid_t pid, double seconds);
void Kill(pid_t pid);

// Runs xdotool with the arguments on `display` and returns what it printed.
std::string Xdotool(const std::string& display, const std::string& arguments);
bool HaveProgram(const char* name);
// Seconds of processor time the process has used so far.
double ProcessorSeconds(pid_t pid);

// Asks a window to close the way a window manager does (WM_DELETE_WINDOW).
void RequestClose(const XServer& server, unsigned long window);
// The first window whose name contains `name`, waiting up to `seconds`; 0 when none appears.
unsigned long FindWindow(const XServer& server, const std::string& name, double seconds);
struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
};
WindowGeometry GeometryOf(const XServer& server, unsigned long window);
// Waits up to `seconds` for the screen pixel at (x, y) to become `color`; returns the last value seen.
// Frames take their time on a loaded machine, so tests wait for what they expect instead of sleeping.
std::uint32_t WaitForPixel(const XServer& server, int x, int y, std::uint32_t color, double seconds);
// How many pixels of the screen rectangle have `color`.
int CountPixels(const XServer& server, int x, int y, int width, int height, std::uint32_t color);
