// Per-user settings as a registry would hold them: values under key paths such as
// "Software\Corvanti\Tessaloom\Screensaver" and its "Screen 1" subkey, kept in one text file,
// $XDG_CONFIG_HOME/tessaloom/settings.reg (~/.config when the variable is unset). The file reads like
// a registry export:
//
//   [Software\Corvanti\Tessaloom\Screensaver\Screen 1]
//   "Leave Black"=dword:00000000
//   "Adapter ID"=hex:00,11,22,...
//
// Every read opens the file afresh, so a value written by a dialog is seen by the next read. A write
// goes to a temporary file that is then renamed over the old one, so a crash never leaves half a file.
// A file that is damaged or cannot be read counts as holding no values: the caller keeps its defaults.
// Before a damaged file is replaced by a write it is kept beside it as settings.reg.damaged. A write
// that fails (a directory where the file should be, a folder that cannot be made or written) returns
// false and changes nothing. Either way one warning goes to standard error for the whole process, and
// nothing throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

class SettingsStore {
 public:
  explicit SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

  // $XDG_CONFIG_HOME/FOLDER/settings.reg, or ~/.config/FOLDER/settings.reg; FOLDER is the program's
  // name, "tessaloom" unless a packed saver of another name asks for its own.
  static std::filesystem::path DefaultPath(const std::string& folder = "tessaloom");

  const std::filesystem::path& File() const { return file_; }

  std::optional<std::uint32_t> ReadDword(const std::string& key, const std::string& name) const;
  std::optional<std::vector<std::uint8_t>> ReadBinary(const std::string& key, const std::string& name) const;
  bool WriteDword(const std::string& key, const std::string& name, std::uint32_t value);
  bool WriteBinary(const std::string& key, const std::string& name, const std::vector<std::uint8_t>& value);

  // For tests: whether any store of this process has warned about a damaged file or a failed write.
  static bool Warned();

 private:
  struct Value {
    bool binary = false;
    std::uint32_t dword = 0;
    std::vector<std::uint8_t> bytes;
  };
  using Values = std::map<std::string, std::map<std::string, Value>>;

  enum class Load { Missing, Ok, Damaged };
  Load Read(Values& values) const;
  bool Store(const std::string& key, const std::string& name, Value value);

  std::filesystem::path file_;
};
