#include "bench/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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

Figures Measure(int frames, const std::function<void()>& frame) {
  for (int i = 0; i < 10; ++i) frame();
  std::vector<double> times;
  for (int i = 0; i < frames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (double t : times) sum += t;
  return {sum / frames, times[times.size() / 2], times.front()};
}
