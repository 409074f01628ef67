// A picture slide with camera motion and a fade, at 1920 × 1080, against the full-screen picture
// baseline (the frame gfx_picture_bench measures), both measured in this run on the same device.
//
// The slide is a 2048 × 1536 picture in Fill with the camera moving (zoom 1.2) and the fade overlay in
// the middle of a fade-out, so every frame pays for the camera's transform, the picture, the borders
// test and the blended overlay. The show advances 1/30 s of application time per frame.
//
//   slide_bench [frames]     (default 120, after 10 frames of warm-up)
// Prints milliseconds per frame for both and their ratio (the target is at most 1.15).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "platform/gfx/device.h"
#include "slideshow/ds_slideshow_light.h"
#include "slideshow/register_show_classes.h"

namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;
constexpr UINT kPictureWidth = 2048, kPictureHeight = 1536;

struct BaselineVertex {  // D3DFVF_XYZ | D3DFVF_TEX1
  float x, y, z, u, v;
};

// The baseline: one full-screen textured quad, set up as gfx_picture_bench sets it up.
std::function<void()> BaselineFrame(Device& device, const TexturePtr& picture, VertexBufferPtr& quad) {
  const float w = kWidth, h = kHeight;
  const BaselineVertex vertices[4] = {{0, 0, 0, 0, 0}, {w, 0, 0, 1, 0}, {0, h, 0, 0, 1}, {w, h, 0, 1, 1}};
  quad = device.CreateVertexBuffer(sizeof vertices, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_MANAGED);
  void* data = nullptr;
  quad->Lock(0, 0, &data, 0);
  std::memcpy(data, vertices, sizeof vertices);
  quad->Unlock();
  return [&device, picture, quad, w, h] {
    D3DXMATRIX world, view, projection;
    const D3DXVECTOR3 eye{0, 0, -1}, at{0, 0, 0}, up{0, 1, 0};
    D3DXMatrixIdentity(&world);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoOffCenterLH(&projection, 0, w, h, 0, -5000, 5000);
    device.SetTransform(D3DTS_WORLD, &world);
    device.SetTransform(D3DTS_VIEW, &view);
    device.SetTransform(D3DTS_PROJECTION, &projection);
    device.SetRenderState(D3DRS_LIGHTING, FALSE);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    device.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    device.SetTexture(0, picture);
    device.SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    device.SetStreamSource(0, quad, 0, sizeof(BaselineVertex));
    device.BeginScene();
    device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device.EndScene();
    device.Present();  // headless: waits until the frame is done
  };
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
  BenchDevice bench = MakeBenchDevice("slide_bench", kWidth, kHeight);
  if (!bench.device) return 1;
  Device* device = bench.device.get();
  RegisterShowClasses();

  // The store holds the picture, as a loaded document's store does.
  DS_DocResManager store(device);
  SetCurrentResourceManager(&store);
  const std::optional<FileKey> picture =
      StoreBenchPicture("slide_bench", store, u"bench.bmp", BenchPictureFile(kPictureWidth, kPictureHeight));
  if (!picture) return 1;
  const FrameSet& frameSet = store.GetImage(DS_FileLink3(picture->name, picture->number));

  // Two slides of 20 s, fading in for 10 s and out for 10 s: the first starts with its fade-in over, so
  // every measured frame is inside its fade-out.
  DS_SlideShow_Light show;
  for (int i = 0; i < 2; ++i) {
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->fadeInTime.Set(10);
    slide->displayTime.Set(0);
    slide->fadeOutTime.Set(10);
    slide->layer = std::make_shared<DS_2D_Light>();
    slide->layer->pictureLink.Set(*picture);
    slide->layer->camera.motion.Set(1);
    slide->layer->camera.zoom.Set(120);
    show.slides.push_back(slide);
  }
  show.BuildSlides();
  show.SetPicturePosition(2);

  VertexBufferPtr baselineQuad;
  const std::function<void()> baseline = BaselineFrame(*device, frameSet.frames[0], baselineQuad);
  float time = 0.0f;
  const std::function<void()> slide = [&] {
    show.Update(time);
    time += 1.0f / 30.0f;
    device->BeginScene();
    show.Render();
    device->EndScene();
    device->Present();
  };

  // Alternate the two in rounds, so that both see the same machine load; the best median of each counts.
  double base = 1e9, slideMedian = 1e9;
  for (int round = 0; round < 3; ++round) {
    const Figures b = Measure(frames, baseline), s = Measure(frames, slide);
    std::printf("round %d: baseline %.2f ms median (%.2f min), slide %.2f ms median (%.2f min)\n", round + 1, b.median,
                b.min, s.median, s.min);
    base = std::min(base, b.median);
    slideMedian = std::min(slideMedian, s.median);
  }
  std::printf("full-screen picture baseline, %ux%u: %.2f ms/frame\n", kWidth, kHeight, base);
  std::printf("picture slide, camera moving, fade running, %ux%u: %.2f ms/frame\n", kWidth, kHeight, slideMedian);
  std::printf("ratio: %.3f (target at most 1.15; fade alpha at the end %u)\n", slideMedian / base,
              static_cast<unsigned>(show.FadeAlpha()));
  SetCurrentResourceManager(nullptr);
  SetCurrentDevice(nullptr);
  return 0;
}
