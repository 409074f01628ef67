// 3D objects at 1920 × 1080, measured in one run on one device: a picture slide with 50 butterflies
// (the resource library's body and wing meshes, a wing picture with alpha, size 100) against the same
// picture slide alone. The target is a ratio of at most 1.5.
//
// The slide is a 2048 × 1536 picture in Fill with a still camera. The show advances 1/30 s of
// application time per frame, so the butterflies fly and beat their wings as they would when playing.
//
//   objects3d_bench [frames]     (default 120, after 10 frames of warm-up)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "bench/layer_slide.h"
#include "document/current.h"
#include "document/data_folders.h"
#include "document/ds_doc_res_manager.h"
#include "objects3d/ds_butterfly_constructor.h"
#include "platform/gfx/device.h"
#include "platform/image/image_encoder.h"
#include "slideshow/ds_slideshow_light.h"
#include "slideshow/register_show_classes.h"

namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;
constexpr UINT kPictureWidth = 2048, kPictureHeight = 1536;
constexpr unsigned kButterflies = 50;

// An orange wing picture, 64 × 64, with a soft transparent rim.
std::vector<std::uint8_t> WingFile() {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int rim = std::min({x, y, 63 - x, 63 - y});
      rgba.insert(rgba.end(), {240, 140, 30, static_cast<std::uint8_t>(std::min(255, rim * 64))});
    }
  }
  return EncodePng(rgba, 64, 64, 4);
}

struct Show {
  std::unique_ptr<DS_SlideShow_Light> show = std::make_unique<DS_SlideShow_Light>();
  float time = 0.0f;
};

std::function<void()> ShowFrame(Device& device, Show& s) {
  return [&device, &s] {
    s.show->Update(s.time);
    s.time += 1.0f / 30.0f;
    device.BeginScene();
    s.show->Render();
    device.EndScene();
    device.Present();  // headless: waits until the frame is done
  };
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
  // The resource library lies beside the programs of the build tree.
  if (std::getenv(kDataDirVariable) == nullptr) setenv(kDataDirVariable, BENCH_LIBRARY_DIR, 1);
  BenchDevice bench = MakeBenchDevice("objects3d_bench", kWidth, kHeight);
  if (!bench.device) return 1;
  Device* device = bench.device.get();
  RegisterShowClasses();

  DS_DocResManager store(device);
  SetCurrentResourceManager(&store);
  const std::optional<FileKey> picture =
      StoreBenchPicture("objects3d_bench", store, u"bench.bmp", BenchPictureFile(kPictureWidth, kPictureHeight));
  const std::optional<FileKey> wing = StoreBenchPicture("objects3d_bench", store, u"wing.png", WingFile());
  if (!picture || !wing) return 1;
  if (store.GetMesh(DS_MeshFile(u"common_res.dll", 69), sizeof(MeshVertex)).empty()) {
    std::fprintf(stderr, "objects3d_bench: the resource library's wing mesh did not load\n");
    return 1;
  }

  Show plain, flock;
  plain.show->slides.push_back(PictureSlide(*picture));
  flock.show->slides.push_back(PictureSlide(*picture));
  auto butterflies = std::make_unique<DS_ButterflyConstructor>();
  butterflies->count.Set(kButterflies);
  butterflies->texture.Set(*wing);
  flock.show->slides[0]->constructors.push_back(std::move(butterflies));
  for (Show* s : {&plain, &flock}) {
    s->show->BuildSlides();
    s->show->SetPicturePosition(2);
  }

  const std::function<void()> plainFrame = ShowFrame(*device, plain);
  const std::function<void()> flockFrame = ShowFrame(*device, flock);
  // Alternate in rounds, so that both see the same machine load; the best median of each counts.
  double plainMs = 1e9, flockMs = 1e9;
  for (int round = 0; round < 3; ++round) {
    const Figures p = Measure(frames, plainFrame), b = Measure(frames, flockFrame);
    std::printf("round %d: plain %.2f, %u butterflies %.2f ms median\n", round + 1, p.median, kButterflies, b.median);
    plainMs = std::min(plainMs, p.median);
    flockMs = std::min(flockMs, b.median);
  }
  std::printf("picture slide, %ux%u: %.2f ms/frame\n", kWidth, kHeight, plainMs);
  std::printf("picture slide + %u butterflies: %.2f ms/frame\n", kButterflies, flockMs);
  std::printf("ratio butterflies / plain: %.3f (target at most 1.5)\n", flockMs / plainMs);
  SetCurrentResourceManager(nullptr);
  SetCurrentDevice(nullptr);
  return 0;
}
