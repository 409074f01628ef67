// The inputs that once crashed, hung, leaked or asked for a huge allocation in the document fuzz target,
// each played the way the fuzz target plays it (fuzz/document_first_frame.h): it either plays or fails
// with MediaLoadError, and nothing of it stays current. Built twice: without a device, and with a 64 × 64
// headless one on which the frames are drawn.
//
// The file names in inputs/ say what each input once did; the comment beside each mend in the code says
// why it is safe now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/current.h"
#include "document/load_error.h"
#include "fuzz/document_first_frame.h"
#include "fuzz/seed_documents.h"
#include "host/document_loader.h"
#include "platform/gfx/device.h"
#include "platform/gfx/egl_context.h"

namespace {

std::vector<std::string> KeptInputs() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(FUZZ_INPUTS, ec)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::uint8_t> ReadInput(const std::string& name) {
  std::ifstream in(std::filesystem::path(FUZZ_INPUTS) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The device the frames are drawn on, made once for the whole executable; none in the unit build.
class Headless : public ::testing::Environment {
 public:
  void SetUp() override {
    RegisterDocumentClasses();
    if (!FUZZ_WITH_DEVICE) return;
    std::string error;
    context_ = CreateHeadlessContext(&error);
    ASSERT_TRUE(context_) << error;
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 64;
    device_ = Device::Create(*context_, params);
    ASSERT_TRUE(device_);
  }
  void TearDown() override {
    SetCurrentDevice(nullptr);
    device_.reset();
    context_.reset();
  }
  static Device* TheDevice() { return device_.get(); }

 private:
  static std::unique_ptr<GlContext> context_;
  static std::unique_ptr<Device> device_;
};
std::unique_ptr<GlContext> Headless::context_;
std::unique_ptr<Device> Headless::device_;
const auto* const kHeadless = ::testing::AddGlobalTestEnvironment(new Headless);

// Plays `bytes`; true when it played, false when it failed with MediaLoadError. Anything else escapes.
bool Plays(std::span<const std::uint8_t> bytes) {
  SetCurrentDevice(Headless::TheDevice());
  SetCurrentResourceManager(nullptr);
  bool played = true;
  try {
    PlayDocumentStart(bytes, Headless::TheDevice());
  } catch (const MediaLoadError& error) {
    EXPECT_EQ(error.code(), ErrMediaLoad);
    played = false;
  }
  EXPECT_EQ(CurrentResourceManager(), nullptr) << "the document's store stayed current";
  return played;
}

class KeptInput : public ::testing::TestWithParam<std::string> {};

TEST_P(KeptInput, PlaysOrFailsWithTheMediaError) {
  const std::vector<std::uint8_t> bytes = ReadInput(GetParam());
  ASSERT_FALSE(bytes.empty()) << "cannot read " << GetParam();
  Plays(bytes);
}

INSTANTIATE_TEST_SUITE_P(FuzzInputs, KeptInput, ::testing::ValuesIn(KeptInputs()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KeptInput);

// The seeds the fuzzer starts from are documents that play, picture formats, store versions and all.
TEST(SeedDocuments, EveryOnePlays) {
  const std::vector<SeedDocument> seeds = SeedDocuments();
  ASSERT_GE(seeds.size(), 10u);
  for (const SeedDocument& seed : seeds) {
    SCOPED_TRACE(seed.name);
    EXPECT_TRUE(Plays(seed.bytes));
  }
}

}  // namespace
