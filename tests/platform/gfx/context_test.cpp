// Context providers and frames: the device draws the same through SDL's offscreen window as through
// headless EGL, and a frame written as PNG reads back the same.
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

#include "platform/gfx/sdl_context.h"
#include "tests/platform/gfx/gl_test_util.h"

namespace {

// Top half green, bottom half blue, by pre-transformed quads over the whole target.
void DrawHalves(Device& device, UINT width, UINT height, std::vector<VertexBufferPtr>& keep) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  keep.push_back(MakeVertices(device, PixelQuad(0, 0, w, h / 2, kGreen), kFvfRhwDiffuseTex));
  DrawStrip<VertexRhwDiffuseTex>(device, keep.back(), kFvfRhwDiffuseTex, 4);
  keep.push_back(MakeVertices(device, PixelQuad(0, h / 2, w, h, kBlue), kFvfRhwDiffuseTex));
  DrawStrip<VertexRhwDiffuseTex>(device, keep.back(), kFvfRhwDiffuseTex, 4);
}

class FrameTest : public GlTest {};

TEST_F(FrameTest, AFrameWrittenAsPngReadsBackTheSame) {
  std::vector<VertexBufferPtr> keep;
  DrawHalves(*device_, kWidth, kHeight, keep);
  const FramePixels frame = Frame();
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tessaloom_frame_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(WritePng(path.string(), frame));
  int width = 0, height = 0, channels = 0;
  stbi_uc* read = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
  std::filesystem::remove(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(static_cast<UINT>(width), kWidth);
  EXPECT_EQ(static_cast<UINT>(height), kHeight);
  EXPECT_TRUE(std::equal(frame.rgba.begin(), frame.rgba.end(), read)) << "top row first, as on the screen";
  EXPECT_EQ(read[0], 0) << "red of the top-left pixel (green)";
  EXPECT_EQ(read[1], 255) << "green of the top-left pixel";
  stbi_image_free(read);
  EXPECT_FALSE(WritePng(path.string(), FramePixels{})) << "an empty frame is not written";
}

TEST(SdlContextTest, AnOffscreenSdlWindowDrawsLikeHeadlessEgl) {
  // SDL's offscreen driver needs no display; the device takes the window's size as its back buffer.
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string error;
  SdlWindowDesc desc;
  desc.width = 64;
  desc.height = 48;
  desc.hidden = true;
  std::unique_ptr<SdlContext> context = CreateSdlContext(desc, &error);
  ASSERT_TRUE(context) << error;
  std::unique_ptr<Device> device = Device::Create(*context, D3DPRESENT_PARAMETERS{});
  ASSERT_TRUE(device);
  D3DSURFACE_DESC backBuffer;
  device->GetBackBuffer()->GetDesc(&backBuffer);
  EXPECT_EQ(backBuffer.Width, 64u);
  EXPECT_EQ(backBuffer.Height, 48u);

  std::vector<VertexBufferPtr> keep;
  device->BeginScene();
  DrawHalves(*device, 64, 48, keep);
  device->EndScene();
  FramePixels frame;
  ASSERT_EQ(device->ReadSurface(device->GetBackBuffer(), &frame), D3D_OK);
  EXPECT_EQ(frame.At(10, 5), kGreen);
  EXPECT_EQ(frame.At(10, 40), kBlue);
  EXPECT_EQ(device->Present(), D3D_OK);
  keep.clear();
  device.reset();
}

}  // namespace
