// The displays as the host sees them under Xvfb, whose OpenGL is Mesa's llvmpipe: a renderer that draws
// on the processor is the software device, so the device lists and the dialogs call it software.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/device_list.h"
#include "platform/window/sdl_displays.h"
#include "x11_harness.h"

namespace {

TEST(DisplaySystem, SoftwareRenderersAreKnownByName) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

TEST(DisplaySystem, XvfbsRendererIsTheSoftwareDevice) {
  if (!HaveProgram("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  XServer server(800, 600);
  if (!server.Ok()) GTEST_SKIP() << "Xvfb did not start";
  setenv("DISPLAY", server.Name().c_str(), 1);
  VideoSession video;
  ASSERT_TRUE(video.Ok()) << video.Error();
  const DisplaySystem system = QueryDisplaySystem();
  ASSERT_EQ(system.adapters.size(), 1u);
  ASSERT_EQ(system.adapters[0].deviceTypes.size(), 1u);
  EXPECT_EQ(system.adapters[0].deviceTypes[0].type, D3DDEVTYPE_SW);
  EXPECT_TRUE(IsSoftwareRenderer(system.adapters[0].description)) << system.adapters[0].description;

  DeviceList list;
  list.monitors = EnumerateMonitors(system);
  BuildDeviceList(system, DevicePreferences{}, [](const D3DCAPS9&, DWORD, D3DFORMAT) { return S_OK; }, list);
  ASSERT_EQ(list.adapters.size(), 1u);
  EXPECT_FALSE(list.adapters[0].hardwareAvailable);
  EXPECT_TRUE(list.adapters[0].softwareUsable);
}

}  // namespace
