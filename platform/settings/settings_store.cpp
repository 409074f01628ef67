/*
 * Keeps named dword and binary values, grouped under keys, in a text file that looks like a
 * Windows registry export. Nothing is cached between calls: each read parses the whole file, and
 * each write goes through Store, which parses it, changes one value and replaces the file by
 * renaming a finished temporary one over it. Failures do not throw from the checks here but come
 * back as an empty optional or false, with at most one warning per process, tracked in g_warned.
 */
#include "platform/settings/settings_store.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

std::atomic<bool> g_warned{false};

// Far more than any settings file of ours holds (a few hundred bytes a monitor); a larger file is not one,
// and is not read into memory.
constexpr std::uintmax_t kLargestSettingsFile = 1u << 20;

// One line on standard error for the whole process, whatever goes wrong and however often: the saver
// and its dialogs read and write the file many times, and a damaged file stays damaged.
void WarnOnce(const std::filesystem::path& file, const std::string& what) {
  // The exchange sets the flag and tests it in one step, so of several threads failing together
  // just one prints.
  if (g_warned.exchange(true)) return;
  std::fprintf(stderr, "tessaloom: settings file %s %s\n", file.c_str(), what.c_str());
}

void WarnUnread(const std::filesystem::path& file, const std::string& why) { WarnOnce(file, why + "; using defaults"); }

// Writes fail without stopping anything: the values in memory stand for this run.
bool WriteFailed(const std::filesystem::path& file, const std::string& why) {
  // Returns false so that Store can warn and give up in one statement.
  WarnOnce(file, "cannot be written (" + why + "); changes are not kept");
  return false;
}

std::string Trim(const std::string& s) {
  // Dropping '\r' lets a file with Windows line ends read the same. For "  a b\r", b is 2 and e is
  // 4, which gives the three characters "a b".
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool ParseHexByte(const std::string& text, std::uint8_t& out) {
  if (text.size() != 2) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 16);
  if (end != text.c_str() + 2) return false;
  out = static_cast<std::uint8_t>(v);
  return true;
}

// Names and keys are written between quotes or brackets; neither may hold the characters that end them.
bool Writable(const std::string& key, const std::string& name) {
  // There is no escaping in the format, so such characters would come back as another key or name,
  // or as damage. An empty key is refused because Read rejects "[]".
  return key.find_first_of("[]\n\r") == std::string::npos && name.find_first_of("\"\n\r") == std::string::npos &&
         !key.empty() && !name.empty();
}

}  // namespace

std::filesystem::path SettingsStore::DefaultPath(const std::string& folder) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // A relative XDG_CONFIG_HOME is ignored, as the XDG specification asks. With HOME at /home/u the
  // base becomes /home/u/.config.
  if (xdg != nullptr && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home != nullptr && *home != '\0' ? home : "/tmp") / ".config";
  }
  return base / folder / "settings.reg";
}

bool SettingsStore::Warned() { return g_warned.load(); }

SettingsStore::Load SettingsStore::Read(Values& values) const {
  values.clear();
  std::error_code ec;
  const auto status = std::filesystem::status(file_, ec);
  if (ec || status.type() == std::filesystem::file_type::not_found) return Load::Missing;
  // Tested before opening, since opening a pipe could block. The status follows symbolic links, so
  // a link to a regular file is accepted.
  if (status.type() != std::filesystem::file_type::regular) {
    WarnUnread(file_, "is not a regular file");
    return Load::Damaged;
  }
  // file_size sets `ec` before the right-hand side looks at it. On failure it returns the largest
  // possible value, which must not count as too large; the open below then decides.
  if (std::filesystem::file_size(file_, ec) > kLargestSettingsFile && !ec) {
    WarnUnread(file_, "is too large to be a settings file");
    return Load::Damaged;
  }
  std::ifstream in(file_);
  if (!in) {
    WarnUnread(file_, "cannot be read");
    return Load::Damaged;
  }
  std::string line;
  std::string key;
  int number = 0;
  // Clears what was parsed so far, so a caller gets the values of the whole file or none.
  auto damaged = [&](const char* why) {
    values.clear();
    WarnUnread(file_, "is damaged (line " + std::to_string(number) + ": " + why + ")");
    return Load::Damaged;
  };
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    // Comments are known only at the start of a line; a '#' after a value belongs to its data.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']' || line.size() < 3) return damaged("a key without its closing bracket");
      key = line.substr(1, line.size() - 2);
      continue;
    }
    if (key.empty()) return damaged("a value outside any key");
    if (line.front() != '"') return damaged("a value name without quotes");
    const auto close = line.find('"', 1);
    // The '=' must touch the closing quote. In "Speed"=dword:0000000a the quote is at 6, so the
    // name is the 5 characters from 1, and the data starts at 8 and gives 10.
    if (close == std::string::npos || close + 1 >= line.size() || line[close + 1] != '=') {
      return damaged("a value without '='");
    }
    const std::string name = line.substr(1, close - 1);
    const std::string data = Trim(line.substr(close + 2));
    Value value;
    if (data.rfind("dword:", 0) == 0) {
      const std::string digits = data.substr(6);
      char* end = nullptr;
      const unsigned long long v = std::strtoull(digits.c_str(), &end, 16);
      if (digits.empty() || digits.size() > 8 || end != digits.c_str() + digits.size()) {
        return damaged("a dword that is not eight hex digits");
      }
      value.dword = static_cast<std::uint32_t>(v);
    } else if (data.rfind("hex:", 0) == 0) {
      value.binary = true;
      std::stringstream bytes(data.substr(4));
      std::string byte;
      // An empty list after "hex:" runs no round and leaves zero bytes, so an empty binary value
      // survives being written and read back.
      while (std::getline(bytes, byte, ',')) {
        std::uint8_t b = 0;
        if (!ParseHexByte(Trim(byte), b)) return damaged("a byte that is not two hex digits");
        value.bytes.push_back(b);
      }
    } else {
      return damaged("a value of unknown type");
    }
    // A key that appears twice is merged, and for a repeated name the last value wins.
    values[key][name] = std::move(value);
  }
  // getline stops alike at the end and on a read error. Without this test a partly read file would
  // pass as whole, and the next Store would write it back shortened.
  if (in.bad()) return damaged("a read error");
  return Load::Ok;
}

std::optional<std::uint32_t> SettingsStore::ReadDword(const std::string& key, const std::string& name) const {
  Values values;
  if (Read(values) != Load::Ok) return std::nullopt;
  const auto k = values.find(key);
  if (k == values.end()) return std::nullopt;
  const auto v = k->second.find(name);
  // A value of the other type counts as absent; nothing is converted.
  if (v == k->second.end() || v->second.binary) return std::nullopt;
  return v->second.dword;
}

std::optional<std::vector<std::uint8_t>> SettingsStore::ReadBinary(const std::string& key,
                                                                    const std::string& name) const {
  Values values;
  if (Read(values) != Load::Ok) return std::nullopt;
  const auto k = values.find(key);
  if (k == values.end()) return std::nullopt;
  const auto v = k->second.find(name);
  if (v == k->second.end() || !v->second.binary) return std::nullopt;
  // May be an empty vector, which means a stored value of no bytes, unlike nullopt.
  return v->second.bytes;
}

bool SettingsStore::WriteDword(const std::string& key, const std::string& name, std::uint32_t value) {
  Value v;
  v.dword = value;
  return Store(key, name, std::move(v));
}

bool SettingsStore::WriteBinary(const std::string& key, const std::string& name,
                                const std::vector<std::uint8_t>& value) {
  Value v;
  v.binary = true;
  v.bytes = value;
  return Store(key, name, std::move(v));
}

bool SettingsStore::Store(const std::string& key, const std::string& name, Value value) {
  if (!Writable(key, name)) return false;
  Values values;
  // A missing file leaves `values` empty, and the write below creates it.
  const Load load = Read(values);
  std::error_code ec;
  if (load == Load::Damaged) {
    // Keep what was there for the user to look at; a directory in the way cannot be replaced.
    if (!std::filesystem::is_regular_file(file_, ec)) return WriteFailed(file_, "it is not a regular file");
    std::filesystem::path kept = file_;
    kept += ".damaged";
    // Replaces an earlier ".damaged" file, so only the latest is kept. If the rename fails, the
    // write stops, because going on would overwrite the only copy.
    std::filesystem::rename(file_, kept, ec);
    if (ec) return WriteFailed(file_, ec.message());
  }
  values[key][name] = std::move(value);

  std::ostringstream text;
  text << "# Tessaloom settings. Written by the program; edit with care.\n";
  // Every value read is written back, but comments and blank lines are not part of `values`, so
  // those a user added are lost.
  for (const auto& [k, names] : values) {
    text << "\n[" << k << "]\n";
    for (const auto& [n, v] : names) {
      text << '"' << n << "\"=";
      if (v.binary) {
        text << "hex:";
        char hex[4];
        for (std::size_t i = 0; i < v.bytes.size(); ++i) {
          std::snprintf(hex, sizeof hex, "%02x", v.bytes[i]);
          text << (i ? "," : "") << hex;
        }
      } else {
        char hex[16];
        std::snprintf(hex, sizeof hex, "dword:%08x", v.dword);
        text << hex;
      }
      text << '\n';
    }
  }

  // An error here is not tested: if the folder is still missing, the fopen below fails and reports
  // it.
  std::filesystem::create_directories(file_.parent_path(), ec);
  std::filesystem::path temp = file_;
  // The temporary file lies beside the target because a rename cannot cross file systems; the
  // process id keeps two processes from sharing one.
  temp += ".tmp" + std::to_string(::getpid());
  {
    std::FILE* out = std::fopen(temp.c_str(), "w");
    if (out == nullptr) return WriteFailed(file_, std::strerror(errno));
    const std::string bytes = text.str();
    // The order counts: fflush hands the buffer to the system, and only then can fsync put it on
    // disk, before the rename makes it the settings file.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0 &&
                         ::fsync(::fileno(out)) == 0;
    // Saved at once, since fclose may change errno; the message below uses it when writing failed,
    // and the current errno when only closing did.
    const int error = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
      const std::string why = std::strerror(written ? errno : error);
      std::filesystem::remove(temp, ec);
      return WriteFailed(file_, why);
    }
  }
  // Replaces the old file in one step, so a reader sees either the old content or the complete new
  // one.
  std::filesystem::rename(temp, file_, ec);
  if (ec) {
    // Copied first, because the remove below reuses `ec`.
    const std::string why = ec.message();
    std::filesystem::remove(temp, ec);
    return WriteFailed(file_, why);
  }
  return true;
}
