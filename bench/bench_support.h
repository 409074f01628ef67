// What every benchmark starts from: a headless device of a given size, and the process's resident memory.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/file_key.h"

#include "platform/gfx/device.h"
#include "platform/gfx/gl_context.h"

struct BenchDevice {
  std::unique_ptr<GlContext> context;
  std::unique_ptr<Device> device;  // destroyed before its context
};

// A headless device with a width × height back buffer, made current for the document layer. On failure
// `name`: the reason goes to stderr and the device is null.
BenchDevice MakeBenchDevice(const char* name, UINT width, UINT height);

// A line of /proc/self/status in MiB: "VmRSS:" (all resident memory) or "RssAnon:" (the resident part
// of the heap and other private memory, leaving out the libraries' pages that the kernel may drop at will).
double ResidentMiB(const char* field = "VmRSS:");

// A width × height picture as a 24-bit BMP file, the way a document carries a picture's bytes: a busy
// pattern of every colour, so that nothing about it is cheaper to sample than a photograph.
std::vector<std::uint8_t> BenchPictureFile(UINT width, UINT height);

class DS_DocResManager;

// Registers a picture file with the store, as a loaded document's store holds it, and gives its key;
// nothing (and a line on stderr for `name`) when it makes no texture.
std::optional<FileKey> StoreBenchPicture(const char* name, DS_DocResManager& store, const ds_string& path,
                                         std::vector<std::uint8_t> bytes);

// Milliseconds per call of `frame`, over `frames` calls after 10 of warm-up. `cpu` is the CPU time of the
// whole process (the rasterizer's threads included) per measured call: a busy machine disturbs it far less
// than the wall-clock figures.
struct Figures {
  double mean, median, min, cpu;
};

// CPU time of the whole process so far, milliseconds.
double ProcessCpuMs();

// Seconds of the steady clock from `since` to now.
double SecondsSince(std::chrono::steady_clock::time_point since);

// The middle value (the upper one of an even count); 0 for none.
double Median(std::vector<double> values);
Figures Measure(int frames, const std::function<void()>& frame);
