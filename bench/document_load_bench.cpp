// Loading a document to its first frame, against decoding its pictures one after another, and the
// resident memory a loaded document adds, all in one run on a headless 1920 × 1080 device.
//
// The document has four slides, each showing one of four 2048 × 1536 JPEG pictures: photograph-like by
// default (bench/pictures), or the smooth set (bench/pictures-smooth), whose decoding is so cheap that
// the upload into the device weighs most; see bench/make_bench_pictures.sh.
// "Load" is what a render unit does on its first restore: LoadDocument on the bytes, Build of every
// slide, the picture position, then one frame drawn and presented. "Decode" is DecodePicture of the four
// JPEG files in turn, nothing kept. Each repetition times both from a trimmed heap, as in a new process,
// and right after an untimed run of each. The page faults are printed beside the times, for on a
// virtual machine a new page costs microseconds.
//
// Memory: resident set size (VmRSS) after the load and first frame, less the size before it (device made,
// the driver warmed up by a one-picture document, document bytes in memory), against document bytes +
// decoded picture bytes (4 × 2048 × 1536 × 4). Measured before the timed loads have grown the heap.
//
//   document_load_bench [repetitions [folder]]   (default 5 repetitions of bench/pictures; medians printed)
//   document_load_bench 5 bench/pictures-smooth
// The folder holds picture_1.jpg to picture_4.jpg, each 2048 × 1536.
// Targets: load ≤ 0.8 × decode; memory ≤ 1.5 × (document + decoded pictures).
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "document/current.h"
#include "document/picture_decode_queue.h"
#include "host/document_loader.h"
#include "platform/gfx/device.h"
#include "platform/image/picture.h"
#include "platform/image/picture_memory.h"
#include "platform/image/picture_texture.h"
#include "slideshow/ds_slideshow_light.h"
#include "tools/document_builder.h"

namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;
constexpr double kDecodedPictureBytes = 2048.0 * 1536.0 * 4.0;

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Page faults of the whole process so far: on a virtual machine each fresh page costs microseconds.
double PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// A 64 × 64 grey BMP.
std::vector<std::uint8_t> SmallBmp() {
  constexpr std::uint32_t side = 64, size = side * side * 3;
  std::vector<std::uint8_t> bytes(54 + size, 0x80);
  auto put = [&bytes](std::size_t at, std::uint32_t value, int n) {
    for (int i = 0; i < n; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, 54 + size, 4);
  put(6, 0, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, side, 4);
  put(22, side, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(30, 0, 4);
  put(34, size, 4);
  put(38, 0, 4);
  put(42, 0, 4);
  put(46, 0, 4);
  put(50, 0, 4);
  return bytes;
}

// Where the time and memory of a load go.
struct Phases {
  double read = 0, build = 0, frame = 0;  // milliseconds
  double readMiB = 0, buildMiB = 0, frameMiB = 0;  // resident after each
};

// A render unit's first restore and first frame.
LoadedDocument LoadToFirstFrame(Device& device, const std::vector<std::uint8_t>& bytes, Phases& phases) {
  auto start = std::chrono::steady_clock::now();
  LoadedDocument document = LoadDocument(bytes);  // the store decodes and uploads every picture
  phases.read = Milliseconds(start);
  phases.readMiB = ResidentMiB();
  start = std::chrono::steady_clock::now();
  document.show->BuildSlides();
  document.show->SetPicturePosition(2);  // Fill, the default setting
  phases.build = Milliseconds(start);
  phases.buildMiB = ResidentMiB();
  start = std::chrono::steady_clock::now();
  document.show->Update(0.0f);
  if (SUCCEEDED(device.BeginScene())) document.show->Render();
  device.EndScene();
  device.Present();  // headless: returns once the frame is done
  phases.frame = Milliseconds(start);
  phases.frameMiB = ResidentMiB();
  return document;
}

// Wall time, CPU time of the whole process and page faults of one run of `work`.
struct Sample {
  double milliseconds = 0, cpu = 0, faults = 0;
};

template <typename Work>
Sample Time(Work&& work) {
  const double cpu = ProcessCpuMs(), faults = PageFaults();
  const auto start = std::chrono::steady_clock::now();
  work();
  return {Milliseconds(start), ProcessCpuMs() - cpu, PageFaults() - faults};
}

// The baseline: the four pictures decoded one after another, nothing kept.
void DecodeInTurn(const std::vector<std::vector<std::uint8_t>>& jpegs) {
  for (const auto& jpeg : jpegs) {
    if (!DecodePicture(jpeg).ok()) {
      std::fprintf(stderr, "document_load_bench: a picture does not decode\n");
      std::exit(1);
    }
  }
}

// One load to its first frame, timed; then the document is dropped and the device lets go of its
// textures, outside the time.
Sample TimeLoad(Device& device, const std::vector<std::uint8_t>& bytes, Phases& phases) {
  LoadedDocument document;
  const Sample sample = Time([&] { document = LoadToFirstFrame(device, bytes, phases); });
  document = LoadedDocument{};
  if (SUCCEEDED(device.BeginScene())) device.EndScene();  // deletes what the document's objects retired
  return sample;
}

// Loads against decodes over the repetitions. The ratio is taken within each repetition, where the two
// ran moments apart, and its median printed: the machine's speed drifts more between repetitions.
struct Series {
  std::vector<double> load, decode, ratio, loadCpu, decodeCpu, loadFaults, decodeFaults;

  void Add(const Sample& decodes, const Sample& loaded) {
    decode.push_back(decodes.milliseconds);
    decodeCpu.push_back(decodes.cpu);
    decodeFaults.push_back(decodes.faults);
    load.push_back(loaded.milliseconds);
    loadCpu.push_back(loaded.cpu);
    loadFaults.push_back(loaded.faults);
    ratio.push_back(loaded.milliseconds / decodes.milliseconds);
  }

  void Print(const char* title, int repetitions) const {
    std::printf("%s: load to first frame %.1f ms, four JPEG decodes one after another %.1f ms (medians of %d); "
                "ratio %.2f (median of the repetitions' ratios, from %.2f to %.2f; target <= 0.8)\n",
                title, Median(load), Median(decode), repetitions, Median(ratio),
                *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
    std::printf("  CPU time of the process: load %.1f ms, decodes %.1f ms; page faults: load %.0f, decodes %.0f\n",
                Median(loadCpu), Median(decodeCpu), Median(loadFaults), Median(decodeFaults));
  }
};

}  // namespace

int main(int argc, char** argv) {
  SetUpPictureMemory();  // as the player does
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string folder = argc > 2 ? argv[2] : BENCH_PICTURES;
  std::vector<std::vector<std::uint8_t>> jpegs;
  DocumentDescription description;
  for (int i = 1; i <= 4; ++i) {
    jpegs.push_back(ReadFile(folder + "/picture_" + std::to_string(i) + ".jpg"));
    if (jpegs.back().empty()) {
      std::fprintf(stderr, "document_load_bench: no picture_%d.jpg in %s\n", i, folder.c_str());
      return 1;
    }
    const ds_string path = u"picture_" + FromUtf8(std::to_string(i)) + u".jpg";
    description.pictures.push_back({path, i, jpegs.back()});
    description.slides.push_back({.display = 10, .name = u"Slide", .picturePath = path, .pictureNumber = i, .motion = 1});
  }
  const std::vector<std::uint8_t> bytes = BuildDocument(description);

  BenchDevice bench = MakeBenchDevice("document_load_bench", kWidth, kHeight);
  if (!bench.device) return 1;
  Device* device = bench.device.get();
  RegisterDocumentClasses();
  // The driver's own first-use costs (programs, the back buffer's storage) are not the document's: a
  // one-slide document with a small picture is loaded, drawn and dropped first.
  {
    DocumentDescription small;
    small.pictures = {{u"small.bmp", 1, SmallBmp()}};
    small.slides = {{.display = 10, .name = u"Warm-up", .picturePath = u"small.bmp", .pictureNumber = 1, .motion = 1}};
    Phases ignored;
    LoadToFirstFrame(*device, BuildDocument(small), ignored);
  }
  ReleaseFreedPictureMemory();

  // Memory, before anything else has been loaded.
  {
    const double before = ResidentMiB();
    Phases phases;
    LoadedDocument document = LoadToFirstFrame(*device, bytes, phases);
    const double added = ResidentMiB() - before;
    std::printf("memory after reading the document %.1f MiB, after building the slides %.1f MiB, after the first "
                "frame %.1f MiB (all less the %.1f MiB before)\n",
                phases.readMiB - before, phases.buildMiB - before, phases.frameMiB - before, before);
    ReleaseFreedPictureMemory();
    const double addedTrimmed = ResidentMiB() - before;
    const double allowance = (static_cast<double>(bytes.size()) + 4 * kDecodedPictureBytes) / (1024.0 * 1024.0);
    std::printf("memory: a loaded document adds %.1f MiB resident (%.1f MiB after malloc_trim); document %.1f MiB + "
                "decoded pictures %.1f MiB = %.1f MiB; ratio %.2f (target <= 1.5)\n",
                added, addedTrimmed, static_cast<double>(bytes.size()) / (1024.0 * 1024.0),
                4 * kDecodedPictureBytes / (1024.0 * 1024.0), allowance, added / allowance);
  }

  // Two pairs in each repetition. From a trimmed heap, both sides start as a new process would, where
  // every page they use is new (on a virtual machine a new page costs microseconds). Then each side
  // right after an untimed run of itself (pictures are mapped on their own and handed back when freed,
  // so their pages are new again; the heap's small blocks are in place).
  Series fresh, warm;
  std::vector<double> read, build, frame, upload, workers;
  const std::vector<std::span<const std::uint8_t>> inputs(jpegs.begin(), jpegs.end());
  for (int r = 0; r < repetitions; ++r) {
    ReleaseFreedPictureMemory();
    Sample decodes = Time([&] { DecodeInTurn(jpegs); });
    ReleaseFreedPictureMemory();
    Phases phases;  // of the load from a trimmed heap
    const Sample freshLoad = TimeLoad(*device, bytes, phases);
    fresh.Add(decodes, freshLoad);
    read.push_back(phases.read);
    build.push_back(phases.build);
    frame.push_back(phases.frame);
    DecodeInTurn(jpegs);
    decodes = Time([&] { DecodeInTurn(jpegs); });
    Phases ignored;
    (void)TimeLoad(*device, bytes, ignored);
    warm.Add(decodes, TimeLoad(*device, bytes, ignored));

    // The device's part alone: textures made from the four pictures already decoded.
    std::vector<Picture> decoded;
    for (const auto& jpeg : jpegs) decoded.push_back(DecodePicture(jpeg));
    upload.push_back(Time([&] {
                       for (const Picture& picture : decoded) {
                         (void)MakePictureTexture(*device, picture, MipChain::Single);
                       }
                     }).milliseconds);
    decoded.clear();
    // The loader's decoding alone: the four on its worker threads, nothing uploaded.
    workers.push_back(Time([&] {
                        PictureDecodeQueue queue(inputs);
                        for (std::size_t i = 0; i < inputs.size(); ++i) (void)queue.Take(i);
                      }).milliseconds);
  }
  fresh.Print("from a trimmed heap", repetitions);
  warm.Print("each right after an untimed run of itself", repetitions);
  std::printf("  the load from a trimmed heap: reading the document (decode and upload) %.1f ms, building the slides "
              "%.1f ms, the first frame %.1f ms\n",
              Median(read), Median(build), Median(frame));
  std::printf("  for comparison: the four decoded on the loader's worker threads, nothing uploaded %.1f ms; four "
              "textures made from pictures already decoded %.1f ms\n",
              Median(workers), Median(upload));
  SetCurrentResourceManager(nullptr);
  SetCurrentDevice(nullptr);
  return 0;
}
