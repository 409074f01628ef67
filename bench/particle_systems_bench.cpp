// The demo's slides with fish, birds, lightning, a glowing strike, fireflies and grass, fog and sun rays
// at 1920 × 1080, measured in one run on one device: each slide with its objects against the same slide
// without them (its plain picture, the camera moving as it does in the demo). Targets: the busiest of
// these slides costs at most 2 × its plain slide; the storm's glowing strike alone at most 1.6 ×.
//
// The show advances 1/30 s of application time per frame; the variants alternate in rounds so that all
// see the same machine load, and the best median of each counts. Each line also gives the process's
// CPU time per frame (the rasterizer's threads included), which other programs on a shared machine
// disturb far less; with LP_NUM_THREADS=0 it is the rasterizer's work alone.
//
//   particle_systems_bench [frames]     (default 90, after 10 frames of warm-up)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "document/current.h"
#include "document/data_folders.h"
#include "document/ds_doc_res_manager.h"
#include "host/document_loader.h"
#include "particles/ds_glowing_obj.h"
#include "slideshow/ds_slideshow_light.h"

namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;

struct Variant {
  std::string name;
  std::vector<CountedPtr<DS_ABObj>> objects;  // what the slide draws over its picture
  double ms = 1e9;                            // best median, milliseconds per frame
  double cpu = 1e9;                           // least CPU milliseconds per frame, all threads
};

struct SlideCase {
  const char* name = "";
  std::unique_ptr<DS_SlideShow_Light> show = std::make_unique<DS_SlideShow_Light>();  // this slide alone, no fades
  std::vector<Variant> variants;
};

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 90;
  // The library (its glow effect and bolt pictures) beside the programs of the build tree.
  setenv(kDataDirVariable, BENCH_DATA_DIR, 0);
  BenchDevice bench = MakeBenchDevice("particle_systems_bench", kWidth, kHeight);
  if (!bench.device) return 1;
  Device& device = *bench.device;

  LoadedDocument document = LoadDocument();
  document.show->BuildSlides();
  std::vector<SlideCase> cases;
  cases.reserve(6);
  for (const char* name : {"Lagoon", "Mountains at dawn", "Summer storm", "Fireflies at dusk", "Morning fog in the valley",
                           "Light in the beech wood"}) {
    SlideCase& c = cases.emplace_back();
    c.name = name;
    for (const auto& slide : document.show->slides) {
      if (slide->slideName.Get() != std::u16string(name, name + std::char_traits<char>::length(name))) continue;
      slide->fadeInTime.Set(0);
      slide->fadeOutTime.Set(0);
      slide->displayTime.Set(100000);
      c.show->slides.push_back(slide);
      c.variants.push_back({"plain", {}});
      c.variants.push_back({"with its objects", slide->objects});
      for (const auto& object : slide->objects) {
        if (dynamic_cast<DS_GlowingObj*>(object.get()) != nullptr) c.variants.push_back({"glow only", {object}});
      }
    }
    if (c.show->slides.empty()) {
      std::fprintf(stderr, "particle_systems_bench: the demo has no slide \"%s\"\n", name);
      return 1;
    }
    c.show->SetPicturePosition(kPictureFit);
  }

  float time = 0.0f;
  for (int round = 0; round < 3; ++round) {
    for (SlideCase& c : cases) {
      DS_SlideContainer& slide = *c.show->slides[0];
      for (Variant& v : c.variants) {
        slide.objects = v.objects;
        const Figures f = Measure(frames, [&] {
          c.show->Update(time);
          time += 1.0f / 30.0f;
          device.BeginScene();
          c.show->Render();
          device.EndScene();
          device.Present();  // headless: waits until the frame is done
        });
        v.ms = std::min(v.ms, f.median);
        v.cpu = std::min(v.cpu, f.cpu);
      }
      slide.objects = c.variants[1].objects;
    }
    std::printf("round %d done\n", round + 1);
  }

  double busiest = 0.0;
  const char* busiestName = "";
  for (const SlideCase& c : cases) {
    const double plain = c.variants[0].ms;
    for (std::size_t i = 1; i < c.variants.size(); ++i) {
      const Variant& v = c.variants[i];
      std::printf("%-26s %-17s %6.2f ms/frame, plain %6.2f: ratio %.2f; CPU %6.2f ms/frame, plain %6.2f: ratio %.2f\n",
                  c.name, v.name.c_str(), v.ms, plain, v.ms / plain, v.cpu, c.variants[0].cpu, v.cpu / c.variants[0].cpu);
      if (i == 1 && v.ms / plain > busiest) {
        busiest = v.ms / plain;
        busiestName = c.name;
      }
    }
  }
  std::printf("busiest slide \"%s\": %.2f x its plain slide (target at most 2)\n", busiestName, busiest);
  for (const SlideCase& c : cases) {
    for (const Variant& v : c.variants) {
      if (v.name == "glow only") std::printf("glowing strike alone: %.2f x the plain slide (target at most 1.6)\n", v.ms / c.variants[0].ms);
    }
  }
  for (SlideCase& c : cases) c.show->slides.clear();  // the document's show owns them too
  return 0;
}
