// Music that is not what a track should be: a very long track, a track whose header claims far more sound
// than it holds, a document without tracks and one whose every track is undecodable. The music neither
// stops the saver nor spins. Through SDL's disk audio driver, as the other music tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "document/current.h"
#include "host/music_playlist.h"
#include "host/scene_settings.h"
#include "host/unit_scenes.h"
#include "music_fixture.h"
#include "platform/audio/sound_header.h"
#include "slideshow/ds_audio_file.h"
#include "tools/document_builder.h"

namespace {

using namespace music_test;

// A mono 8-bit WAV at 8 kHz holding `frames` samples of silence (128), with the data chunk's size field
// saying `claimed` bytes.
std::vector<std::uint8_t> SilentWav(std::uint32_t frames, std::uint32_t claimed) {
  std::vector<std::uint8_t> out;
  out.reserve(44 + std::size_t{frames});
  PutTag(out, "RIFF");
  PutU32(out, claimed > 0xFFFFFFFFu - 36 ? 0xFFFFFFFFu : 36 + claimed);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, 8000);
  PutU32(out, 8000);
  PutU16(out, 1);
  PutU16(out, 8);
  PutTag(out, "data");
  PutU32(out, claimed);
  out.resize(44 + std::size_t{frames}, 128);
  return out;
}

CountedPtr<DS_AudioFile> Track(std::vector<std::uint8_t> bytes) {
  auto track = std::make_shared<DS_AudioFile>();
  track->title = u"Track";
  track->file.name = u"track.wav";
  track->file.data = std::move(bytes);
  return track;
}

std::uintmax_t OutputBytes(const std::filesystem::path& file) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  return ec ? 0 : size;
}

// An hour of silence (28.8 MB): it starts, plays, and is stopped long before its end; nothing of it is
// heard.
TEST_F(MusicTest, HourLongTrackStartsAndPlaysUntilStopped) {
  constexpr std::uint32_t kHour = 8000u * 3600u;
  const std::vector<CountedPtr<DS_AudioFile>> tracks = {Track(SilentWav(kHour, kHour))};
  MusicCursor cursor;
  ASSERT_EQ(StartNextTrack(tracks, cursor, *player_, 0), 0);
  EXPECT_TRUE(player_->Playing());
  // The disk driver mixes as fast as it can: wait (bounded) until a few seconds of it have gone out.
  const double giveUp = MonotonicSeconds() + 20.0;
  while (OutputBytes(Output()) < 44100u * 4u * 3u && MonotonicSeconds() < giveUp) SleepMilliseconds(5);
  EXPECT_TRUE(player_->Playing());
  player_->Stop();
  const Samples out = Finish();
  ASSERT_GT(out.size(), 44100u * 3u);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t s) { return s == 0; }));
}

// A header that claims 4 GiB of sound over a fifth of a second: what is there plays, the track ends and
// says so, and nothing asks for the claimed size.
TEST_F(MusicTest, TrackClaimingFarMoreThanItHoldsEndsWhenItsBytesDo) {
  std::vector<std::uint8_t> wav = SineWav(kHz[0], 0.5, 0.2);
  for (int i = 0; i < 4; ++i) wav[40 + static_cast<std::size_t>(i)] = 0xFF;  // the data chunk's size
  const std::vector<CountedPtr<DS_AudioFile>> tracks = {Track(wav)};
  MusicCursor cursor;
  ASSERT_EQ(StartNextTrack(tracks, cursor, *player_, 0), 0);
  EXPECT_EQ(AwaitCompletions(1, [] {}), 1);
  EXPECT_EQ(PlayedOrder(Finish()), (std::vector<int>{1}));
}

// WAV files whose format SDL cannot convert from are skipped like undecodable ones; a WAV without
// channels once ended the player with a division by zero as the mixer opened it.
TEST_F(MusicTest, WavWhoseFormatCannotBeConvertedIsSkipped) {
  auto with = [](std::size_t at, std::uint32_t value, int bytes) {
    std::vector<std::uint8_t> wav = SineWav(kHz[0], 0.5, 0.1);
    for (int i = 0; i < bytes; ++i) wav[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return wav;
  };
  const std::vector<CountedPtr<DS_AudioFile>> tracks = {Track(with(22, 0, 2)),    // no channels
                                                        Track(with(22, 300, 2)),  // 300 channels
                                                        Track(with(24, 0, 4)),    // 0 Hz
                                                        Track(with(32, 0, 2)),    // blocks of no size
                                                        Track(SineWav(kHz[2], 0.5, 0.15))};
  for (std::size_t i = 0; i + 1 < tracks.size(); ++i) EXPECT_FALSE(SoundHeaderProblem(tracks[i]->file.data).empty()) << i;
  EXPECT_TRUE(SoundHeaderProblem(tracks.back()->file.data).empty());
  MusicCursor cursor;
  EXPECT_EQ(StartNextTrack(tracks, cursor, *player_, 0), 4);
  EXPECT_EQ(AwaitCompletions(1, [] {}), 1);
  EXPECT_EQ(PlayedOrder(Finish()), (std::vector<int>{3}));
}

// An AIFF file's format is looked at the same way; its rate is an 80-bit float.
TEST(SoundHeader, AiffChannelsRateAndSampleSize) {
  auto aiff = [](std::uint16_t channels, std::uint16_t bits, std::uint16_t exponent) {
    return std::vector<std::uint8_t>{'F', 'O', 'R', 'M', 0, 0, 0, 46, 'A', 'I', 'F', 'F', 'C', 'O', 'M', 'M', 0, 0, 0, 18,
                                     std::uint8_t(channels >> 8), std::uint8_t(channels), 0, 0, 0x10, 0,
                                     std::uint8_t(bits >> 8), std::uint8_t(bits), std::uint8_t(exponent >> 8),
                                     std::uint8_t(exponent), 0xAC, 0x44, 0, 0, 0, 0, 0, 0,
                                     'S', 'S', 'N', 'D', 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0};
  };
  EXPECT_EQ(SoundHeaderProblem(aiff(2, 16, 0x400E)), "");  // 44100 Hz: 0xAC44 << 0 under exponent 15
  EXPECT_NE(SoundHeaderProblem(aiff(0, 16, 0x400E)), "");
  EXPECT_NE(SoundHeaderProblem(aiff(2, 0, 0x400E)), "");
  EXPECT_NE(SoundHeaderProblem(aiff(2, 16, 0)), "");       // a rate far below one hertz
  EXPECT_EQ(SoundHeaderProblem(std::vector<std::uint8_t>{'O', 'g', 'g', 'S', 0, 2}), "");  // not ours to judge
}

// The application's scenes with documents whose music cannot play: no tracks, or only undecodable ones.
class SilentDocumentTest : public MusicTest {
 protected:
  class Settings final : public SceneSettings {
   public:
    int PicturePosition() override { return 2; }
    int MusicLevel() override { return 0; }
  };

  void SetUp() override {
    MusicTest::SetUp();
    SetCurrentResourceManager(nullptr);
  }
  void TearDown() override {
    SetCurrentResourceManager(nullptr);
    MusicTest::TearDown();
  }

  std::string WriteDocument(std::vector<TrackEntry> tracks) {
    DocumentDescription d;
    d.slides = {{.display = 10, .name = u"Slide", .picturePath = u"p.jpg", .pictureNumber = 1}};
    d.tracks = std::move(tracks);
    const std::vector<std::uint8_t> bytes = BuildDocument(d);
    const std::string path = (folder_ / "document.dds").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Loads the document as a unit's first restore does, then hands it a run of track ends, as a stale
  // event queue might.
  void PlayAndEndTracks(const std::string& document) {
    UnitScenes scenes(settings_, document);
    scenes.SetAudioPlayer(player_.get());
    scenes.Select(0, nullptr);
    ASSERT_NO_THROW(scenes.Restore());
    EXPECT_FALSE(player_->Playing());
    for (int i = 0; i < 5; ++i) scenes.OnMediaEvent(kPlaybackComplete);
    EXPECT_FALSE(player_->Playing());
    scenes.Release();
  }

  Settings settings_;
};

TEST_F(SilentDocumentTest, DocumentWithoutTracksPlaysNoMusic) {
  PlayAndEndTracks(WriteDocument({}));
  EXPECT_TRUE(SoundRuns(Finish()).empty());
}

TEST_F(SilentDocumentTest, DocumentWhoseTracksAllFailToDecodePlaysNoMusic) {
  std::vector<std::uint8_t> cut = SineWav(kHz[0], 0.5, 0.1);
  cut.resize(20);
  PlayAndEndTracks(WriteDocument({{u"Garbage", u"a.mp3", std::vector<std::uint8_t>(4000, 0x33)},
                                  {u"Cut", u"b.wav", cut},
                                  {u"Empty", u"c.ogg", {}}}));
  EXPECT_TRUE(SoundRuns(Finish()).empty());
}

}  // namespace
