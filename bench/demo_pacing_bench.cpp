// The built-in demo at 1920 × 1080 played through in its own pacing, as the player plays it: the show's
// time is the wall clock, and after each frame the loop sleeps 30 ms. For every slide it prints the median
// interval from one frame to the next (drawing plus the sleep) and its ratio to the plain picture slide's,
// measured the same way before the demo (a 2048 × 1536 picture in Fill). The target: the slowest slide's
// median interval at most 1.7 × the plain slide's. The intervals of a slide's fades count with it; the
// frame that changes the slide counts with the new one.
//
//   demo_pacing_bench [seconds of the plain slide]     (default 5; the demo takes its own length)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/layer_slide.h"
#include "document/current.h"
#include "document/data_folders.h"
#include "document/ds_doc_res_manager.h"
#include "document/ds_string.h"
#include "host/document_loader.h"
#include "slideshow/ds_slideshow_light.h"

namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;
constexpr auto kSleep = std::chrono::milliseconds(30);

using Clock = std::chrono::steady_clock;

// Plays `show` from time 0 until `stop` says so, calling `seen(interval ms)` for every frame after the
// first, with the slide that frame drew.
template <class Stop, class Seen>
void Play(Device& device, DS_SlideShow_Light& show, Stop stop, Seen seen) {
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  bool first = true;
  for (;;) {
    const Clock::time_point now = Clock::now();
    const float time = std::chrono::duration<float>(now - start).count();
    if (stop(time)) return;
    if (!first) seen(std::chrono::duration<double, std::milli>(now - last).count());
    first = false;
    last = now;
    show.Update(time);
    device.BeginScene();
    show.Render();
    device.EndScene();
    device.Present();  // headless: waits until the frame is done
    std::this_thread::sleep_for(kSleep);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const float plainSeconds = argc > 1 ? std::max(1.0f, static_cast<float>(std::atof(argv[1]))) : 5.0f;
  setenv(kDataDirVariable, BENCH_DATA_DIR, 0);
  BenchDevice bench = MakeBenchDevice("demo_pacing_bench", kWidth, kHeight);
  if (!bench.device) return 1;
  Device& device = *bench.device;

  std::vector<double> plain;
  {
    LoadedDocument slide = BenchSlide({});
    SetCurrentResourceManager(slide.store.get());
    slide.show->SetPicturePosition(kPictureFill);
    Play(device, *slide.show, [&](float t) { return t >= plainSeconds; }, [&](double ms) { plain.push_back(ms); });
  }
  const double plainMedian = Median(plain);
  std::printf("plain picture slide: median interval %.1f ms over %zu frames\n", plainMedian, plain.size());

  LoadedDocument demo = LoadDocument();
  SetCurrentResourceManager(demo.store.get());
  demo.show->BuildSlides();
  demo.show->SetPicturePosition(kPictureFit);
  struct SlideFigures {
    std::string name;
    std::vector<double> intervals;
  };
  std::vector<SlideFigures> slides;
  const DS_SlideContainer* shown = nullptr;
  Play(
      device, *demo.show,
      [&](float) {
        // One pass: stop when the first slide comes round again.
        const DS_SlideContainer* now = demo.show->currentSlide.get();
        if (now != shown && now != nullptr) {
          if (!slides.empty() && now == demo.show->slides.front().get()) return true;
          shown = now;
          slides.push_back({ToUtf8(now->slideName.Get()), {}});
        }
        return false;
      },
      [&](double ms) {
        if (!slides.empty()) slides.back().intervals.push_back(ms);
      });

  double slowest = 0.0;
  std::string slowestName;
  for (const SlideFigures& s : slides) {
    const double median = Median(s.intervals);
    std::printf("%-32s median interval %6.1f ms over %4zu frames: %.2f x the plain slide\n", s.name.c_str(), median,
                s.intervals.size(), plainMedian > 0.0 ? median / plainMedian : 0.0);
    if (median > slowest) {
      slowest = median;
      slowestName = s.name;
    }
  }
  std::printf("slowest slide \"%s\": %.2f x the plain slide's median interval (target at most 1.7)\n", slowestName.c_str(),
              plainMedian > 0.0 ? slowest / plainMedian : 0.0);
  return 0;
}
