// A file mapped read-only into memory. Its pages come from the page cache and belong to the file: they
// are not the heap's, cost nothing until read, and the system can drop and reread them at will. Document
// files (hundreds of MB of photographs) are read this way so that their bytes are never copied.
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
  MappedFile(void* address, std::size_t size) : address_(address), size_(size) {}
  void* address_ = nullptr;
  std::size_t size_ = 0;
};
