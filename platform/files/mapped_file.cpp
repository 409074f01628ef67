#include "platform/files/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

MappedFile::~MappedFile() {
  if (address_ != nullptr) munmap(address_, size_);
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
    address = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (address == MAP_FAILED) {
      close(fd);
      return fail("cannot map");
    }
  }
  close(fd);  // the mapping keeps the file
  return std::shared_ptr<const MappedFile>(new MappedFile(address, size));
}
