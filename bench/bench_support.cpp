/*
 * Gives the benchmark programs a headless device, a generated picture and a timing loop. The
 * device is made first and becomes the current one; pictures then go into a store, and the frame
 * to be timed is passed in as a callback. Wall time is taken around each frame, CPU time once
 * around the whole measured run. A failed device or picture is reported on stderr and comes back
 * empty, so the caller has to test for it.
 */
#include "bench/bench_support.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "document/current.h"
#include "document/ds_doc_res_manager.h"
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
  // The pointer stays good after the return, since moving a unique_ptr leaves the device where it
  // is.
  SetCurrentDevice(made.device.get());
  return made;
}

double ResidentMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string name = field;
  std::string line;
  while (std::getline(status, line)) {
    // The field needs its colon: atof starts right after it, skips the padding and stops at the
    // unit, so "VmRSS: 20480 kB" gives 20.
    if (line.rfind(name, 0) == 0) return std::atof(line.c_str() + name.size()) / 1024.0;  // kB
  }
  return 0;
}

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double SecondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Needs at least one frame, for the division and for times.front(). The callback has to wait for
// its drawing to finish, or that cost falls into a later interval.
Figures Measure(int frames, const std::function<void()>& frame) {
  for (int i = 0; i < 10; ++i) frame();
  std::vector<double> times;
  const double cpuBefore = ProcessCpuMs();
  for (int i = 0; i < frames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  const double cpu = (ProcessCpuMs() - cpuBefore) / frames;
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (double t : times) sum += t;
  return {sum / frames, times[times.size() / 2], times.front(), cpu};
}

std::vector<std::uint8_t> BenchPictureFile(UINT width, UINT height) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 takes 15 bytes and is stored in 16.
  const std::uint32_t rowBytes = (width * 3 + 3) / 4 * 4, imageBytes = rowBytes * height;
  std::vector<std::uint8_t> bytes(54 + imageBytes, 0);
  auto put = [&bytes](std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, 54 + imageBytes, 4);
  // Pixels start after a 14-byte file header and a 40-byte info header. Fields left at zero
  // include the compression, which means plain RGB.
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, imageBytes, 4);
  for (UINT row = 0; row < height; ++row) {
    const UINT y = height - 1 - row;  // bottom row first
    std::uint8_t* out = &bytes[54 + static_cast<std::size_t>(row) * rowBytes];
    for (UINT x = 0; x < width; ++x, out += 3) {
      out[0] = static_cast<std::uint8_t>((x ^ y) & 0xFF);  // blue
      out[1] = static_cast<std::uint8_t>(y & 0xFF);        // green
      out[2] = static_cast<std::uint8_t>(x & 0xFF);        // red
    }
  }
  return bytes;
}

std::optional<FileKey> StoreBenchPicture(const char* name, DS_DocResManager& store, const ds_string& path,
                                         std::vector<std::uint8_t> bytes) {
  ResourceRecord record;
  record.path = path;
  record.data = std::move(bytes);
  const FileKey key = store.AddImage(record)->Key();
  const FrameSet& set = store.GetImage(DS_FileLink3(key.name, key.number));
  // The key is tried through a lookup by name and number; an empty set or a null first frame
  // counts as failure.
  if (set.frames.empty() || !set.frames[0]) {
    std::fprintf(stderr, "%s: the picture %s did not load\n", name, ToUtf8(path).c_str());
    return std::nullopt;
  }
  return key;
}
