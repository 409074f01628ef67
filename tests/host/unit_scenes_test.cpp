// The application's per-unit scenes without a device: documents loaded per unit, and the background
// music as the user hears it, through the settings file and SDL's disk audio driver.
#include <gtest/gtest.h>

#include "document/current.h"
#include "document/load_error.h"
#include "host/saver_settings.h"
#include "host/scene_settings.h"
#include "host/unit_scenes.h"
#include "music_fixture.h"
#include "tools/document_builder.h"

namespace {

using namespace music_test;

class UnitScenesTest : public MusicTest {
 protected:
  void SetUp() override {
    MusicTest::SetUp();
    SetCurrentResourceManager(nullptr);
  }
  void TearDown() override {
    SetCurrentResourceManager(nullptr);
    MusicTest::TearDown();
  }

  // A one-slide document with these tracks, written where --document would name it.
  std::string WriteDocument(std::vector<std::vector<std::uint8_t>> tracks) {
    DocumentDescription d;
    d.slides = {{.display = 10, .name = u"Slide", .picturePath = u"p.jpg", .pictureNumber = 1}};
    d.pictures = {{u"p.jpg", 1, {0xFF, 0xD8}}};
    for (std::size_t i = 0; i < tracks.size(); ++i) d.tracks.push_back({u"Track", u"track.wav", std::move(tracks[i])});
    const std::vector<std::uint8_t> bytes = BuildDocument(d);
    const std::string path = (folder_ / "document.dds").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::unique_ptr<UnitScenes> Scenes(const std::string& documentFile) {
    auto scenes = std::make_unique<UnitScenes>(sceneSettings_, documentFile);
    scenes->SetAudioPlayer(player_.get());
    return scenes;
  }

  void WriteSound(std::uint32_t volume, bool mute) { settings_.WriteSound({volume, 50, mute}); }

  // A settings file of the test's own, gone before and after it.
  static std::filesystem::path SettingsFile() {
    const auto file = std::filesystem::temp_directory_path() /
                      ("tessaloom-scenes-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".reg");
    std::filesystem::remove(file);
    return file;
  }

  SettingsStore store_{SettingsFile()};
  SaverSettings settings_{store_};
  SaverSceneSettings sceneSettings_{settings_};

 public:
  ~UnitScenesTest() override { std::filesystem::remove(store_.File()); }
};

TEST_F(UnitScenesTest, ThreeTracksOfADocumentPlayInOrderAndStartOver) {
  auto scenes = Scenes(WriteDocument({SineWav(kHz[0], 0.5, 0.15), SineWav(kHz[1], 0.5, 0.15), SineWav(kHz[2], 0.5, 0.15)}));
  scenes->Select(0, nullptr);
  scenes->Restore();  // loads the document and starts its first track
  ASSERT_EQ(AwaitCompletions(3, [&] { scenes->OnMediaEvent(kPlaybackComplete); }), 3);
  ASSERT_EQ(AwaitCompletions(1, [] {}), 1);
  EXPECT_EQ(PlayedOrder(Finish()), (std::vector<int>{1, 2, 3, 1}));
}

TEST_F(UnitScenesTest, MuteSoundOneIsSilent) {
  WriteSound(100, true);
  auto scenes = Scenes(WriteDocument({SineWav(kHz[0], 0.8, 0.15)}));
  scenes->Select(0, nullptr);
  scenes->Restore();
  ASSERT_EQ(AwaitCompletions(1, [] {}), 1);  // it plays, and ends, unheard
  const Samples out = Finish();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(Rms(out), 0.0);
}

// Every track start reads the settings afresh: the track is heard at volume 100, then again at 50.
TEST_F(UnitScenesTest, SoundVolumeFiftyPlaysTwentyDecibelsBelowHundred) {
  WriteSound(100, false);
  auto scenes = Scenes(WriteDocument({SineWav(kHz[0], 0.5, 0.3)}));
  scenes->Select(0, nullptr);
  scenes->Restore();
  WriteSound(50, false);
  ASSERT_EQ(AwaitCompletions(1, [&] { scenes->OnMediaEvent(kPlaybackComplete); }), 1);
  ASSERT_EQ(AwaitCompletions(1, [] {}), 1);
  const std::vector<Samples> runs = SoundRuns(Finish());
  ASSERT_EQ(runs.size(), 2u);
  const double full = Rms(runs[0]), half = Rms(runs[1]);
  EXPECT_NEAR(full, 0.5 * 32767 / std::sqrt(2.0), 200.0);
  // The mixer's volume has 128 steps: 20 dB is 12.8 of them, played as 13 (19.87 dB).
  EXPECT_NEAR(20.0 * std::log10(half / full), -20.0, 0.25);
}

// A reset releases and restores the unit's device objects; the track that plays goes on. Only when
// nothing plays any more does the restore start the next track.
TEST_F(UnitScenesTest, MusicGoesOnAcrossADeviceReset) {
  player_.reset();
  setenv("SDL_DISKAUDIODELAY", "40", 1);  // about real time, so the long tracks outlast the test
  std::string error;
  player_ = AudioPlayer::Start(&error);
  ASSERT_TRUE(player_) << error;
  auto scenes = Scenes(WriteDocument({SineWav(kHz[0], 0.5, 20.0), SineWav(kHz[1], 0.5, 20.0)}));
  scenes->Select(0, nullptr);
  scenes->Restore();
  ASSERT_TRUE(player_->Playing());
  SleepMilliseconds(100);
  scenes->Release();
  scenes->Restore();
  EXPECT_TRUE(player_->Playing());
  SleepMilliseconds(100);

  player_->Stop();  // as if the track had ended during the next reset
  scenes->Release();
  scenes->Restore();
  EXPECT_TRUE(player_->Playing());
  SleepMilliseconds(100);
  // Track 1 without a break across the first reset, then track 2 after the second.
  EXPECT_EQ(PlayedOrder(Finish()), (std::vector<int>{1, 2}));
}

TEST_F(UnitScenesTest, UnitsHoldIndependentDocumentsAndSelectPublishesTheirStores) {
  auto scenes = Scenes(WriteDocument({SineWav(kHz[0], 0.5, 0.15)}));
  scenes->Select(0, nullptr);
  scenes->Restore();
  scenes->Select(1, nullptr);
  scenes->Restore();
  const UnitScene &a = scenes->Scene(0), &b = scenes->Scene(1);
  ASSERT_TRUE(a.document.show && b.document.show);
  EXPECT_NE(a.document.show.get(), b.document.show.get());
  EXPECT_NE(a.document.store.get(), b.document.store.get());
  EXPECT_EQ(CurrentResourceManager(), b.document.store.get());
  scenes->Select(0, nullptr);
  EXPECT_EQ(CurrentResourceManager(), a.document.store.get());
}

TEST_F(UnitScenesTest, DocumentThatDoesNotLoadLeavesNothingBehind) {
  const std::string good = WriteDocument({SineWav(kHz[0], 0.5, 0.15)});
  std::filesystem::resize_file(good, std::filesystem::file_size(good) - 1);
  for (const std::string& file : {good, (folder_ / "missing.dds").string(), folder_.string()}) {
    SCOPED_TRACE(file);
    auto scenes = Scenes(file);
    scenes->Select(0, nullptr);
    EXPECT_THROW(scenes->Restore(), MediaLoadError);
    EXPECT_EQ(CurrentResourceManager(), nullptr);
    EXPECT_FALSE(scenes->Scene(0).document.show);
    EXPECT_FALSE(player_->Playing());
  }
}

}  // namespace
