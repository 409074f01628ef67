// The inputs that once crashed, hung, leaked or asked for a huge allocation in the document fuzz target,
// each played the way the fuzz target plays it (fuzz/document_first_frame.h), music included through
// SDL's dummy audio driver: it either plays or fails with MediaLoadError, and nothing of it stays current.
// Built twice: without a device, and with a 64 × 64 headless one on which the frames are drawn.
//
// The file names in inputs/ say what each input once did; the comment beside each mend in the code says
// why it is safe now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/current.h"
#include "document/load_error.h"
#include "fuzz/document_first_frame.h"
#include "fuzz/seed_documents.h"
#include "host/document_loader.h"
#include "platform/audio/audio_player.h"
#include "platform/gfx/device.h"
#include "platform/gfx/egl_context.h"
#include "resources/program_resources.h"
#include "slideshow/ds_slideshow_light.h"

// The C libraries under the player (SDL's audio conversion, for one) check their allocations and fail
// cleanly when one cannot be met, as glibc's calloc does for a size that overflows; under the address
// sanitizer such a call returns null too instead of ending the test. operator new still reports.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

// The device build's tests go by other names, so that CTest tells the two builds apart.
#if FUZZ_WITH_DEVICE
#define FUZZ_SUITE(name) name##OnDevice
#else
#define FUZZ_SUITE(name) name
#endif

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

// The device the frames are drawn on, made once for the whole executable (none in the unit build), and
// the music player.
class Headless : public ::testing::Environment {
 public:
  void SetUp() override {
    RegisterDocumentClasses();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string playerError;
    player_ = AudioPlayer::Start(&playerError);
    ASSERT_TRUE(player_) << playerError;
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
    player_.reset();
  }
  static Device* TheDevice() { return device_.get(); }
  static AudioPlayer* ThePlayer() { return player_.get(); }

 private:
  static std::unique_ptr<GlContext> context_;
  static std::unique_ptr<Device> device_;
  static std::unique_ptr<AudioPlayer> player_;
};
std::unique_ptr<GlContext> Headless::context_;
std::unique_ptr<Device> Headless::device_;
std::unique_ptr<AudioPlayer> Headless::player_;
const auto* const kHeadless = ::testing::AddGlobalTestEnvironment(new Headless);

// Plays `bytes`; true when it played, false when it failed with MediaLoadError. Anything else escapes.
bool Plays(std::span<const std::uint8_t> bytes) {
  SetCurrentDevice(Headless::TheDevice());
  SetCurrentResourceManager(nullptr);
  bool played = true;
  try {
    PlayDocumentStart(bytes, Headless::TheDevice(), Headless::ThePlayer());
    EXPECT_FALSE(Headless::ThePlayer()->Playing()) << "the music went on after the document";
  } catch (const MediaLoadError& error) {
    EXPECT_EQ(error.code(), ErrMediaLoad);
    played = false;
  }
  EXPECT_EQ(CurrentResourceManager(), nullptr) << "the document's store stayed current";
  return played;
}

// One test for all of them, so that an input added to the folder is played without the tests being
// discovered again. Each input's name goes out before it plays: a crash names the input that caused it.
TEST(FUZZ_SUITE(FuzzInputs), EachPlaysOrFailsWithTheMediaError) {
  const std::vector<std::string> inputs = KeptInputs();
  EXPECT_FALSE(inputs.empty()) << "no inputs in " << FUZZ_INPUTS;
  for (const std::string& name : inputs) {
    SCOPED_TRACE(name);
    std::fprintf(stderr, "playing %s\n", name.c_str());
    const std::vector<std::uint8_t> bytes = ReadInput(name);
    ASSERT_FALSE(bytes.empty()) << "cannot read " << name;
    Plays(bytes);
  }
}

// The seeds the fuzzer starts from are documents that play, picture formats, store versions and all.
TEST(FUZZ_SUITE(SeedDocuments), EveryOnePlays) {
  const std::vector<SeedDocument> seeds = SeedDocuments();
  ASSERT_GE(seeds.size(), 10u);
  for (const SeedDocument& seed : seeds) {
    SCOPED_TRACE(seed.name);
    EXPECT_TRUE(Plays(seed.bytes));
  }
}

// The small copy of the built-in document keeps its slides, their objects and its tracks, and plays.
TEST(FUZZ_SUITE(SeedDocuments), ReducedBuiltInDocumentKeepsItsShowAndPlays) {
  const std::span<const std::uint8_t> builtin = FindProgramResource(kDocumentResourceType, kDocumentResourceId);
  ASSERT_FALSE(builtin.empty());
  const std::optional<SeedDocument> reduced = ReducedDocument(builtin, "builtin-reduced");
  ASSERT_TRUE(reduced);
  EXPECT_LT(reduced->bytes.size(), 64u * 1024u);
  const LoadedDocument original = LoadDocument(builtin);
  const LoadedDocument copy = LoadDocument(reduced->bytes);
  ASSERT_EQ(copy.show->slides.size(), original.show->slides.size());
  for (std::size_t i = 0; i < copy.show->slides.size(); ++i) {
    EXPECT_EQ(copy.show->slides[i]->layer->pictureLink.Key(), original.show->slides[i]->layer->pictureLink.Key());
    const auto objects = [](const DS_SlideContainer& slide) { return slide.constructors.size() + slide.objects.size(); };
    EXPECT_EQ(objects(*copy.show->slides[i]), objects(*original.show->slides[i]));
  }
  EXPECT_EQ(copy.show->audioFiles.size(), original.show->audioFiles.size());
  EXPECT_TRUE(Plays(reduced->bytes));
}

}  // namespace
