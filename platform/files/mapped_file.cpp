#include "platform/files/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

// The mappings the SIGBUS handler may mend. Slots are claimed and let go of with atomics only, so that
// the handler can read them at any moment; more mappings than slots are still made, just not guarded.
struct Guarded {
  std::atomic<std::uintptr_t> begin{0}, end{0};
};
std::array<Guarded, 32> guarded;
std::atomic<bool> warned{false};
struct sigaction previous {};

void Guard(const void* address, std::size_t size) {
  const auto begin = reinterpret_cast<std::uintptr_t>(address);
  for (Guarded& slot : guarded) {
    std::uintptr_t free = 0;
    if (slot.begin.compare_exchange_strong(free, begin)) {
      slot.end = begin + size;
      return;
    }
  }
}

void Unguard(const void* address) {
  const auto begin = reinterpret_cast<std::uintptr_t>(address);
  for (Guarded& slot : guarded) {
    if (slot.begin.load() == begin) {
      slot.end = 0;
      slot.begin = 0;
      return;
    }
  }
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (const Guarded& slot : guarded) {
    if (address >= slot.begin.load() && address < slot.end.load()) {
      // A page of zeros in place of the one the file no longer has; the read that faulted runs again.
      const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
      void* at = reinterpret_cast<void*>(address & ~(page - 1));
      if (mmap(at, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
        if (!warned.exchange(true)) {
          static const char kLine[] =
              "tessaloom: a document file was cut short while in use; what is gone reads as damaged\n";
          [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
        }
        return;
      }
    }
  }
  // Not ours: as before this handler, which for the default action means the process ends as it would have.
  sigaction(SIGBUS, &previous, nullptr);
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  }
}

void InstallBusErrorHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previous);
  });
}

}  // namespace

MappedFile::MappedFile(void* address, std::size_t size) : address_(address), size_(size) {
  if (address_ != nullptr) Guard(address_, size_);
}

MappedFile::~MappedFile() {
  if (address_ == nullptr) return;
  Unguard(address_);
  munmap(address_, size_);
}

std::shared_ptr<const MappedFile> MappedFile::Map(const std::filesystem::path& path, std::string* error) {
  auto fail = [&](const char* what) -> std::shared_ptr<const MappedFile> {
    if (error != nullptr) *error = std::string(what) + " " + path.string() + ": " + std::strerror(errno);
    return nullptr;
  };
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("cannot open");
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return fail("not a file:");
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  void* address = nullptr;
  if (size != 0) {
    InstallBusErrorHandler();
    address = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (address == MAP_FAILED) {
      close(fd);
      return fail("cannot map");
    }
  }
  close(fd);  // the mapping keeps the file
  return std::shared_ptr<const MappedFile>(new MappedFile(address, size));
}
