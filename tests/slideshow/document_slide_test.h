// The fixture of the tests that play a document built in the test on the headless screen: it loads the
// document as the player does (its own store becomes the current resource manager, the slides are built,
// pictures in Fit), draws a frame over a cyan clear and reads it back, and loses and resets the device.
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "host/document_loader.h"
#include "tests/slideshow/headless_slide_test.h"
#include "tools/document_builder.h"

// The show at slide time `time`, drawn over cyan, as read back from the device's back buffer.
inline FramePixels DrawShowFrame(Device& device, DS_SlideShow_Light& show, float time) {
  show.Update(time);
  EXPECT_EQ(device.BeginScene(), D3D_OK);
  device.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FFFF, 1.0f, 0);
  show.Render();
  device.EndScene();
  FramePixels frame;
  EXPECT_EQ(device.ReadSurface(device.GetBackBuffer(), &frame), D3D_OK);
  return frame;
}

// Stores each effect text in the document as a file of its own, number 1, under the name its brushes and
// layers give as their effect file.
inline void AddEffectFiles(DocumentDescription& d,
                           std::initializer_list<std::pair<const char16_t*, std::string_view>> effects) {
  for (const auto& [name, text] : effects) {
    d.moreResources.otherFiles[FileKey{name, 1}] = {
        ResourceRecord{name, std::vector<std::uint8_t>(text.begin(), text.end()), 0, {}}};
  }
}

class DocumentSlideTest : public HeadlessSlideTest {
 protected:
  void LoadDescribed(const DocumentDescription& d) {
    store_.reset();
    document_ = LoadDocument(BuildDocument(d));
    SetCurrentResourceManager(document_.store.get());
    document_.show->BuildSlides();
    document_.show->SetPicturePosition(kPictureFit);
  }

  FramePixels Frame(float time) { return DrawShowFrame(*device_, *document_.show, time); }

  void ResetDevice() {
    document_.show->ReleaseVolatileResources();
    device_->ProvokeDeviceLoss();
    ASSERT_EQ(device_->Reset(&params_), D3D_OK);
    document_.show->RestoreDeviceResources();
  }

  LoadedDocument document_;
};
