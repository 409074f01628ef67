// The order in which a render unit's background-music tracks play: the document's tracks one after
// another, from the first, starting over after the last.
//
// A track that the player cannot decode is skipped at once, with one line under --verbose that says
// why, so one damaged track never stops the music; a start tries every track at most once, so a document whose tracks all fail plays nothing
// and does not spin.
#pragma once

#include <cstddef>
#include <vector>

#include "document/counted_ptr.h"
#include "slideshow/ds_audio_file.h"

class AudioPlayer;

struct MusicCursor {
  std::size_t next = 0;  // index of the track that the next start plays
};

// Starts the track at the cursor at `millibels` (hundredths of a decibel, VolumeToMillibels) and moves
// the cursor past it (back to the first after the last). Tracks that do not play are passed over.
// Returns the index of the track that plays, or -1 when none does (no tracks, or none of them decodes).
int StartNextTrack(const std::vector<CountedPtr<DS_AudioFile>>& tracks, MusicCursor& cursor, AudioPlayer& player,
                   int millibels);
