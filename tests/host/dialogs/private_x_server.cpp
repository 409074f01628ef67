/*
 * Starts an Xvfb process for a test, learns its display number through a pipe and keeps an Xlib
 * connection to it for reading pixels and inspecting or closing windows. The constructor reports
 * failure by leaving the connection null, so Ok() must be checked before the methods that use it.
 * Window searches go through xdotool with the display name instead.
 */
#include "tests/host/dialogs/private_x_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/host/x11/x11_harness.h"

extern char** environ;

PrivateXServer::PrivateXServer(int width, int height) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // Only the write end goes to the server, as its descriptor 3.
  posix_spawn_file_actions_t actions;
  // The pipe's own descriptors are close-on-exec and do not reach the server. The duplicate at 3
  // does not inherit that flag, so it stays open there.
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::string args[] = {"Xvfb", "-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp"};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(),
                  args[5].data(), args[6].data(), args[7].data(), nullptr};
  if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // Without closing this copy of the write end, a server that dies early would not cause end of
  // file, and the loop below would wait for its full timeout.
  close(fds[1]);

  // The server writes its display number once it listens.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The 20 seconds apply to each wait for a byte, not to the whole number. A newline, end of file,
  // an error or a timeout ends the loop; "3" and a newline give the name ":3".
  while (pid_ > 0 && poll(&p, 1, 20000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return;
  name_.assign(1, ':');  // (not = ":" or ":" + number, which trip a false -Wrestrict in GCC 12)
  name_ += number;
  display_ = XOpenDisplay(name_.c_str());
}

PrivateXServer::~PrivateXServer() {
  // The connection is closed while the server still runs, because Xlib's default handling of a
  // lost connection ends the process. Waiting after the signal keeps the child from remaining as a
  // zombie.
  if (display_ != nullptr) XCloseDisplay(display_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::uint32_t PrivateXServer::Pixel(int x, int y) const {
  XSync(display_, False);
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  const unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  // The top byte is set on success, so even black reads as 0xFF000000 and differs from the 0
  // returned when no image was obtained.
  return 0xFF000000u | static_cast<std::uint32_t>(p & 0xFFFFFF);
}

bool PrivateXServer::Screenshot(const std::string& path) const {
  XWindowAttributes a;
  XGetWindowAttributes(display_, DefaultRootWindow(display_), &a);
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << a.width << " " << a.height << "\n255\n";
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, so 0x123456 is
      // written as the bytes 12 34 56.
      const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
      out.write(rgb, 3);
    }
  }
  XDestroyImage(image);
  return static_cast<bool>(out);
}

unsigned long PrivateXServer::FindWindow(const std::string& name, double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The search runs at least once, even when `seconds` is 0. When several windows match, stoul
  // stops at the first line break and so takes the first one.
  do {
    const std::string found = Xdotool(name_, "search --onlyvisible --name '" + name + "'");
    if (!found.empty()) return std::stoul(found);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return 0;
}

WindowPlace PrivateXServer::PlaceOf(unsigned long window) const {
  WindowPlace place;
  XWindowAttributes a;
  if (!XGetWindowAttributes(display_, window, &a)) return place;
  Window child = 0;
  // The attributes give a position relative to the parent, which may be a window manager's frame,
  // so the window's own origin is translated to root coordinates instead.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &place.x, &place.y, &child);
  place.width = a.width;
  place.height = a.height;
  return place;
}

void PrivateXServer::RequestClose(unsigned long window) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window. The flush sends
  // it now, since no reply is awaited that would push it out.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}
