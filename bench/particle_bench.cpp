// Particle systems at 1920 × 1080, measured in one run on one device:
//
//   1. a picture slide with a flow of 2,000 sprites of 32 × 32 screen pixels, against the same slide
//      with one alpha-blended textured quad covering as many pixels as the sprites (2,000 × 1,024);
//      the target is a ratio of at most 1.3;
//   2. one frame's update of a flow of 5,000 sprites (moving them, and writing their vertices), against
//      the plain picture slide's frame; the target is at most 5 %.
//
// The slide is a 2048 × 1536 picture in Fill with a still camera, so a sprite's size in picture pixels
// gives its size on screen exactly. The show advances 1/30 s of application time per frame.
//
//   particle_bench [frames]     (default 120, after 10 frames of warm-up)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "bench/layer_slide.h"
#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "particles/ds_flow_constructor.h"
#include "platform/gfx/device.h"
#include "platform/image/image_encoder.h"
#include "slideshow/ds_slideshow_light.h"
#include "slideshow/register_show_classes.h"

namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;
constexpr UINT kPictureWidth = 2048, kPictureHeight = 1536;
constexpr unsigned kSprites = 2000;
constexpr float kSpritePixels = 32.0f;

// A soft white disc, 32 × 32, as a PNG with alpha: the kind of sprite a flow of snow draws.
std::vector<std::uint8_t> DiscFile() {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const float r = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f) / 16.0f;
      rgba.insert(rgba.end(), {255, 255, 255, static_cast<std::uint8_t>(255.0f * std::clamp(1.0f - r, 0.0f, 1.0f))});
    }
  }
  return EncodePng(rgba, 32, 32, 4);
}

// Snow over the whole picture: `count` sprites whose longer side is `size` picture pixels.
std::unique_ptr<DS_FlowConstructor> Snow(const FileKey& sprite, unsigned count, float size) {
  auto flow = std::make_unique<DS_FlowConstructor>();
  flow->texture.Set(sprite);
  flow->count.Set(count);
  flow->size.Set(static_cast<unsigned>(std::lround(size)));
  flow->flowSpeed = 60.0f;
  flow->sway.Set(10);
  flow->swayRate.Set(4);
  flow->direction.Set(270);
  return flow;
}

struct Show {
  std::unique_ptr<DS_SlideShow_Light> show = std::make_unique<DS_SlideShow_Light>();
  float time = 0.0f;
};

std::function<void()> ShowFrame(Device& device, Show& s, const std::function<void()>& extra = {}) {
  return [&device, &s, extra] {
    s.show->Update(s.time);
    s.time += 1.0f / 30.0f;
    device.BeginScene();
    s.show->Render();
    if (extra) extra();
    device.EndScene();
    device.Present();  // headless: waits until the frame is done
  };
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
  BenchDevice bench = MakeBenchDevice("particle_bench", kWidth, kHeight);
  if (!bench.device) return 1;
  Device* device = bench.device.get();
  RegisterShowClasses();

  DS_DocResManager store(device);
  SetCurrentResourceManager(&store);
  const std::optional<FileKey> picture =
      StoreBenchPicture("particle_bench", store, u"bench.bmp", BenchPictureFile(kPictureWidth, kPictureHeight));
  const std::optional<FileKey> sprite = StoreBenchPicture("particle_bench", store, u"disc.png", DiscFile());
  if (!picture || !sprite) return 1;
  const FrameSet& disc = store.GetImage(DS_FileLink3(sprite->name, sprite->number));

  // Fill at 1920 × 1080 shows the 2048-wide picture at 1920 / 2048: a sprite of 32 screen pixels is
  // 32 × 2048 / 1920 picture pixels.
  const float pictureScale = static_cast<float>(kPictureWidth) / static_cast<float>(kWidth);

  Show plain, quad, snow, busy;
  plain.show->slides.push_back(PictureSlide(*picture));
  quad.show->slides.push_back(PictureSlide(*picture));
  snow.show->slides.push_back(PictureSlide(*picture));
  snow.show->slides[0]->constructors.push_back(Snow(*sprite, kSprites, kSpritePixels * pictureScale));
  busy.show->slides.push_back(PictureSlide(*picture));
  busy.show->slides[0]->constructors.push_back(Snow(*sprite, 5000, 16.0f));
  for (Show* s : {&plain, &quad, &snow, &busy}) {
    s->show->BuildSlides();
    s->show->SetPicturePosition(2);
  }

  // The reference quad: as many pixels as the sprites cover, 1920 wide, blended with the disc.
  const float quadHeight = static_cast<float>(kSprites) * kSpritePixels * kSpritePixels / static_cast<float>(kWidth);
  QuadMesh<DX_V::TLCT> blended;
  blended.vertices = {DX_V::TLCT{0, quadHeight, 0, 1, 0xFFFFFFFF, 0, 1}, DX_V::TLCT{0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                      DX_V::TLCT{kWidth, quadHeight, 0, 1, 0xFFFFFFFF, 1, 1}, DX_V::TLCT{kWidth, 0, 0, 1, 0xFFFFFFFF, 1, 0}};
  blended.texture = disc.frames[0];
  blended.Store(device);
  DS_2D_Light& quadLayer = *quad.show->slides[0]->layer;

  const std::function<void()> plainFrame = ShowFrame(*device, plain);
  const std::function<void()> quadFrame = ShowFrame(*device, quad, [&] { quadLayer.DrawTexturedQuad(blended); });
  const std::function<void()> snowFrame = ShowFrame(*device, snow);
  busy.show->Update(0.0f);  // the slide becomes current
  DS_SlideContainer& busySlide = *busy.show->slides[0];
  float busyTime = 0.0f;
  const std::function<void()> update = [&] {
    busyTime += 1.0f / 30.0f;
    const PictureFrameScope scope(busySlide.layer->Frame());
    busySlide.objects[0]->Update(busyTime);
  };

  // Alternate in rounds, so that all see the same machine load; the best median of each counts.
  double plainMs = 1e9, quadMs = 1e9, snowMs = 1e9, updateMs = 1e9;
  for (int round = 0; round < 3; ++round) {
    const Figures p = Measure(frames, plainFrame), q = Measure(frames, quadFrame), s = Measure(frames, snowFrame);
    const Figures u = Measure(frames * 5, update);
    std::printf("round %d: plain %.2f, plain + quad %.2f, 2000 sprites %.2f, update of 5000 %.3f ms median\n", round + 1,
                p.median, q.median, s.median, u.median);
    plainMs = std::min(plainMs, p.median);
    quadMs = std::min(quadMs, q.median);
    snowMs = std::min(snowMs, s.median);
    updateMs = std::min(updateMs, u.median);
  }
  std::printf("picture slide, %ux%u: %.2f ms/frame\n", kWidth, kHeight, plainMs);
  std::printf("picture slide + one blended quad of %.0f x %.0f: %.2f ms/frame\n", static_cast<double>(kWidth),
              static_cast<double>(quadHeight), quadMs);
  std::printf("picture slide + flow of %u sprites of 32 x 32: %.2f ms/frame\n", kSprites, snowMs);
  std::printf("ratio sprites / quad: %.3f (target at most 1.3)\n", snowMs / quadMs);
  std::printf("update of 5000 sprites (motion and vertices): %.3f ms, %.1f %% of the plain slide (target at most 5 %%)\n",
              updateMs, 100.0 * updateMs / plainMs);
  SetCurrentResourceManager(nullptr);
  SetCurrentDevice(nullptr);
  return 0;
}
