// An X server of the test's own (Xvfb), on a display number that the server picks itself
// (-displayfd), so tests that run side by side never share one.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

struct _XDisplay;

struct WindowPlace {
  int x = 0, y = 0, width = 0, height = 0;  // root coordinates and size of the client area
};

class PrivateXServer {
 public:
  PrivateXServer(int width, int height);
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  bool Ok() const { return display_ != nullptr; }
  const std::string& Name() const { return name_; }  // ":3"
  _XDisplay* Display() const { return display_; }

  // 0xAARRGGBB of the screen pixel at (x, y).
  std::uint32_t Pixel(int x, int y) const;
  // Writes the screen as a binary PPM, for a person to look at.
  bool Screenshot(const std::string& path) const;
  // The first visible window whose name matches `name` (xdotool's pattern), waiting up to `seconds`.
  unsigned long FindWindow(const std::string& name, double seconds) const;
  WindowPlace PlaceOf(unsigned long window) const;
  // What a window manager sends for the close button (WM_DELETE_WINDOW).
  void RequestClose(unsigned long window) const;

 private:
  pid_t pid_ = -1;
  std::string name_;
  _XDisplay* display_ = nullptr;
};
