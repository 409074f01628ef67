// A photo library as a folder tree, played as the player plays --pictures DIR at 1920 x 1080 on a
// headless device in real time: the tree listed on its own thread while the first picture already
// shows, each picture read from disk when its slide is next.
//
// The tree is made here, the same every run, in a temporary folder that is removed afterwards: 2,000
// files in nested folders (a year folder of events of 40 small JPEGs of 640 x 480, 1,960 in all; one
// folder of 40 photographs of 4000 x 3000, 3 to 5 MB each, as a 12-megapixel camera makes them; a
// hidden thumbnail folder), and beside the photographs a few files that are not pictures a player can
// show: a text file and a JPEG cut short, both named .JPG, sidecars (.xmp, .json) and a video. Slides
// are 3 s, no fades, Fit with the camera wandering at 110 % (the folder defaults).
//
// Figures, each against its target:
//   - start to the first presented frame for the whole tree, against the same for a folder holding only
//     its first picture (the first of the large ones): at most 1.2 ×;
//   - the peak anonymous resident memory (RssAnon) over one loop through the folder of the 40 large
//     ones (until every one has shown), against a folder of 4 of them: at most 1.1 ×, in MB;
//   - over that loop, the longest frame within 1 s after each slide change against the median frame:
//     at most 1.5 ×; the same in the process's CPU time per frame, which other programs on a shared
//     machine disturb far less.
//
//   photo_folder_bench [display seconds]   (default 3)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/album_picture.h"
#include "bench/bench_support.h"
#include "document/current.h"
#include "host/document_loader.h"
#include "host/folder/folder_show.h"
#include "platform/image/picture_memory.h"
#include "slideshow/ds_slideshow_light.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;
constexpr int kLarge = 40, kSmall = 1960, kSmallPerEvent = 40;

using Clock = std::chrono::steady_clock;

double CpuSeconds() { return ProcessCpuMs() / 1e3; }

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string Numbered(const char* prefix, int n, const char* ending) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%04d%s", prefix, n, ending);
  return name;
}

// The tree under `root`; gives the folder of the large photographs.
fs::path MakeTree(const fs::path& root) {
  const fs::path large = root / "2019" / "01-camera";
  double bytes = 0;
  for (int i = 0; i < kLarge; ++i) {
    const std::vector<std::uint8_t> jpeg = AlbumPicture(i, 4000, 3000);
    bytes += double(jpeg.size());
    Write(large / Numbered("DSC_", 1000 + i, ".JPG"), jpeg);
    if (i % 10 == 0) Write(large / Numbered("DSC_", 1000 + i, ".xmp"), {'<', 'x', '/', '>'});
  }
  std::vector<std::uint8_t> cut = AlbumPicture(99, 4000, 3000);
  cut.resize(cut.size() / 3);
  Write(large / "DSC_1040.JPG", cut);                      // cut short while copying
  Write(large / "DSC_1041.JPG", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
  Write(large / "DSC_1042.MOV", {0, 0, 0, 0x14, 'f', 't', 'y', 'p'});
  Write(large / "album.json", {'{', '}'});
  for (int i = 0; i < kSmall; ++i) {
    const fs::path event = root / "2020" / Numbered("event-", i / kSmallPerEvent, "");
    Write(event / Numbered("IMG_", i, ".jpg"), AlbumPicture(1000 + i % 97, 640, 480));
  }
  for (int i = 0; i < 4; ++i) Write(root / ".thumbnails" / Numbered("t", i, ".png"), {1, 2, 3});
  std::printf("tree: %d large photographs (%.1f MB), %d small ones, 6 other files, in %s\n", kLarge, bytes / 1e6, kSmall,
              root.c_str());
  return large;
}

struct Run {
  double firstFrame = 0;    // start to the first presented frame, seconds
  double peakAnonMiB = 0;   // over the loop
  double medianFrame = 0, worstRatio = 0, typicalRatio = 0;
  double medianCpu = 0, worstCpuRatio = 0;
  int changes = 0, frames = 0;
  double seconds = 0;  // played
};

// Plays `folder` as the player does until `changes` slide changes (0: the first frame only), so that a
// loop is whole even where a busy machine gives the decoding less time than a slide shows.
Run Play(Device& device, const fs::path& folder, int changes, unsigned display) {
  ReleaseFreedPictureMemory();
  Run run;
  const Clock::time_point start = Clock::now();
  FolderShow show{folder, {}, true, {}};
  show.options.duration = display;
  show.options.fade = 0;
  if (const std::string error = StartFolderShow(show); !error.empty()) {
    std::fprintf(stderr, "photo_folder_bench: %s\n", error.c_str());
    std::exit(1);
  }
  const MadeShow made = MakeFolderShow(show);
  LoadedDocument document = made.make();
  document.show->BuildSlides();
  document.show->SetPicturePosition(made.picturePosition);
  std::vector<double> frameTimes, frameCpu, worstPerChange, worstCpuPerChange;
  const DS_SlideContainer* shown = nullptr;
  double lastChange = -10.0;
  for (;;) {
    const Clock::time_point frameStart = Clock::now();
    const double cpuStart = CpuSeconds();
    const double now = SecondsSince(start);
    document.show->Update(static_cast<float>(now));
    if (SUCCEEDED(device.BeginScene())) document.show->Render();
    device.EndScene();
    device.Present();
    const double frameTime = SecondsSince(frameStart), frameCpuTime = CpuSeconds() - cpuStart;
    if (run.frames++ == 0) run.firstFrame = SecondsSince(start);
    run.peakAnonMiB = std::max(run.peakAnonMiB, ResidentMiB("RssAnon:"));
    if (document.show->currentSlide.get() != shown) {
      if (shown != nullptr) {
        ++run.changes;
        worstPerChange.push_back(0);
        worstCpuPerChange.push_back(0);
        lastChange = now;
      }
      shown = document.show->currentSlide.get();
    }
    if (run.frames > 1) {
      frameTimes.push_back(frameTime);
      frameCpu.push_back(frameCpuTime);
    }
    if (!worstPerChange.empty() && now - lastChange <= 1.0) {
      worstPerChange.back() = std::max(worstPerChange.back(), frameTime);
      worstCpuPerChange.back() = std::max(worstCpuPerChange.back(), frameCpuTime);
    }
    if (run.changes >= changes || now > 1200.0) break;
  }
  run.seconds = SecondsSince(start);
  run.medianFrame = Median(frameTimes);
  run.medianCpu = Median(frameCpu);
  std::vector<double> ratios;
  for (const double worst : worstPerChange) {
    run.worstRatio = std::max(run.worstRatio, worst / run.medianFrame);
    ratios.push_back(worst / run.medianFrame);
  }
  run.typicalRatio = Median(ratios);
  for (const double worst : worstCpuPerChange) run.worstCpuRatio = std::max(run.worstCpuRatio, worst / run.medianCpu);
  document = LoadedDocument{};
  if (SUCCEEDED(device.BeginScene())) device.EndScene();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned display = argc > 1 ? static_cast<unsigned>(std::max(1, std::atoi(argv[1]))) : 3;
  SetUpPictureMemory();  // as the player does
  const fs::path root = fs::temp_directory_path() / "photo_folder_bench";
  fs::remove_all(root);
  const Clock::time_point making = Clock::now();
  const fs::path large = MakeTree(root / "Pictures");
  // Beside the tree: its first picture alone, and 4 of the large ones.
  const fs::path first = large / "DSC_1000.JPG";
  fs::create_directories(root / "only-first");
  fs::copy_file(first, root / "only-first" / first.filename());
  fs::create_directories(root / "four");
  for (int i = 0; i < 4; ++i) {
    const std::string name = Numbered("DSC_", 1000 + i, ".JPG");
    fs::copy_file(large / name, root / "four" / name);
  }
  // The tree was just written: its pages go to the disk now, so that the kernel's writeback does not
  // take a core from the frames measured below (a player starts on a library written long before).
  ::sync();
  std::printf("made in %.1f s\n", SecondsSince(making));

  BenchDevice bench = MakeBenchDevice("photo_folder_bench", kWidth, kHeight);
  if (!bench.device) return 1;
  Device& device = *bench.device;
  RegisterDocumentClasses();

  // The first frame, alternately, three times each; the fastest of each counts (the machine is shared).
  double alone = 1e9, tree = 1e9;
  for (int i = 0; i < 3; ++i) {
    alone = std::min(alone, Play(device, root / "only-first", 0, display).firstFrame);
    tree = std::min(tree, Play(device, root / "Pictures", 0, display).firstFrame);
    std::printf("first frame, run %d: alone %.0f ms, the tree %.0f ms\n", i + 1, alone * 1e3, tree * 1e3);
    std::fflush(stdout);
  }
  // The small folder first, so that both start from a device the driver has warmed up alike.
  // A whole loop and the first picture again.
  const Run four = Play(device, root / "four", 4, display);
  const Run loop = Play(device, large, kLarge, display);

  std::printf("first frame: the tree of %d files %.0f ms; a folder of its first picture alone %.0f ms; ratio %.2f "
              "(target <= 1.2)\n",
              kLarge + kSmall + 10, tree * 1e3, alone * 1e3, tree / alone);
  std::printf("peak anonymous resident memory over a loop: %d large pictures %.0f MB, 4 of them %.0f MB; ratio %.2f "
              "(target <= 1.1)\n",
              kLarge, loop.peakAnonMiB * 1.048576, four.peakAnonMiB * 1.048576, loop.peakAnonMiB / four.peakAnonMiB);
  std::printf("frames: median %.1f ms over %d frames; longest within 1 s after a slide change, worst ratio over the "
              "%d changes %.2f (target <= 1.5), median over the changes %.2f; the loop took %.0f s\n",
              loop.medianFrame * 1e3, loop.frames, loop.changes, loop.worstRatio, loop.typicalRatio, loop.seconds);
  std::printf("  in CPU time of the process: median frame %.1f ms; worst ratio over the changes %.2f\n",
              loop.medianCpu * 1e3, loop.worstCpuRatio);
  SetCurrentResourceManager(nullptr);
  SetCurrentDevice(nullptr);
  fs::remove_all(root);
  return 0;
}
