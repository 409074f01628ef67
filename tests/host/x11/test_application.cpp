// The host with an application made for the window tests. TESSALOOM_TEST_APP chooses its behaviour:
//   (unset)       every frame cleared to green (0, 160, 0)
//   reject        no device passes AcceptDevice
//   fail-restore  RestoreDeviceResources fails
//   lose-device   the device is lost at the fifth frame; once restored again, frames are blue (0, 0, 160)
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/d3d_screensaver.h"

namespace {

class TestApplication final : public CD3DScreensaver {
 public:
  TestApplication() {
    title_ = "Tessaloom Test";
    const char* behaviour = std::getenv("TESSALOOM_TEST_APP");
    behaviour_ = behaviour ? behaviour : "";
  }

 protected:
  HRESULT AcceptDevice(const D3DCAPS9&, DWORD, D3DFORMAT) override { return behaviour_ == "reject" ? E_FAIL : S_OK; }
  HRESULT RestoreDeviceResources() override {
    ++restores_;
    return behaviour_ == "fail-restore" ? E_FAIL : S_OK;
  }
  HRESULT ReleaseVolatileResources() override {
    ++releases_;
    return S_OK;
  }
  HRESULT DrawFrame() override {
    if (behaviour_ == "lose-device" && ++frames_ == 5) currentDevice_->ProvokeDeviceLoss();
    const bool reset = restores_ >= 2 && releases_ >= 1;
    currentDevice_->BeginScene();
    currentDevice_->Clear(0, nullptr, D3DCLEAR_TARGET, reset ? D3DCOLOR_XRGB(0, 0, 160) : D3DCOLOR_XRGB(0, 160, 0),
                          1.0f, 0);
    currentDevice_->EndScene();
    return S_OK;
  }

 private:
  std::string behaviour_;
  int frames_ = 0, restores_ = 0, releases_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), nullptr);
  if (!parsed.error.empty()) return 2;
  TestApplication app;
  if (FAILED(app.Initialize(parsed.line))) return 0;
  return app.Execute();
}
