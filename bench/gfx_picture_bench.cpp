// The baseline frame: one full-screen textured picture at 1920 × 1080, drawn headless the way the image
// layer draws a slide (2048 × 1536 picture, linear filtering, mirror addressing, the screen camera).
// Prints milliseconds per frame; later benchmarks compare against this figure.
//
//   gfx_picture_bench [frames]     (default 120, after 10 frames of warm-up)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_support.h"
#include "platform/gfx/device.h"
#include "platform/math/d3dx_math.h"

namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;
constexpr UINT kPictureWidth = 2048, kPictureHeight = 1536;

// The member order has to match the vertex format, position before texture coordinates; the
// struct's size is also the stream's stride.
struct Vertex {  // D3DFVF_XYZ | D3DFVF_TEX1
  float x, y, z, u, v;
};

TexturePtr MakePicture(Device& device) {
  TexturePtr picture = device.CreateTexture(kPictureWidth, kPictureHeight, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED);
  if (!picture) return nullptr;
  D3DLOCKED_RECT locked;
  picture->LockRect(0, &locked, nullptr, 0);
  for (UINT y = 0; y < kPictureHeight; ++y) {
    // The pitch counts bytes and may exceed 2048 * 4, so the row is found on a byte pointer before
    // the cast.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * static_cast<UINT>(locked.Pitch));
    // Each channel keeps the low 8 bits: x = 300, y = 5 gives red 44, green 5, blue 41.
    for (UINT x = 0; x < kPictureWidth; ++x) row[x] = D3DCOLOR_XRGB(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
  }
  picture->UnlockRect(0);
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number reads as 0 and is raised to 1, the least that Measure can divide by.
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
  // Declared before the picture and the buffer, so that both are released while the device still
  // exists.
  BenchDevice bench = MakeBenchDevice("gfx_picture_bench", kWidth, kHeight);
  if (!bench.device) return 1;
  Device* device = bench.device.get();
  TexturePtr picture = MakePicture(*device);
  VertexBufferPtr quad =
      device->CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_MANAGED);
  if (!picture || !quad) {
    std::fprintf(stderr, "gfx_picture_bench: no device\n");
    return 1;
  }
  const float w = kWidth, h = kHeight;
  // Strip order: top left, top right, bottom left, bottom right. The whole picture is squeezed
  // onto the target, about 1.07 to 1 across and 1.42 to 1 down, so the linear filter has work at
  // nearly every pixel.
  const Vertex vertices[4] = {{0, 0, 0, 0, 0}, {w, 0, 0, 1, 0}, {0, h, 0, 0, 1}, {w, h, 0, 1, 1}};
  void* data = nullptr;
  quad->Lock(0, 0, &data, 0);
  std::memcpy(data, vertices, sizeof vertices);
  quad->Unlock();

  D3DXMATRIX world, view, projection;
  const D3DXVECTOR3 eye{0, 0, -1}, at{0, 0, 0}, up{0, 1, 0};
  D3DXMatrixIdentity(&world);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // Bottom is h and top is 0, so y runs downwards and one unit is one pixel. The quad lies at
  // depth 1 from the eye, well inside the range.
  D3DXMatrixOrthoOffCenterLH(&projection, 0, w, h, 0, -5000, 5000);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  // Takes the texture's colour alone; the vertices carry none to blend with.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  device->SetTexture(0, picture);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
  device->SetStreamSource(0, quad, 0, sizeof(Vertex));

  // All state is set once above and persists, so a frame is a single draw of two triangles. No
  // clear is needed, as the quad covers the whole back buffer.
  auto frame = [&device] {
    device->BeginScene();
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device->EndScene();
    device->Present();  // headless: waits until the frame is done
  };
  const Figures f = Measure(frames, frame);
  std::printf("full-screen textured picture, %ux%u, %d frames: %.2f ms/frame mean, %.2f median, %.2f min\n", kWidth,
              kHeight, frames, f.mean, f.median, f.min);
  return 0;
}
