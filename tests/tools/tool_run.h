// Runs a command line through the shell for the program tests: standard output captured, standard error
// sent to a file of the caller's (one per test, since CTest runs a program's tests side by side) and
// read back.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

struct ToolRun {
  int exitCode = -1;  // -1 when the command did not run or did not exit normally
  std::string out, err;
};

inline ToolRun RunTool(const std::string& command, const std::string& errFile) {
  ToolRun run;
  FILE* pipe = popen((command + " 2>'" + errFile + "'").c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> chunk;
  while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) run.out.append(chunk.data(), n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errFile);
  run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return run;
}
