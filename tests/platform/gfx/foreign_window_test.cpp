// Drawing into a window that someone else made, as a screen-saver daemon hands one over: the frame
// reaches the X window the right way up. Needs an X server (DISPLAY); skipped without one.
#include <cstdlib>

#include "platform/gfx/sdl_context.h"
#include "tests/platform/gfx/gl_test_util.h"

// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

TEST(ForeignWindowTest, PresentShowsTheFrameInTheHostsWindowTopRowFirst) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_TRUE(display);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 96, 64, 0, 0, 0);
  XMapWindow(display, window);
  XSync(display, False);

  std::string error;
  SdlWindowDesc desc;
  desc.foreignWindow = window;
  std::unique_ptr<SdlContext> context = CreateSdlContext(desc, &error);
  ASSERT_TRUE(context) << error;
  UINT width = 0, height = 0;
  context->DrawableSize(&width, &height);
  EXPECT_EQ(width, 96u);
  EXPECT_EQ(height, 64u);
  {
    std::unique_ptr<Device> device = Device::Create(*context, D3DPRESENT_PARAMETERS{});
    ASSERT_TRUE(device);
    device->BeginScene();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    VertexBufferPtr top = MakeVertices(*device, PixelQuad(0, 0, 96, 16, kGreen), kFvfRhwDiffuseTex);
    DrawStrip<VertexRhwDiffuseTex>(*device, top, kFvfRhwDiffuseTex, 4);
    device->EndScene();
    ASSERT_EQ(device->Present(), D3D_OK);
    device->Finish();
  }
  XSync(display, False);
  XImage* image = XGetImage(display, window, 0, 0, 96, 64, AllPlanes, ZPixmap);
  ASSERT_TRUE(image);
  EXPECT_EQ(XGetPixel(image, 10, 4) & 0xFFFFFF, 0x00FF00u) << "the top strip is green";
  EXPECT_EQ(XGetPixel(image, 10, 50) & 0xFFFFFF, 0x0000FFu) << "the rest is blue";
  XDestroyImage(image);
  context.reset();  // SDL lets go of the window before its owner destroys it
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

}  // namespace
