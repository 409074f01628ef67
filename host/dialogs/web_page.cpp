#include "host/dialogs/web_page.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

std::optional<std::filesystem::path> SaverGuideBeside(const std::filesystem::path& executable) {
  const std::filesystem::path guide =
      executable.parent_path().parent_path() / "share" / "doc" / "tessaloom" / "making-a-saver.md";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(guide, ec)) return std::nullopt;
  return guide;
}

bool OpenWebPage(const std::string& address) {
  std::string program = "xdg-open";
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return false;
  // xdg-open fails within moments when no program takes the address; one that goes on longer is
  // waiting for the browser it started, which is success.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
  while (Clock::now() < until) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 && errno != EINTR) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Reap it whenever it ends, so it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}
