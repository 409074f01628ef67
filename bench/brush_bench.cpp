// Brush effects and the flame layer at 1920 × 1080, each against the plain picture slide in the same
// run on the same device, through the resource library's effects:
//
//   1. a "Main" water brush whose mask covers 20 % of the picture (target: at most 1.35 ×);
//   2. the same brush as "MainFX", drawn over a copy of the slide (target: at most 2.0 ×);
//   3. the flame layer with its heat haze (target: at most 2.5 ×).
//
// The slides show a 2048 × 1536 picture in Fill with a still camera and are built as a document and
// loaded the way the player loads one. The show advances 1/30 s of application time per frame.
// Beside the wall-clock figures each case gives the process's CPU time per frame (the rasterizer's
// threads included), which other programs on a shared machine disturb far less; with LP_NUM_THREADS=0
// it is the rasterizer's work alone.
//
//   brush_bench [frames]     (default 120, after 10 frames of warm-up)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "bench/bench_support.h"
#include "bench/layer_slide.h"
#include "brushes/ds_water_brushes.h"
#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "host/document_loader.h"
#include "layers/ds_flame_light.h"
#include "slideshow/ds_slideshow_light.h"
#include "tools/brush_mask.h"
#include "tools/document_builder.h"

namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
  BenchDevice bench = MakeBenchDevice("brush_bench", kWidth, kHeight);
  if (!bench.device) return 1;
  Device* device = bench.device.get();
  RegisterDocumentClasses();

  StoredResources masks;
  DS_WaterFX water;
  water.SetRecord(BrushRecord{GuidFromName("bench water"), {}, true});
  masks.brushMasks[water.Record()] = FileBlob{u"mask", BrushMaskFromShape(MaskShape::Rectangle, {0.1f, 0.5f, 0.6f, 0.9f}, 0.0f)};
  const std::vector<std::uint8_t> main = StoredBytes(water);
  water.effectMode.Set(1);
  const std::vector<std::uint8_t> fx = StoredBytes(water);
  const std::vector<std::uint8_t> flame = [] {
    DS_FlameLight layer;
    layer.pictureLink.Set(u"bench.bmp", 1);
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
  Case cases[] = {{"plain picture slide", BenchSlide({}, {}, masks)},
                  {"\"Main\" water brush over 20 % of the picture", BenchSlide({}, {main}, masks)},
                  {"\"MainFX\" water brush over 20 % of the picture", BenchSlide({}, {fx}, masks)},
                  {"flame layer with heat haze", BenchSlide(flame, {}, masks)}};
  for (int round = 0; round < 3; ++round) {
    std::printf("round %d:", round + 1);
    for (Case& c : cases) {
      SetCurrentResourceManager(c.document.store.get());
      const Figures f = Measure(frames, [&] {
        c.document.show->Update(c.time);
        c.time += 1.0f / 30.0f;
        device->BeginScene();
        c.document.show->Render();
        device->EndScene();
        device->Present();  // headless: waits until the frame is done
      });
      c.best = std::min(c.best, f.median);
      c.bestCpu = std::min(c.bestCpu, f.cpu);
      std::printf(" %.2f (cpu %.2f)", f.median, f.cpu);
    }
    std::printf(" ms median\n");
  }
  const double plain = cases[0].best;
  const double targets[] = {1.0, 1.35, 2.0, 2.5};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::printf("%s, %ux%u: %.2f ms/frame, %.2f x the plain slide%s; CPU %.2f ms/frame, %.2f x\n", cases[i].name, kWidth,
                kHeight, cases[i].best, cases[i].best / plain,
                i == 0 ? "" : (" (target at most " + std::to_string(targets[i]).substr(0, 4) + ")").c_str(), cases[i].bestCpu,
                cases[i].bestCpu / cases[0].bestCpu);
  }
  SetCurrentResourceManager(nullptr);
  SetCurrentDevice(nullptr);
  return 0;
}
