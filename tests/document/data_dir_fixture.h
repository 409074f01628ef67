// A data folder of its own for a test: a fresh temporary folder named in TESSALOOM_DATA_DIR while the
// object lives, with helpers to put files and resource libraries into it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/data_folders.h"
#include "document/library_file.h"

// The variable belongs to the whole process, so only one object should live at a time: a second
// would redirect the first, and whichever goes first unsets it for both.
class ScopedDataDir {
 public:
  ScopedDataDir() {
    static int serial = 0;
    // The process id keeps parallel test runs apart, the serial number successive objects in one
    // run.
    dir_ = std::filesystem::temp_directory_path() /
           ("tessaloom-data-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(dir_);
    ::setenv(kDataDirVariable, dir_.c_str(), 1);
  }
  ~ScopedDataDir() {
    ::unsetenv(kDataDirVariable);
    // Takes the error of a failed removal, which would otherwise be thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // A copy would delete the folder while the other object still uses it.
  ScopedDataDir(const ScopedDataDir&) = delete;
  ScopedDataDir& operator=(const ScopedDataDir&) = delete;

  const std::filesystem::path& Path() const { return dir_; }
  void PutFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void PutLibrary(const std::string& name, const std::vector<LibraryEntry>& entries) const {
    PutFile(name, WriteResourceLibrary(entries));
  }

 private:
  std::filesystem::path dir_;
};

class DataDirTest : public ::testing::Test {
 protected:
  void PutFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const { data_.PutFile(name, bytes); }
  void PutLibrary(const std::string& name, const std::vector<LibraryEntry>& entries) const {
    data_.PutLibrary(name, entries);
  }

  ScopedDataDir data_;
  // Must stay below `data_`: members are initialised in order of declaration, and this refers into
  // it.
  const std::filesystem::path& dir_ = data_.Path();
};
