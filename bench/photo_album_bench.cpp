// A photo album: a document of photograph-like 4000 × 3000 JPEG pictures (as a 12-megapixel camera makes
// them, 3 to 5 MB each), played through at 1920 × 1080 on a headless device in real time.
//
// The pictures are made here, the same every run (a seeded generator; no photograph is committed): a
// smooth colour field of a few waves, different for each picture, with grain over every pixel, encoded
// at quality 90. Each slide shows one picture in Fill with its camera wandering at 1.2, for `display`
// seconds, no fades.
//
// Figures, each against its target:
//   - from the start of the load (the document file mapped and read, the slides built) to the
//     first presented frame, against decoding one of the pictures at full size with DecodePicture (stb)
//     in the same run: at most 1.0 ×;
//   - the peak anonymous resident memory (RssAnon) over a whole loop of the album, against the same
//     benchmark with 4 pictures: at most 1.1 ×, in MB;
//   - the longest frame within 1 s after each slide change against the median frame: at most 1.5 ×.
//     The same is printed in the process's CPU time per frame (all its threads), which another program
//     taking a processor from the driver's threads disturbs far less than the wall time: on a shared
//     machine the wall-time figure is mostly the other programs'. The frames that change the slide are
//     printed on their own too, and the frames near a change split by whether the process did more
//     than usual in them, and the longest frame in each half second of a slide (the later ones hold no
//     change), to tell what the change costs from what the machine's other work costs.
//
//   photo_album_bench [pictures [display seconds [allocator]]]   (default 40 pictures, 3 s each)
// allocator: "player" (default) sets the allocator up as the player does (SetUpPictureMemory); "plain"
// leaves glibc's defaults, to see what that setting is worth.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/album_picture.h"
#include "bench/bench_support.h"
#include "document/current.h"
#include "host/document_loader.h"
#include "platform/files/mapped_file.h"
#include "platform/image/image_encoder.h"
#include "platform/image/picture.h"
#include "platform/image/picture_memory.h"
#include "slideshow/ds_slideshow_light.h"
#include "tools/document_builder.h"

namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;
constexpr int kPictureWidth = 4000, kPictureHeight = 3000;

using Clock = std::chrono::steady_clock;

// CPU time of the whole process (every thread), in seconds.
double CpuSeconds() { return ProcessCpuMs() / 1e3; }

struct Run {
  double loadSeconds = 0;     // load to the first presented frame
  double peakAnonMiB = 0;     // over the loop
  double medianFrame = 0;     // seconds
  double worstNearChange = 0; // longest frame within 1 s after a slide change
  double worstRatio = 0;      // the largest (longest near a change ÷ median) over the changes
  double typicalRatio = 0;    // the median over the changes of (longest near the change ÷ median)
  // The same in the process's CPU time per frame (every thread's: the host's, the driver's, the decoder's),
  // which other programs on the machine disturb far less than the wall time.
  double medianCpu = 0, worstCpuRatio = 0, typicalCpuRatio = 0;
  double longestChangeFrame = 0;  // the frame that changes the slide and draws the new one's first picture
  int changes = 0;
  int frames = 0;
  // The longest frame in each half second of a slide's showing (after the first change), to tell the
  // change's cost from the machine's own spread: the later halves hold no change.
  std::vector<double> worstByHalfSecond;
  // The frames within 1 s after a change split by what the process did in them: the longest of those
  // whose CPU time was more than a tenth above the median frame's (the player had more to do), and the
  // longest of the rest (it had no more to do than usual, so a long one means the machine gave it less).
  double worstBusier = 0, worstUsual = 0;
};

// Writes a document of the first `pictures` of the album to a file and gives its path.
std::filesystem::path WriteAlbum(const std::vector<std::vector<std::uint8_t>>& album, int pictures, unsigned display) {
  DocumentDescription description;
  for (int i = 0; i < pictures; ++i) {
    const ds_string path = u"DSC_" + FromUtf8(std::to_string(1000 + i)) + u".JPG";
    description.pictures.push_back({path, 1, album[std::size_t(i) % album.size()]});
    description.slides.push_back({.fadeIn = 0, .fadeOut = 0, .display = display, .name = path, .picturePath = path,
                                  .pictureNumber = 1, .motion = 1, .zoom = 120});
  }
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("photo_album_bench_" + std::to_string(pictures) + ".dds");
  const std::vector<std::uint8_t> bytes = BuildDocument(description);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return file;
}

// Loads the album document `file` and plays one whole loop of it, as the player plays it.
Run Play(Device& device, const std::filesystem::path& file, int pictures, unsigned display) {
  ReleaseFreedPictureMemory();
  Run run;
  const Clock::time_point start = Clock::now();
  // As the player reads a document file: mapped, the pictures read in place.
  std::shared_ptr<const MappedFile> mapped = MappedFile::Map(file);
  if (!mapped) std::exit(1);
  LoadedDocument document = LoadDocument(mapped->Bytes(), mapped);
  document.show->BuildSlides();
  document.show->SetPicturePosition(2);  // Fill, the default setting
  std::vector<double> frameTimes, frameCpu;
  const DS_SlideContainer* shown = nullptr;
  double lastChange = -10.0;
  std::vector<double> worstPerChange, worstCpuPerChange;
  std::vector<std::pair<double, double>> nearChange;  // wall and CPU time of each frame within 1 s after a change
  const double loop = double(pictures) * display;
  for (;;) {
    const Clock::time_point frameStart = Clock::now();
    const double cpuStart = CpuSeconds();
    const double now = SecondsSince(start);
    document.show->Update(static_cast<float>(now));
    if (SUCCEEDED(device.BeginScene())) document.show->Render();
    device.EndScene();
    device.Present();
    const double frameTime = SecondsSince(frameStart);
    const double frameCpuTime = CpuSeconds() - cpuStart;
    if (run.frames == 0) run.loadSeconds = SecondsSince(start);
    ++run.frames;
    run.peakAnonMiB = std::max(run.peakAnonMiB, ResidentMiB("RssAnon:"));
    if (document.show->currentSlide.get() != shown) {
      if (shown != nullptr) {
        ++run.changes;
        worstPerChange.push_back(0);
        worstCpuPerChange.push_back(0);
        run.longestChangeFrame = std::max(run.longestChangeFrame, frameTime);
        lastChange = now;
      }
      shown = document.show->currentSlide.get();
    }
    if (run.frames > 1) {
      frameTimes.push_back(frameTime);
      frameCpu.push_back(frameCpuTime);
    }
    if (!worstPerChange.empty()) {
      const std::size_t half = static_cast<std::size_t>((now - lastChange) * 2);
      if (half >= run.worstByHalfSecond.size()) run.worstByHalfSecond.resize(half + 1, 0.0);
      run.worstByHalfSecond[half] = std::max(run.worstByHalfSecond[half], frameTime);
    }
    if (!worstPerChange.empty() && now - lastChange <= 1.0) {
      worstPerChange.back() = std::max(worstPerChange.back(), frameTime);
      worstCpuPerChange.back() = std::max(worstCpuPerChange.back(), frameCpuTime);
      nearChange.emplace_back(frameTime, frameCpuTime);
    }
    if (now > loop + 1.5) break;  // the whole loop and the first slide once more
  }
  run.medianFrame = Median(frameTimes);
  std::vector<double> ratios;
  for (const double worst : worstPerChange) {
    run.worstNearChange = std::max(run.worstNearChange, worst);
    run.worstRatio = std::max(run.worstRatio, worst / run.medianFrame);
    ratios.push_back(worst / run.medianFrame);
  }
  run.typicalRatio = Median(ratios);
  run.medianCpu = Median(frameCpu);
  ratios.clear();
  for (const double worst : worstCpuPerChange) {
    run.worstCpuRatio = std::max(run.worstCpuRatio, worst / run.medianCpu);
    ratios.push_back(worst / run.medianCpu);
  }
  run.typicalCpuRatio = Median(ratios);
  for (const auto& [wall, cpu] : nearChange) {
    double& worst = cpu > 1.1 * run.medianCpu ? run.worstBusier : run.worstUsual;
    worst = std::max(worst, wall);
  }
  document = LoadedDocument{};
  mapped.reset();
  std::filesystem::remove(file);
  if (SUCCEEDED(device.BeginScene())) device.EndScene();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int pictures = argc > 1 ? std::max(4, std::atoi(argv[1])) : 40;
  const unsigned display = argc > 2 ? static_cast<unsigned>(std::max(1, std::atoi(argv[2]))) : 3;
  const bool plain = argc > 3 && std::string(argv[3]) == "plain";
  if (!plain) SetUpPictureMemory();  // as the player does
  std::printf("allocator: %s\n", plain ? "glibc's defaults" : "as the player sets it up");

  const Clock::time_point making = Clock::now();
  std::vector<std::vector<std::uint8_t>> album;
  double albumBytes = 0;
  for (int i = 0; i < pictures; ++i) {
    album.push_back(AlbumPicture(i, kPictureWidth, kPictureHeight));
    albumBytes += double(album.back().size());
  }
  std::printf("album: %d pictures of %d x %d, %.1f MB in all (%.1f MB each on average), made in %.1f s\n", pictures,
              kPictureWidth, kPictureHeight, albumBytes / 1e6, albumBytes / 1e6 / pictures, SecondsSince(making));

  BenchDevice bench = MakeBenchDevice("photo_album_bench", kWidth, kHeight);
  if (!bench.device) return 1;
  Device& device = *bench.device;
  RegisterDocumentClasses();

  // Today's decoder on one picture at full size, twice (the first run pays for fresh pages).
  double decodeSeconds = 0;
  for (int i = 0; i < 2; ++i) {
    ReleaseFreedPictureMemory();
    const Clock::time_point start = Clock::now();
    const Picture picture = DecodePicture(album.front());  // the same picture as the first slide's
    decodeSeconds = SecondsSince(start);
    if (!picture.ok()) {
      std::fprintf(stderr, "photo_album_bench: the picture does not decode: %s\n", picture.error.c_str());
      return 1;
    }
  }
  ReleaseFreedPictureMemory();

  // Both documents written, and the album let go of, before either plays: the memory is the player's.
  const std::filesystem::path smallFile = WriteAlbum(album, 4, display), largeFile = WriteAlbum(album, pictures, display);
  album.clear();
  album.shrink_to_fit();
  // The small album first, so that both start from a device the driver has warmed up alike.
  const Run small = Play(device, smallFile, 4, display);
  const Run large = Play(device, largeFile, pictures, display);

  std::printf("load to the first frame: %.0f ms; one picture decoded at full size with DecodePicture: %.0f ms; "
              "ratio %.2f (target <= 1.0)\n",
              large.loadSeconds * 1e3, decodeSeconds * 1e3, large.loadSeconds / decodeSeconds);
  std::printf("peak anonymous resident memory over a loop: %d pictures %.0f MB, 4 pictures %.0f MB; ratio %.2f "
              "(target <= 1.1)\n",
              pictures, large.peakAnonMiB * 1.048576, small.peakAnonMiB * 1.048576, large.peakAnonMiB / small.peakAnonMiB);
  std::printf("frames: median %.1f ms over %d frames; longest within 1 s after a slide change %.1f ms; worst ratio "
              "over the %d changes %.2f (target <= 1.5), median over the changes %.2f\n",
              large.medianFrame * 1e3, large.frames, large.worstNearChange * 1e3, large.changes, large.worstRatio,
              large.typicalRatio);
  std::printf("  in CPU time of the process: median frame %.1f ms; worst ratio over the changes %.2f, median over the "
              "changes %.2f\n",
              large.medianCpu * 1e3, large.worstCpuRatio, large.typicalCpuRatio);
  std::printf("  the frames that change the slide: longest %.1f ms, ratio %.2f\n", large.longestChangeFrame * 1e3,
              large.longestChangeFrame / large.medianFrame);
  std::printf("  within 1 s after a change, the longest frame in which the process's CPU time was more than a "
              "tenth above the median frame's: %.2f x the median; of the others: %.2f\n",
              large.worstBusier / large.medianFrame, large.worstUsual / large.medianFrame);
  std::printf("  longest frame by half second of a slide's showing, as a ratio to the median:");
  for (const double worst : large.worstByHalfSecond) std::printf(" %.2f", worst / large.medianFrame);
  std::printf("\n");
  std::printf("  4 pictures: load %.0f ms, median frame %.1f ms, longest near a change %.1f ms (ratio %.2f)\n",
              small.loadSeconds * 1e3, small.medianFrame * 1e3, small.worstNearChange * 1e3, small.worstRatio);
  SetCurrentResourceManager(nullptr);
  SetCurrentDevice(nullptr);
  return 0;
}
