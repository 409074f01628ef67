#include "host/music_playlist.h"

#include <span>

#include "platform/audio/audio_player.h"

int StartNextTrack(const std::vector<CountedPtr<DS_AudioFile>>& tracks, MusicCursor& cursor, AudioPlayer& player,
                   int millibels) {
  if (tracks.empty()) return -1;
  player.SetVolume(millibels);
  for (std::size_t tried = 0; tried < tracks.size(); ++tried) {
    const std::size_t index = cursor.next % tracks.size();
    cursor.next = (index + 1) % tracks.size();
    const CountedPtr<DS_AudioFile>& track = tracks[index];
    if (!track) continue;
    const std::span<const std::uint8_t> bytes(track->file.data);
    if (player.Play(bytes, track)) return static_cast<int>(index);
  }
  return -1;
}
