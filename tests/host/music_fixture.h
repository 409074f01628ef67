// Music tests: the player writes what it mixes to a file through SDL's disk audio driver, as fast as it
// can, so a test can play tracks and then look at every sample that went out. Tracks are WAV files made
// here: a sine of a known frequency and amplitude, so that each track can be told apart in the output.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/audio_player.h"
#include "wav_tracks.h"
#include "platform/clock/clock.h"
#include "platform/window/host_events.h"

namespace music_test {

// The mixed output: interleaved 16-bit stereo frames, reduced to the left channel (tracks are mono, so
// both channels carry the same).
using Samples = std::vector<std::int16_t>;

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("tessaloom-music-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    setenv("SDL_DISKAUDIOFILE", Output().c_str(), 1);
    std::string error;
    player_ = AudioPlayer::Start(&error);
    ASSERT_TRUE(player_) << error;
  }
  void TearDown() override {
    player_.reset();
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path Output() const { return folder_ / "mixed.raw"; }

  // Handles posted events until `count` tracks have reported their end, calling `onComplete` for each.
  // The guard only turns a stalled playlist into a failure instead of a hang.
  template <class OnComplete>
  int AwaitCompletions(int count, OnComplete onComplete) {
    int completed = 0;
    const double giveUp = MonotonicSeconds() + 20.0;
    while (completed < count && MonotonicSeconds() < giveUp) {
      HostEvent event;
      if (!PollHostEvent(event)) {
        SleepMilliseconds(0);
        continue;
      }
      if (event.type == HostEventType::User && event.code == kPlaybackComplete) {
        ++completed;
        onComplete();
      }
    }
    return completed;
  }

  // Stops the output and reads back what it wrote.
  Samples Finish() {
    player_.reset();
    std::ifstream in(Output(), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Samples left;
    left.reserve(bytes.size() / 4);
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
      left.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                               (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
    }
    return left;
  }

  std::filesystem::path folder_;
  std::unique_ptr<AudioPlayer> player_;
};

// The stretches of sound in the output, split at silences of at least `gap` frames.
inline std::vector<Samples> SoundRuns(const Samples& s, std::size_t gap = 256) {
  std::vector<Samples> runs;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == 0) ++i;
    if (i == s.size()) break;
    std::size_t end = i, zeros = 0;
    std::size_t j = i;
    for (; j < s.size() && zeros < gap; ++j) {
      if (s[j] == 0) {
        ++zeros;
      } else {
        zeros = 0;
        end = j + 1;
      }
    }
    runs.emplace_back(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(end));
    i = j;
  }
  return runs;
}

// The frequency of a stretch of sine, from its sign changes.
inline double Frequency(const Samples& run) {
  int changes = 0;
  for (std::size_t i = 1; i < run.size(); ++i) {
    if ((run[i - 1] < 0) != (run[i] < 0)) ++changes;
  }
  return changes / 2.0 / (static_cast<double>(run.size()) / kRate);
}

inline double Rms(const Samples& run) {
  double sum = 0;
  for (const std::int16_t v : run) sum += static_cast<double>(v) * v;
  return run.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(run.size()));
}

// Frequencies far enough apart to tell tracks apart by their sign changes.
inline constexpr double kHz[] = {441.0, 1102.5, 2205.0};

// 1, 2 or 3 for a stretch of the track of that frequency; 0 for anything else.
inline int TrackOfRun(const Samples& run) {
  const double f = Frequency(run);
  for (int i = 0; i < 3; ++i) {
    if (std::abs(f - kHz[i]) < kHz[i] * 0.05) return i + 1;
  }
  return 0;
}

// The tracks heard, in order. Within a stretch of sound, tracks are told apart in windows of 50 ms, so
// one that follows another without a pause is found too; a window across the change fits neither.
inline std::vector<int> PlayedOrder(const Samples& out) {
  constexpr std::size_t kWindow = kRate / 20;
  std::vector<int> order;
  for (const Samples& run : SoundRuns(out)) {
    int last = 0;
    for (std::size_t at = 0; at + kWindow <= run.size(); at += kWindow) {
      const int track = TrackOfRun(Samples(run.begin() + static_cast<std::ptrdiff_t>(at),
                                           run.begin() + static_cast<std::ptrdiff_t>(at + kWindow)));
      if (track != 0 && track != last) order.push_back(track);
      if (track != 0) last = track;
    }
  }
  return order;
}

}  // namespace music_test
