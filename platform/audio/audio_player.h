// The background-music player: one per process, decoding tracks (track_decoder.h) into an SDL audio
// output of 44.1 kHz 16-bit stereo.
//
// A track is played from the bytes the document carries (WMA, MP3, WAV, MIDI, Ogg, FLAC …), straight
// from memory: no file is written and no name from a document becomes a path. It is decoded on the
// audio thread as it plays. When a track ends by itself, the audio thread posts a User event with code
// kPlaybackComplete through PostUserEvent; the main loop hands it to the application, which starts the
// next track. A track that is replaced or stopped posts nothing.
//
// Call order: Start → (SetVolume, Play)… → Stop → destroy. Everything is called from the host's thread.
//
// Does not: keep a playlist (the application does), apply a balance, write temporary files, survive a
// second player in the same process (Start refuses while one exists).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class MidiSynth;

// The User event code of a track that played to its end.
inline constexpr int kPlaybackComplete = 1;

// The level of the sound settings in hundredths of a decibel: 0 at volume 100, 40 dB lower at volume 0
// (0.4 dB per step), -10000 when muted. Volumes above 100 count as 100.
int VolumeToMillibels(std::uint32_t volume, bool muted);

// The music volume (0 … 128, linear in amplitude: 128 is the decoded level) for a level in hundredths
// of a decibel.
int MixerMusicVolume(int millibels);

class AudioPlayer {
 public:
  // Opens the audio output. Null when there is no audio device (or a player already exists), with the
  // reason in `error`; the saver then runs silently.
  static std::unique_ptr<AudioPlayer> Start(std::string* error);
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // Plays `bytes` once from the start, in place of whatever plays now. `owner` keeps the bytes alive
  // for as long as they play (they are decoded while playing). False, with why in `why` (a few words),
  // when no decoder takes them (a damaged track, an unknown format, MIDI without a sound font); then
  // nothing plays and no completion is posted.
  bool Play(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner, std::string* why = nullptr);

  // The level for this and later tracks, in hundredths of a decibel (-10000 … 0).
  void SetVolume(int millibels);

  bool Playing() const;

  // Stops the track and frees it. Posts nothing. The player can play again afterwards.
  void Stop();

 private:
  struct Output;
  explicit AudioPlayer(std::unique_ptr<Output> output);

  std::unique_ptr<MidiSynth> synth_;  // made on the first MIDI track, kept for the next ones
  std::unique_ptr<Output> output_;    // the audio device and what its thread reads
};
