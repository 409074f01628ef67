// The water layers at 1920 × 1080, each against the plain picture slide in the same run on the same
// device:
//
//   1. water rings over the picture (target: at most 2 ×);
//   2. water rings over the whole slide (target: at most 2 ×);
//   3. the lake reflection (target: at most 2 ×);
//   4. the underwater layer with the resource library's effect 88 (target: at most 2 ×);
//   2 and 4 again with an object on the slide (a brush whose mask is empty, which draws nothing): without
//   objects these layers read the picture itself, with one they copy the frame and redraw it;
//   5. one frame of the water rings' simulation on the processor: four steps of the height field, the
//      grid's points and the surface texels the water draws through (target: at most 10 % of the plain
//      slide's frame).
//
// The slides show a 2048 × 1536 picture in Fill with a still camera (a grid of 128 × 96 points) and are
// built as a document and loaded the way the player loads one. The show advances 1/30 s a frame; the
// slides take turns frame by frame, and each figure is the best of three rounds' medians.
//
//   water_layers_bench [frames]     (default 120, after 10 frames of warm-up)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench/bench_support.h"
#include "bench/layer_slide.h"
#include "brushes/ds_light_fire.h"
#include "document/current.h"
#include "document/data_folders.h"
#include "document/ds_doc_res_manager.h"
#include "host/document_loader.h"
#include "layers/ds_water_ring_light.h"
#include "layers/fake_lake_2d.h"
#include "layers/fake_undervater.h"
#include "layers/ripple_surface.h"
#include "slideshow/ds_slideshow_light.h"
#include "tools/brush_mask.h"
#include "tools/document_builder.h"

namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;

template <class Layer>
std::vector<std::uint8_t> StoredLayer(const std::function<void(Layer&)>& set = {}) {
  Layer layer;
  layer.pictureLink.Set(u"bench.bmp", 1);
  layer.camera.motion.Set(0);
  if (set) set(layer);
  return StoredBytes(layer);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
  // The resource library (effect 88) lies beside the programs of the build tree.
  setenv(kDataDirVariable, BENCH_DATA_DIR, 0);
  BenchDevice bench = MakeBenchDevice("water_layers_bench", kWidth, kHeight);
  if (!bench.device) return 1;
  Device* device = bench.device.get();
  RegisterDocumentClasses();

  struct Case {
    const char* name;
    LoadedDocument document;
    float time = 0.0f;
    double best = 1e9;
    double cpu = 0.0;      // CPU milliseconds of this round's frames, all threads
    double bestCpu = 1e9;  // the best round's CPU milliseconds a frame
  };
  // An object that draws nothing: a light brush whose mask is empty.
  StoredResources masks;
  DS_LightFX idle;
  idle.SetRecord(BrushRecord{GuidFromName("bench idle brush"), {}, true});
  masks.brushMasks[idle.Record()] = FileBlob{u"mask", BrushMaskFromShape(MaskShape::Rectangle, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f)};
  const std::vector<std::vector<std::uint8_t>> object{StoredBytes(idle)};
  const auto whole = [](DS_WaterRingLight& l) { l.wholeSlide.Set(1); };
  Case cases[] = {
      {"plain picture slide", BenchSlide({})},
      {"water rings over the picture", BenchSlide(StoredLayer<DS_WaterRingLight>())},
      {"water rings over the whole slide", BenchSlide(StoredLayer<DS_WaterRingLight>(whole))},
      {"lake reflection", BenchSlide(StoredLayer<FakeLake2D>())},
      {"underwater layer", BenchSlide(StoredLayer<FakeUndervater>())},
      {"water rings over the whole slide, with an object", BenchSlide(StoredLayer<DS_WaterRingLight>(whole), object, masks)},
      {"underwater layer, with an object", BenchSlide(StoredLayer<FakeUndervater>(), object, masks)},
  };
  auto* rings = dynamic_cast<DS_WaterRingLight*>(cases[1].document.show->slides.at(0)->layer.get());
  auto* under = dynamic_cast<FakeUndervater*>(cases[4].document.show->slides.at(0)->layer.get());
  if (rings == nullptr || under == nullptr || !under->underwater.effect) {
    std::fprintf(stderr, "water_layers_bench: %s\n", rings == nullptr ? "no water-ring layer" : "no underwater effect (library 88)");
    return 1;
  }
  // The simulation on its own grid of the same size, stirred by a drop every 20 frames.
  RippleGrid grid = rings->Ripples();
  std::vector<RippleVertex> vertices(grid.VertexCount());
  std::vector<D3DCOLOR> texels(grid.VertexCount());
  float offsetScale = 0.0f;
  D3DXMATRIX lookDown, lift, view;
  D3DXMatrixRotationX(&lookDown, -1.5707964f);
  D3DXMatrixTranslation(&lift, 0.0f, 120.0f, 0.0f);
  D3DXMatrixInverse(&view, nullptr, &(lookDown *= lift));
  const RippleLighting lighting{view, D3DXVECTOR3{0.5f, -1.0f, 1.0f}, 0.9f, 40.0f};
  double simulationBest = 1e9;
  int step = 0;

  // The cases take turns frame by frame, so that a machine busy with other work slows them alike.
  const auto frame = [&](Case& c) {
    SetCurrentResourceManager(c.document.store.get());
    const auto start = std::chrono::steady_clock::now();
    const double cpuBefore = ProcessCpuMs();
    c.document.show->Update(c.time);
    c.time += 1.0f / 30.0f;
    device->BeginScene();
    c.document.show->Render();
    device->EndScene();
    device->Present();  // headless: waits until the frame is done
    c.cpu += ProcessCpuMs() - cpuBefore;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  for (Case& c : cases) {
    for (int i = 0; i < 10; ++i) frame(c);  // warm-up
  }
  for (int round = 0; round < 3; ++round) {
    std::printf("round %d:", round + 1);
    std::vector<std::vector<double>> times(std::size(cases));
    for (Case& c : cases) c.cpu = 0.0;
    for (int f = 0; f < frames; ++f) {
      for (std::size_t i = 0; i < std::size(cases); ++i) times[i].push_back(frame(cases[i]));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      cases[i].best = std::min(cases[i].best, median(times[i]));
      cases[i].bestCpu = std::min(cases[i].bestCpu, cases[i].cpu / frames);
      std::printf(" %.2f (cpu %.2f)", median(times[i]), cases[i].cpu / frames);
    }
    const Figures s = Measure(frames * 4, [&] {
      if (++step % 20 == 0) AddDrop(grid);
      for (int i = 0; i < 4; ++i) SimulateRipples(grid);
      WriteRippleVertices(grid, D3DXVECTOR3{0.0f, 120.0f, 0.0f}, vertices);
      offsetScale = RippleOffsetScale(grid, vertices, offsetScale);
      WriteRippleSurface(grid, vertices, lighting, offsetScale, texels);
    });
    simulationBest = std::min(simulationBest, s.median);
    std::printf(" ms median; simulation %.3f ms\n", s.median);
  }
  const double plain = cases[0].best;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::printf("%s, %ux%u: %.2f ms/frame, %.2f x the plain slide%s; CPU %.2f ms/frame, %.2f x\n", cases[i].name, kWidth,
                kHeight, cases[i].best, cases[i].best / plain, i == 0 ? "" : " (target at most 2.0)", cases[i].bestCpu,
                cases[i].bestCpu / cases[0].bestCpu);
  }
  std::printf("water-ring simulation, %u x %u grid points: %.3f ms/frame, %.1f %% of the plain slide's frame "
              "(target at most 10 %%)\n",
              grid.columns, grid.rows, simulationBest, 100.0 * simulationBest / plain);
  SetCurrentResourceManager(nullptr);
  SetCurrentDevice(nullptr);
  return 0;
}
