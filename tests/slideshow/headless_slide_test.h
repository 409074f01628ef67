// The fixture of the tests that look at slides on a screen: a headless device with a 640 × 360 back
// buffer, published as the current device, and a resource store of the test's own on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/current.h"
#include "platform/gfx/gl_context.h"
#include "platform/random/random.h"
#include "tests/platform/gfx/gl_test_util.h"
#include "tests/slideshow/show_fixtures.h"

class HeadlessSlideTest : public ::testing::Test {
 protected:
  static constexpr UINT kScreenW = 640, kScreenH = 360;

  void SetUp() override {
    RegisterShowClasses();
    ResetSceneRand();
    std::string error;
    context_ = CreateHeadlessContext(&error);
    ASSERT_TRUE(context_) << error;
    params_.BackBufferWidth = kScreenW;
    params_.BackBufferHeight = kScreenH;
    device_ = Device::Create(*context_, params_);
    ASSERT_TRUE(device_);
    SetCurrentDevice(device_.get());
    store_ = std::make_unique<TestStore>(device_.get());
  }
  void TearDown() override {
    store_.reset();
    SetCurrentDevice(nullptr);
  }

  std::unique_ptr<GlContext> context_;
  D3DPRESENT_PARAMETERS params_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<TestStore> store_;  // the current resource manager, on this device
};
