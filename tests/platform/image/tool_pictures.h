// Picture files made at test time by real encoders (ImageMagick `convert`, `heif-enc`, ffmpeg), so the
// tests read what cameras and tools write rather than bytes we invented. Each is made once per process
// in a temporary folder and cached by its command.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fixtures {

inline bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline const std::filesystem::path& ToolFolder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("tessaloom-pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(
          std::filesystem::temp_directory_path() / ("tessaloom-pictures-" + std::to_string(::getpid())), ignored);
    });
    return d;
  }();
  return dir;
}

inline std::vector<std::uint8_t> ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `command` with OUT replaced by a file named `name` in the test folder and returns the file's
// bytes; empty (with a test failure) when the command fails.
inline std::vector<std::uint8_t> MadeBy(std::string command, const std::string& name) {
  static std::map<std::string, std::vector<std::uint8_t>> made;
  const std::string key = command + "|" + name;
  if (auto it = made.find(key); it != made.end()) return it->second;
  const std::filesystem::path out = ToolFolder() / name;
  std::string quoted = "'";
  quoted.append(out.string()).append("'");
  for (std::size_t at; (at = command.find("OUT")) != std::string::npos;) command.replace(at, 3, quoted);
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    ADD_FAILURE() << "could not make a test picture: " << command;
    return {};
  }
  return made[key] = ReadWhole(out);
}

// Writes `bytes` into the test folder as `name` and gives its path, quoted for a shell command.
inline std::string PutFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path path = ToolFolder() / name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::string quoted = "'";
  quoted.append(path.string()).append("'");
  return quoted;
}

// The four-quadrant test picture (red | green over blue | white), `width` × `height`, as ImageMagick
// draws it; `options` go before the output name (e.g. "-orient RightTop").
inline std::string QuadrantsCommand(int width, int height, const std::string& options = "") {
  const std::string w = std::to_string(width / 2), h = std::to_string(height / 2);
  return "convert -size " + w + "x" + h + " xc:red -size " + w + "x" + h + " xc:lime +append \\( -size " + w + "x" +
         h + " xc:blue -size " + w + "x" + h + " xc:white +append \\) -append +repage " + options + " OUT";
}

}  // namespace fixtures
