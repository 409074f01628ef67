// The playlist over the real player, with SDL's disk audio driver: skipping, replacing, levels. The
// application-level music tests (order, mute, volume, device reset) are in unit_scenes_test.cpp.
#include <gtest/gtest.h>

#include "host/music_playlist.h"
#include "host/verbose.h"
#include "music_fixture.h"
#include "slideshow/ds_audio_file.h"
#include "tests/platform/audio/made_tracks.h"

namespace {

using namespace music_test;

CountedPtr<DS_AudioFile> Track(std::vector<std::uint8_t> bytes, const char16_t* name) {
  auto track = std::make_shared<DS_AudioFile>();
  track->title = name;
  track->file.name = name;
  track->file.data = std::move(bytes);
  return track;
}

TEST_F(MusicTest, UndecodableTrackIsSkipped) {
  const std::vector<std::uint8_t> garbage(5000, 0x5A);
  std::vector<std::uint8_t> brokenWav = SineWav(kHz[1], 0.5, 0.15);
  brokenWav.resize(30);  // the header ends inside its format chunk
  const std::vector<CountedPtr<DS_AudioFile>> tracks = {Track(SineWav(kHz[0], 0.5, 0.15), u"one.wav"),
                                                        Track(garbage, u"two.mp3"), Track(brokenWav, u"two.wav"),
                                                        Track(SineWav(kHz[2], 0.5, 0.15), u"three.wav")};
  MusicCursor cursor;
  std::vector<int> started = {StartNextTrack(tracks, cursor, *player_, 0)};
  AwaitCompletions(2, [&] { started.push_back(StartNextTrack(tracks, cursor, *player_, 0)); });
  AwaitCompletions(1, [] {});
  EXPECT_EQ(started, (std::vector<int>{0, 3, 0}));
  EXPECT_EQ(PlayedOrder(Finish()), (std::vector<int>{1, 3, 1}));
}

// Tracks in the formats that Windows savers carried play one after another, from memory: WMA, MIDI,
// MP3 and Microsoft ADPCM WAV (at half the output rate). A track that nothing decodes is passed over
// with one line under --verbose, and the next one plays.
TEST_F(MusicTest, TracksOfEveryFormatPlayInOrderPastAnUndecodableOne) {
  using made_tracks::FfmpegSine;
  player_.reset();  // the disk driver would write silence as fast as it can while ffmpeg runs
  const std::vector<CountedPtr<DS_AudioFile>> tracks = {
      Track(FfmpegSine(kHz[0], kRate, 0.3, "wmav2", "wma"), u"one.wma"),
      Track(made_tracks::MidiNote(48, 240), u"two.mid"),
      Track(std::vector<std::uint8_t>(5000, 0x5A), u"noise.mp3"),
      Track(FfmpegSine(kHz[1], kRate, 0.3, "libmp3lame", "mp3"), u"four.mp3"),
      Track(FfmpegSine(kHz[2], kRate / 2, 0.3, "adpcm_ms", "wav"), u"five.wav")};
  std::string error;
  player_ = AudioPlayer::Start(&error);
  ASSERT_TRUE(player_) << error;
  SetVerbose(true);
  testing::internal::CaptureStderr();
  MusicCursor cursor;
  std::vector<int> started = {StartNextTrack(tracks, cursor, *player_, 0)};
  AwaitCompletions(4, [&] { started.push_back(StartNextTrack(tracks, cursor, *player_, 0)); });
  const std::string said = testing::internal::GetCapturedStderr();
  SetVerbose(false);
  AwaitCompletions(1, [] {});
  EXPECT_EQ(started, (std::vector<int>{0, 1, 3, 4, 0}));
  // The MIDI piano note is none of the sines.
  EXPECT_EQ(PlayedOrder(Finish()), (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(said, "tessaloom: music: track 3 (noise.mp3) skipped: not a sound track the player can decode\n");
}

TEST_F(MusicTest, NothingDecodableOrNothingAtAllPlaysNothing) {
  MusicCursor cursor;
  EXPECT_EQ(StartNextTrack({}, cursor, *player_, 0), -1);
  const std::vector<CountedPtr<DS_AudioFile>> tracks = {Track({}, u"empty.mp3"), Track({1, 2, 3}, u"tiny.ogg"),
                                                        nullptr};
  EXPECT_EQ(StartNextTrack(tracks, cursor, *player_, 0), -1);
  EXPECT_FALSE(player_->Playing());
}

TEST_F(MusicTest, StoppedOrReplacedTrackReportsNoEnd) {
  const std::vector<CountedPtr<DS_AudioFile>> tracks = {Track(SineWav(kHz[0], 0.5, 0.15), u"one.wav"),
                                                        Track(SineWav(kHz[1], 0.5, 0.15), u"two.wav")};
  MusicCursor cursor;
  StartNextTrack(tracks, cursor, *player_, 0);
  StartNextTrack(tracks, cursor, *player_, 0);  // replaces the first before it ends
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
