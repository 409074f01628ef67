// A stand-in application until the document player exists: it reads the saver's settings like the
// real one and draws a slowly drifting colour field, so every run mode can be seen working.
#pragma once

#include "host/d3d_screensaver.h"

class DemoApplication final : public CD3DScreensaver {
 public:
  DemoApplication();

 protected:
  void ShowConfiguration() override;
  void LoadSettings() override;
  HRESULT RestoreDeviceResources() override;
  HRESULT ReleaseVolatileResources() override;
  HRESULT DrawFrame() override;

 private:
  bool allScreensSame_ = false;
  std::vector<VertexBufferPtr> quads_;  // one per unit
  std::size_t unit_ = 0;
  void SelectUnit(std::size_t index) override { unit_ = index; }
};
