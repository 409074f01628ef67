// The glass ball and the falling code at 1920 × 1080, each against the plain picture slide in the same
// run on the same device, with the resource library's ball pictures and glyph strip:
//
//   1. the glass ball over its own picture as backdrop, swinging, shading and gloss on (target: at most 2 ×);
//   2. the falling code over the picture, cells of 16 pixels, density 50 (target: at most 2 ×);
//   3. the same on black, each glyph as bright as the picture under it (target: at most 2 ×).
//
// The slides show a 2048 × 1536 picture in Fill with a still camera and are built as a document and
// loaded the way the player loads one. The show advances 1/30 s of application time per frame; the code
// has rained for 300 frames before the measurement, so that its grid is as full as it gets.
//
//   glass_code_bench [frames] [case]     (default 120 frames after 10 of warm-up; all cases, or 0 … 3 alone)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_support.h"
#include "bench/layer_slide.h"
#include "document/current.h"
#include "document/data_folders.h"
#include "document/ds_doc_res_manager.h"
#include "host/document_loader.h"
#include "layers/ds_glass_ball_light.h"
#include "layers/ds_matrix_code_light.h"
#include "slideshow/ds_slideshow_light.h"
#include "tools/document_builder.h"

namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;

std::vector<std::uint8_t> Code(int backgroundMode) {
  DS_MatrixCodeLight layer;
  layer.pictureLink.Set(u"bench.bmp", 1);
  layer.camera.motion.Set(0);
  layer.density.Set(50);
  layer.glimmer.Set(1);
  layer.backgroundMode.Set(backgroundMode);
  layer.bodyColor.Set(0x0040FF40);
  layer.headColor.Set(0x00D0FFD0);
  return StoredBytes(layer);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
  const int only = argc > 2 ? std::atoi(argv[2]) : -1;
  // The resource library lies beside the programs of the build tree.
  if (std::getenv(kDataDirVariable) == nullptr) setenv(kDataDirVariable, BENCH_LIBRARY_DIR, 1);
  BenchDevice bench = MakeBenchDevice("glass_code_bench", kWidth, kHeight);
  if (!bench.device) return 1;
  Device* device = bench.device.get();
  RegisterDocumentClasses();

  const std::vector<std::uint8_t> ball = [] {
    DS_GlassBallLight layer;
    layer.pictureLink.Set(u"bench.bmp", 1);
    layer.backdropLink.Set(u"bench.bmp", 1);
    layer.backdropMode.Set(1);
    layer.magnification.Set(100);
    layer.camera.motion.Set(0);
    return StoredBytes(layer);
  }();

  struct Case {
    const char* name;
    LoadedDocument document;
    float time = 0.0f;
    double best = 1e9;
    double bestCpu = 1e9;  // CPU milliseconds a frame, all threads
  };
  Case cases[] = {{"plain picture slide", BenchSlide({})},
                  {"glass ball over the picture", BenchSlide(ball)},
                  {"falling code over the picture", BenchSlide(Code(0))},
                  {"falling code on black from the picture's brightness", BenchSlide(Code(1))}};
  const auto frame = [&](Case& c) {
    c.document.show->Update(c.time);
    c.time += 1.0f / 30.0f;
    device->BeginScene();
    c.document.show->Render();
    device->EndScene();
    device->Present();  // headless: waits until the frame is done
  };
  const auto skipped = [&](const Case& c) { return only >= 0 && &c != &cases[std::min<std::size_t>(static_cast<std::size_t>(only), std::size(cases) - 1)]; };
  for (Case& c : cases) {
    if (skipped(c)) continue;
    SetCurrentResourceManager(c.document.store.get());
    for (int i = 0; i < 300; ++i) frame(c);
  }
  for (int round = 0; round < 3; ++round) {
    std::printf("round %d:", round + 1);
    for (Case& c : cases) {
      if (skipped(c)) continue;
      SetCurrentResourceManager(c.document.store.get());
      const Figures f = Measure(frames, [&] { frame(c); });
      c.best = std::min(c.best, f.median);
      c.bestCpu = std::min(c.bestCpu, f.cpu);
      std::printf(" %.2f (cpu %.2f)", f.median, f.cpu);
    }
    std::printf(" ms median\n");
  }
  if (only >= 0) return 0;
  const double plain = cases[0].best;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::printf("%s, %ux%u: %.2f ms/frame, %.2f x the plain slide%s; CPU %.2f ms/frame, %.2f x\n", cases[i].name, kWidth,
                kHeight, cases[i].best, cases[i].best / plain, i == 0 ? "" : " (target at most 2.00)", cases[i].bestCpu,
                cases[i].bestCpu / cases[0].bestCpu);
  }
  SetCurrentResourceManager(nullptr);
  SetCurrentDevice(nullptr);
  return 0;
}
