#include "bench/bench_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "document/current.h"
#include "platform/gfx/egl_context.h"

BenchDevice MakeBenchDevice(const char* name, UINT width, UINT height) {
  BenchDevice made;
  std::string error;
  made.context = CreateHeadlessContext(&error);
  if (!made.context) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return made;
  }
  D3DPRESENT_PARAMETERS params;
  params.BackBufferWidth = width;
  params.BackBufferHeight = height;
  made.device = Device::Create(*made.context, params);
  if (!made.device) {
    std::fprintf(stderr, "%s: no device\n", name);
    return made;
  }
  SetCurrentDevice(made.device.get());
  return made;
}

double ResidentMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string name = field;
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name, 0) == 0) return std::atof(line.c_str() + name.size()) / 1024.0;  // kB
  }
  return 0;
}
