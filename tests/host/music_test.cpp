// Background music end to end: the playlist over the real player, with SDL's disk audio driver.
#include <gtest/gtest.h>

#include "host/music_playlist.h"
#include "music_fixture.h"

namespace {

using namespace music_test;

CountedPtr<DS_AudioFile> Track(std::vector<std::uint8_t> bytes, const char16_t* name) {
  auto track = std::make_shared<DS_AudioFile>();
  track->title = name;
  track->file.name = name;
  track->file.data = std::move(bytes);
  return track;
}

// Frequencies far enough apart to tell the tracks apart by their sign changes.
constexpr double kHz[] = {441.0, 1102.5, 2205.0};

int TrackOfRun(const Samples& run) {
  const double f = Frequency(run);
  for (int i = 0; i < 3; ++i) {
    if (std::abs(f - kHz[i]) < kHz[i] * 0.05) return i + 1;
  }
  return 0;
}

std::vector<int> PlayedOrder(const Samples& out) {
  std::vector<int> order;
  for (const Samples& run : SoundRuns(out)) order.push_back(TrackOfRun(run));
  return order;
}

TEST_F(MusicTest, ThreeTracksPlayInOrderAndStartOver) {
  const std::vector<CountedPtr<DS_AudioFile>> tracks = {Track(SineWav(kHz[0], 0.5, 0.15), u"one.wav"),
                                                        Track(SineWav(kHz[1], 0.5, 0.15), u"two.wav"),
                                                        Track(SineWav(kHz[2], 0.5, 0.15), u"three.wav")};
  MusicCursor cursor;
  std::vector<int> started = {StartNextTrack(tracks, cursor, *player_, {})};
  const int completed = AwaitCompletions(3, [&] { started.push_back(StartNextTrack(tracks, cursor, *player_, {})); });
  ASSERT_EQ(completed, 3);
  AwaitCompletions(1, [] {});  // the fourth start plays to its end too
  EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(PlayedOrder(Finish()), (std::vector<int>{1, 2, 3, 1}));
}

TEST_F(MusicTest, UndecodableTrackIsSkipped) {
  const std::vector<std::uint8_t> garbage(5000, 0x5A);
  std::vector<std::uint8_t> brokenWav = SineWav(kHz[1], 0.5, 0.15);
  brokenWav.resize(30);  // the header ends inside its format chunk
  const std::vector<CountedPtr<DS_AudioFile>> tracks = {Track(SineWav(kHz[0], 0.5, 0.15), u"one.wav"),
                                                        Track(garbage, u"two.mp3"), Track(brokenWav, u"two.wav"),
                                                        Track(SineWav(kHz[2], 0.5, 0.15), u"three.wav")};
  MusicCursor cursor;
  std::vector<int> started = {StartNextTrack(tracks, cursor, *player_, {})};
  AwaitCompletions(2, [&] { started.push_back(StartNextTrack(tracks, cursor, *player_, {})); });
  AwaitCompletions(1, [] {});
  EXPECT_EQ(started, (std::vector<int>{0, 3, 0}));
  EXPECT_EQ(PlayedOrder(Finish()), (std::vector<int>{1, 3, 1}));
}

TEST_F(MusicTest, NothingDecodableOrNothingAtAllPlaysNothing) {
  MusicCursor cursor;
  EXPECT_EQ(StartNextTrack({}, cursor, *player_, {}), -1);
  const std::vector<CountedPtr<DS_AudioFile>> tracks = {Track({}, u"empty.mp3"), Track({1, 2, 3}, u"tiny.ogg"),
                                                        nullptr};
  EXPECT_EQ(StartNextTrack(tracks, cursor, *player_, {}), -1);
  EXPECT_FALSE(player_->Playing());
}

TEST_F(MusicTest, MuteSoundIsSilent) {
  const std::vector<CountedPtr<DS_AudioFile>> tracks = {Track(SineWav(kHz[0], 0.8, 0.15), u"one.wav")};
  MusicCursor cursor;
  SoundSettings sound;
  sound.volume = 100;
  sound.mute = true;
  ASSERT_EQ(StartNextTrack(tracks, cursor, *player_, sound), 0);
  ASSERT_EQ(AwaitCompletions(1, [] {}), 1);  // it still plays, and ends, unheard
  const Samples out = Finish();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(Rms(out), 0.0);
}

// Each track start takes the level of the settings at that moment, so one output holds the track at
// volume 100 and then at volume 50; they differ by 0.4 dB per step.
TEST_F(MusicTest, SoundVolumeFiftyPlaysTwentyDecibelsBelowHundred) {
  const std::vector<CountedPtr<DS_AudioFile>> tracks = {Track(SineWav(kHz[0], 0.5, 0.3), u"one.wav")};
  MusicCursor cursor;
  SoundSettings sound;
  ASSERT_EQ(StartNextTrack(tracks, cursor, *player_, sound), 0);
  sound.volume = 50;
  ASSERT_EQ(AwaitCompletions(1, [&] { StartNextTrack(tracks, cursor, *player_, sound); }), 1);
  ASSERT_EQ(AwaitCompletions(1, [] {}), 1);
  const std::vector<Samples> runs = SoundRuns(Finish());
  ASSERT_EQ(runs.size(), 2u);
  const double full = Rms(runs[0]), half = Rms(runs[1]);
  EXPECT_NEAR(full, 0.5 * 32767 / std::sqrt(2.0), 200.0);
  // The mixer's volume has 128 steps: 20 dB is 12.8 of them, played as 13 (19.87 dB).
  EXPECT_NEAR(20.0 * std::log10(half / full), -20.0, 0.25);
}

TEST_F(MusicTest, StoppedOrReplacedTrackReportsNoEnd) {
  const std::vector<CountedPtr<DS_AudioFile>> tracks = {Track(SineWav(kHz[0], 0.5, 0.15), u"one.wav"),
                                                        Track(SineWav(kHz[1], 0.5, 0.15), u"two.wav")};
  MusicCursor cursor;
  StartNextTrack(tracks, cursor, *player_, {});
  StartNextTrack(tracks, cursor, *player_, {});  // replaces the first before it ends
  player_->Stop();
  ASSERT_TRUE(player_->Play(tracks[0]->file.data, tracks[0]));
  ASSERT_EQ(AwaitCompletions(1, [] {}), 1);
  // Exactly one completion: the one of the track that played to its end.
  int extra = 0;
  HostEvent event;
  while (PollHostEvent(event)) extra += event.type == HostEventType::User ? 1 : 0;
  EXPECT_EQ(extra, 0);
}

struct LevelCase {
  std::uint32_t volume;
  bool mute;
  int millibels;
  int mixer;
};

TEST(VolumeLevel, SettingsMapToDecibelsAndMixerVolume) {
  const LevelCase cases[] = {
      {100, false, 0, 128},   {75, false, -1000, 40}, {50, false, -2000, 13},
      {0, false, -4000, 1},   {100, true, -10000, 0}, {50, true, -10000, 0},
      {250, false, 0, 128},  // beyond the dialog's range: full, never louder
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " mute " << c.mute);
    EXPECT_EQ(VolumeToMillibels(c.volume, c.mute), c.millibels);
    EXPECT_EQ(MixerMusicVolume(c.millibels), c.mixer);
  }
}

}  // namespace
