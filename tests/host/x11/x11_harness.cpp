/*
 * Starts child processes and a private Xvfb server, and observes them by polling. XServer launches
 * Xvfb through Spawn, learns the display number over a pipe and opens the Xlib connection that the
 * screen reads, GeometryOf and RequestClose share, so Ok() must hold before they are used.
 * Xdotool, and FindWindow through it, reach the same display by name from a shell. Whoever calls
 * Spawn owns the pid and has to reap it with WaitExit or Kill.
 */
#include "x11_harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

void SleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

}  // namespace

bool HaveProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Values in env replace inherited ones: with DISPLAY=:93 in env, an inherited DISPLAY=:0 is left
// out, so the child sees the name once. Returns -1 if the process cannot be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& log) {
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (!env.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
  }
  for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
  // These hold pointers into argv and envText, so envText must be complete by now: a later
  // push_back could move its strings. Both arrays must end with a null pointer.
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!log.empty()) {
    // Descriptor 1 is opened first because 2 becomes a copy of it. Sharing one file offset keeps
    // the two streams from overwriting each other.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Death by a signal gives 128 plus its number, so SIGKILL (9) gives 137. A returned code means the
// child has been reaped; asking again for that pid only runs into the timeout.
std::optional<int> WaitExit(pid_t pid, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    SleepSeconds(0.02);
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

void Kill(pid_t pid) {
  // To kill(), 0 means the caller's own process group and -1 every process it may signal, so a
  // failed Spawn must stop here.
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

XServer::XServer(int width, int height) {
  if (!HaveProgram("Xvfb")) return;
  // Xvfb picks a free display number itself and writes it to the pipe (-displayfd), so tests running
  // side by side never share a server.
  int fds[2];
  if (pipe(fds) != 0) return;
  // Only the read end closes on exec; Xvfb has to inherit the write end, whose number it is given.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
               {}, "/dev/null");
  // With this copy open, a server that dies early would not show as end of file, only as the poll
  // timeout.
  close(fds[1]);
  std::string number;
  // The 10 seconds apply to each byte. For display 93 the loop collects "9" and "3" and stops at
  // the newline.
  pollfd waiting = {fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&waiting, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (pid_ <= 0 || number.empty()) {
    Kill(pid_);
    pid_ = -1;
    return;
  }
  name_ = ":" + number;
  // If this fails, pid_ stays set, so the destructor still stops the server.
  display_ = XOpenDisplay(name_.c_str());
}

XServer::~XServer() {
  // Comes before the server is stopped, since Xlib ends the whole program when it loses an open
  // connection.
  if (display_ != nullptr) XCloseDisplay(display_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::uint32_t XServer::Pixel(int x, int y) const {
  XSync(display_, False);
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
  // 0 cannot be mistaken for a colour, because real results have 0xFF in the top byte.
  if (image == nullptr) return 0;
  const unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return 0xFF000000u | static_cast<std::uint32_t>(p & 0xFFFFFF);
}

bool XServer::Screenshot(const std::string& path) const {
  // A PPM keeps the harness free of image libraries; convert it to PNG to look at it.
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
      // Each cast keeps the low byte: 0x00A000 gives 0, 160, 0, in the red, green, blue order of
      // P6.
      const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
      out.write(rgb, 3);
    }
  }
  XDestroyImage(image);
  return static_cast<bool>(out);
}

// The arguments pass through a shell and must be quoted for it. pclose waits for xdotool to
// finish; a failed run just gives empty or partial text.
std::string Xdotool(const std::string& display, const std::string& arguments) {
  const std::string command = "DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
  }
  return output;
}

double ProcessorSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The program name stands in parentheses and may itself hold spaces or ")", so fields are
  // counted from the last one. What follows is field 3, hence i starts there; 14 and 15 are user
  // and system time in clock ticks. At 100 ticks a second, 150 + 50 gives 2.0.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoul(field);
    if (i == 15) {
      stime = std::stoul(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void RequestClose(const XServer& server, unsigned long window) {
  ::Display* d = server.Display();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &event);
  // No reply is awaited, so without the flush the event could stay in Xlib's buffer.
  XFlush(d);
}

unsigned long FindWindow(const XServer& server, const std::string& name, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    const std::string found = Xdotool(server.Name(), "search --onlyvisible --name '" + name + "'");
    // xdotool prints one id per line; stoul stops at the first line break and so takes the first.
    if (!found.empty()) return std::stoul(found);
    SleepSeconds(0.05);
  } while (std::chrono::steady_clock::now() < end);
  return 0;
}

WindowGeometry GeometryOf(const XServer& server, unsigned long window) {
  WindowGeometry g;
  XWindowAttributes a;
  if (!XGetWindowAttributes(server.Display(), window, &a)) return g;
  Window child = 0;
  // The x and y in the attributes are relative to the parent window, so the window's own origin is
  // translated to root coordinates instead.
  XTranslateCoordinates(server.Display(), window, DefaultRootWindow(server.Display()), 0, 0, &g.x, &g.y, &child);
  g.width = a.width;
  g.height = a.height;
  return g;
}

std::uint32_t WaitForPixel(const XServer& server, int x, int y, std::uint32_t color, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::uint32_t seen = server.Pixel(x, y);
  while (seen != color && std::chrono::steady_clock::now() < end) {
    SleepSeconds(0.05);
    seen = server.Pixel(x, y);
  }
  // After a timeout this is the wrong colour, which lets a failed comparison print what was there.
  return seen;
}

// Counts within a single captured image, so a box that moves meanwhile is not counted twice. The
// rectangle must lie on the screen.
int CountPixels(const XServer& server, int x, int y, int width, int height, std::uint32_t color) {
  ::Display* d = server.Display();
  XSync(d, False);
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  int count = 0;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      if ((0xFF000000u | static_cast<std::uint32_t>(XGetPixel(image, i, j) & 0xFFFFFF)) == color) ++count;
    }
  }
  XDestroyImage(image);
  return count;
}
