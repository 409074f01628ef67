// A Windows saver's first frame against the same document's from its own file, on a headless
// 1280 × 720 device. Each side is what the player does for a document file: map the file, LoadDocument on
// its bytes (for the saver: the resource "DDS" 107 found through the program's headers and resource
// directory, and read in place inside the mapping), build the slides, draw and present one frame.
//
// The document has four slides, each showing one of four 2048 × 1536 JPEG pictures (bench/pictures, or
// the folder given). The saver is that document as "DDS" 107 of a PE32 program, which the mingw-w64
// binutils build at start (setup/packages.txt). The two sides alternate, one pair per repetition; the
// median of the pairs' ratios is printed.
//
//   windows_saver_bench [repetitions [folder]]   (default 7 repetitions of bench/pictures)
// Target: saver ≤ 1.05 × file.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "document/current.h"
#include "host/document_loader.h"
#include "platform/files/mapped_file.h"
#include "platform/image/picture_memory.h"
#include "slideshow/ds_slideshow_light.h"
#include "tests/platform/modules/windows_program_fixture.h"
#include "tools/document_builder.h"

namespace {

namespace fs = std::filesystem;

// Milliseconds from mapping `file` to its first frame presented; `inPlace` says whether the document
// the store read lies inside the mapping.
double FirstFrame(Device& device, const fs::path& file, bool* inPlace) {
  const auto start = std::chrono::steady_clock::now();
  {
    const std::shared_ptr<const MappedFile> mapped = MappedFile::Map(file);
    const std::span<const std::uint8_t> bytes = mapped->Bytes();
    const std::span<const std::uint8_t> document = DocumentInFile(bytes);
    *inPlace = document.data() >= bytes.data() && document.data() + document.size() <= bytes.data() + bytes.size();
    LoadedDocument loaded = LoadDocument(bytes, mapped);
    loaded.show->BuildSlides();
    loaded.show->SetPicturePosition(2);
    loaded.show->Update(0.0f);
    if (SUCCEEDED(device.BeginScene())) loaded.show->Render();
    device.EndScene();
    device.Present();
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (SUCCEEDED(device.BeginScene())) device.EndScene();  // deletes what the document's objects retired
  ReleaseFreedPictureMemory();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  SetUpPictureMemory();
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::string pictures = argc > 2 ? argv[2] : BENCH_PICTURES;
  if (!windows_fixture::HaveTools(windows_fixture::Bits::Pe32)) {
    std::fprintf(stderr, "windows_saver_bench: needs the mingw-w64 binutils (setup/packages.txt)\n");
    return 1;
  }
  DocumentDescription description;
  for (int i = 1; i <= 4; ++i) {
    const std::vector<std::uint8_t> jpeg =
        windows_fixture::ReadBytes(pictures + "/picture_" + std::to_string(i) + ".jpg");
    if (jpeg.empty()) {
      std::fprintf(stderr, "windows_saver_bench: no picture_%d.jpg in %s\n", i, pictures.c_str());
      return 1;
    }
    const ds_string path = u"picture_" + FromUtf8(std::to_string(i)) + u".jpg";
    description.pictures.push_back({path, i, jpeg});
    description.slides.push_back(
        {.display = 10, .name = u"Slide", .picturePath = path, .pictureNumber = i, .motion = 1});
  }
  const std::vector<std::uint8_t> document = BuildDocument(description);
  const fs::path folder = fs::temp_directory_path() / ("tessaloom-saver-bench-" + std::to_string(::getpid()));
  const fs::path file = folder / "document.dds";
  const auto saver =
      windows_fixture::Build(folder, "saver.scr", windows_fixture::Bits::Pe32, {{"DDS", "107", document}});
  if (!saver) {
    std::fprintf(stderr, "windows_saver_bench: the saver could not be built\n");
    return 1;
  }
  windows_fixture::WriteBytes(file, document);

  BenchDevice bench = MakeBenchDevice("windows_saver_bench", 1280, 720);
  if (!bench.device) return 1;
  RegisterDocumentClasses();
  bool inPlace = false;
  (void)FirstFrame(*bench.device, file, &inPlace);  // the driver's first-use costs, and both files in the page cache
  (void)FirstFrame(*bench.device, *saver, &inPlace);

  std::vector<double> fromFile, fromSaver, ratio;
  bool allInPlace = true;
  for (int r = 0; r < repetitions; ++r) {
    // Alternating which goes first, so that neither always follows the other.
    double f = 0, s = 0;
    if (r % 2 == 0) {
      f = FirstFrame(*bench.device, file, &inPlace);
      s = FirstFrame(*bench.device, *saver, &inPlace);
    } else {
      s = FirstFrame(*bench.device, *saver, &inPlace);
      f = FirstFrame(*bench.device, file, &inPlace);
    }
    allInPlace = allInPlace && inPlace;
    fromFile.push_back(f);
    fromSaver.push_back(s);
    ratio.push_back(s / f);
  }
  std::printf(
      "first frame: document file %.1f ms, Windows saver %.1f ms (medians of %d, %.1f MiB document); ratio "
      "%.3f (median of the pairs' ratios, from %.3f to %.3f; target <= 1.05); the saver's document read in "
      "place from the mapped file: %s\n",
      Median(fromFile), Median(fromSaver), repetitions, static_cast<double>(document.size()) / (1024.0 * 1024.0),
      Median(ratio), *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()),
      allInPlace ? "yes" : "no");
  SetCurrentResourceManager(nullptr);
  SetCurrentDevice(nullptr);
  fs::remove_all(folder);
  return 0;
}
