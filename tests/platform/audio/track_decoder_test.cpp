// The music decoders on tracks made at test time: sampled formats through ffmpeg's encoders, MIDI
// written here. Each decodes to its sound at the output rate; damaged and hostile tracks are refused
// with a reason or end, without a crash and without reading or allocating what they claim.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "made_tracks.h"
#include "platform/audio/midi_synth.h"
#include "platform/audio/sound_font.h"
#include "platform/audio/track_decoder.h"

namespace {

using made_tracks::FfmpegSine;
using made_tracks::MidiNote;

struct Decoded {
  std::vector<float> left, right;
  bool ended = false;
};

// Reads the whole track, at most `limit` seconds of it.
Decoded DecodeAll(TrackDecoder& decoder, double limit = 60.0) {
  Decoded out;
  std::vector<float> block(2 * 1000);
  while (static_cast<double>(out.left.size()) < limit * kOutputRate) {
    const std::size_t frames = decoder.Read(block);
    for (std::size_t i = 0; i < frames; ++i) {
      out.left.push_back(block[2 * i]);
      out.right.push_back(block[2 * i + 1]);
    }
    if (frames < block.size() / 2) {
      out.ended = true;
      break;
    }
  }
  return out;
}

double Rms(const std::vector<float>& s) {
  double sum = 0;
  for (const float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

double Frequency(const std::vector<float>& s) {
  int changes = 0;
  for (std::size_t i = 1; i < s.size(); ++i) changes += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
  return changes / 2.0 / (static_cast<double>(s.size()) / kOutputRate);
}

struct SampledCase {
  const char* codec;
  const char* extension;
  int rate;
};

// A second of a 1 kHz sine at half scale in each format, at several rates: a second of it comes out at
// 44.1 kHz, the same on both sides, at its pitch and level (the lossy codecs within a few percent).
TEST(TrackDecoder, SampledFormatsDecodeToTheirSound) {
  const SampledCase cases[] = {
      {"wmav2", "wma", 44100},         {"wmav1", "wma", 22050},       {"libmp3lame", "mp3", 44100},
      {"adpcm_ms", "wav", 22050},      {"adpcm_ima_wav", "wav", 11025}, {"pcm_s16le", "wav", 48000},
      {"libvorbis", "ogg", 44100},     {"flac", "flac", 44100},
  };
  for (const SampledCase& c : cases) {
    SCOPED_TRACE(c.codec);
    const std::vector<std::uint8_t> bytes = FfmpegSine(1000.0, c.rate, 1.0, c.codec, c.extension);
    ASSERT_FALSE(bytes.empty()) << "ffmpeg did not write the track";
    std::unique_ptr<MidiSynth> synth;
    std::string why;
    const std::unique_ptr<TrackDecoder> decoder = OpenTrack(bytes, synth, &why);
    ASSERT_TRUE(decoder) << why;
    const Decoded out = DecodeAll(*decoder);
    EXPECT_TRUE(out.ended);
    // ADPCM pads its last block of up to a tenth of a second with silence.
    const double seconds = static_cast<double>(out.left.size()) / kOutputRate;
    EXPECT_GE(seconds, 0.97);
    EXPECT_LE(seconds, 1.15);
    EXPECT_EQ(out.left, out.right);
    // Measured between the edges, where the lossy codecs fade in and out.
    const std::vector<float> middle(out.left.begin() + kOutputRate / 20,
                                    out.left.begin() + std::min<std::ptrdiff_t>(kOutputRate * 19 / 20, std::ssize(out.left)));
    EXPECT_NEAR(Frequency(middle), 1000.0, 10.0);
    EXPECT_NEAR(Rms(middle), 0.5 / std::sqrt(2.0), 0.03);
  }
}

class MidiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FindSoundFont()) GTEST_SKIP() << "no General MIDI sound font installed (timgm6mb-soundfont)";
  }
};

// A note of half a second, bare and inside a RIFF RMID file, on one synth one after the other: it
// sounds, and the track ends once the note has died away.
TEST_F(MidiTest, NoteSoundsAndEnds) {
  const std::vector<std::uint8_t> smf = MidiNote(60, 480);
  std::vector<std::uint8_t> rmid = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a',
                                    static_cast<std::uint8_t>(smf.size()), 0, 0, 0};
  rmid.insert(rmid.end(), smf.begin(), smf.end());
  rmid[4] = static_cast<std::uint8_t>(rmid.size() - 8);
  std::unique_ptr<MidiSynth> synth;
  for (const std::vector<std::uint8_t>& bytes : {smf, rmid}) {
    std::string why;
    std::unique_ptr<TrackDecoder> decoder = OpenTrack(bytes, synth, &why);
    ASSERT_TRUE(decoder) << why;
    const Decoded out = DecodeAll(*decoder);
    EXPECT_TRUE(out.ended);
    const double seconds = static_cast<double>(out.left.size()) / kOutputRate;
    EXPECT_GT(seconds, 0.5);
    EXPECT_LT(seconds, 6.0);
    // The note is in the first half second.
    const std::vector<float> note(out.left.begin(), out.left.begin() + kOutputRate / 2);
    EXPECT_GT(Rms(note), 0.003);
  }
}

TEST_F(MidiTest, MissingSoundFontRefusesMidiOnly) {
  setenv(kSoundFontVariable, "/nonexistent/none.sf2", 1);
  std::unique_ptr<MidiSynth> synth;
  std::string why;
  EXPECT_FALSE(OpenTrack(MidiNote(60, 480), synth, &why));
  EXPECT_NE(why.find("sound font"), std::string::npos) << why;
  EXPECT_TRUE(OpenTrack(FfmpegSine(1000.0, 44100, 0.2, "wmav2", "wma"), synth, &why)) << why;
  unsetenv(kSoundFontVariable);
}

// Bytes that are not a track, or a damaged one: refused with a reason, or (damage past the header)
// played as far as it decodes; always to an end, without reading past the bytes or allocating what a
// length field claims (the sanitizer build reports either).
TEST(TrackDecoder, DamagedTracksAreRefusedOrEnd) {
  const std::vector<std::uint8_t> wma = FfmpegSine(1000.0, 44100, 1.0, "wmav2", "wma");
  const std::vector<std::uint8_t> mp3 = FfmpegSine(1000.0, 44100, 1.0, "libmp3lame", "mp3");
  ASSERT_FALSE(wma.empty() || mp3.empty());
  auto cut = [](std::vector<std::uint8_t> b, std::size_t size) {
    b.resize(size);
    return b;
  };
  auto scrambled = [](std::vector<std::uint8_t> b, std::size_t from) {
    for (std::size_t i = from; i < b.size(); i += 7) b[i] = static_cast<std::uint8_t>(b[i] * 31 + 17);
    return b;
  };
  std::vector<std::uint8_t> hugeSysex = MidiNote(60, 480);
  hugeSysex.insert(hugeSysex.begin() + 22, {0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F});  // 256 MB claimed
  hugeSysex[21] = static_cast<std::uint8_t>(hugeSysex[21] + 6);
  std::vector<std::uint8_t> noTracks = MidiNote(60, 480);
  noTracks[11] = 0;
  std::vector<std::uint8_t> smpte = MidiNote(60, 480);
  smpte[12] = 0xE7;  // −25 frames a second
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool refused;  // false: may play what decodes, and must end
  } cases[] = {
      {"garbage", std::vector<std::uint8_t>(5000, 0x5A), true},
      {"picture", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}, true},
      {"WMA cut inside its header", cut(wma, 200), true},
      {"WMA cut in half", cut(wma, wma.size() / 2), false},
      {"WMA scrambled after its header", scrambled(wma, 6000), false},
      {"MP3 scrambled", scrambled(mp3, 400), false},
      {"MIDI event claiming 256 MB", hugeSysex, true},
      {"MIDI without tracks", noTracks, true},
      {"MIDI in SMPTE time", smpte, true},
      {"MIDI cut inside its track", cut(MidiNote(60, 480), 30), true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<MidiSynth> synth;
    std::string why;
    std::unique_ptr<TrackDecoder> decoder = OpenTrack(c.bytes, synth, &why);
    if (c.refused) {
      EXPECT_FALSE(decoder);
      EXPECT_FALSE(why.empty());
    } else if (decoder) {
      EXPECT_TRUE(DecodeAll(*decoder, 30.0).ended);
    }
  }
}

}  // namespace
