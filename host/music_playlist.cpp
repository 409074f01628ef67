/*
 * Picks the next playable track by walking the list once from the cursor, wrapping at its end.
 */
#include "host/music_playlist.h"

#include <span>
#include <string>

#include "document/ds_string.h"
#include "host/verbose.h"
#include "platform/audio/audio_player.h"

int StartNextTrack(const std::vector<CountedPtr<DS_AudioFile>>& tracks, MusicCursor& cursor, AudioPlayer& player,
                   int millibels) {
  if (tracks.empty()) return -1;
  player.SetVolume(millibels);
  for (std::size_t tried = 0; tried < tracks.size(); ++tried) {
    const std::size_t index = cursor.next % tracks.size();
    // Moved on before the track is tried, so a null or undecodable one is not met first next time.
    // With three tracks, index 2 sets the cursor to 0.
    cursor.next = (index + 1) % tracks.size();
    const CountedPtr<DS_AudioFile>& track = tracks[index];
    if (!track) continue;
    const std::span<const std::uint8_t> bytes(track->file.data);
    std::string why;
    if (player.Play(bytes, track, &why)) return static_cast<int>(index);
    Diagnostic("music: track " + std::to_string(index + 1) + " (" + ToUtf8(track->file.name) + ") skipped: " + why);
  }
  return -1;
}
