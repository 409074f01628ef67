// A file mapped read-only into memory. Its pages come from the page cache and belong to the file: they
// are not the heap's, cost nothing until read, and the system can drop and reread them at will. Document
// files (hundreds of MB of photographs) are read this way so that their bytes are never copied.
//
// A file cut short by another program while it is mapped would end the process with SIGBUS at the first
// read past its new end. Instead, a page read past the end of a mapping made here reads as zeros
// (damaged data, which every reader already handles), and one line on stderr says what happened. Faults
// anywhere else are left to the handler that was there before.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

class MappedFile {
 public:
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // The whole file (empty for an empty one).
  std::span<const std::uint8_t> Bytes() const { return {static_cast<const std::uint8_t*>(address_), size_}; }

  // Null (with the reason in `error`) when the file cannot be opened or mapped.
  static std::shared_ptr<const MappedFile> Map(const std::filesystem::path& path, std::string* error = nullptr);

 private:
  MappedFile(void* address, std::size_t size);
  void* address_ = nullptr;
  std::size_t size_ = 0;
};
