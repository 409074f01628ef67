// Document bytes played the way a render unit plays them at the start, for the fuzz target and for the
// tests that keep what it found: load, build every slide, the picture position and the first track of
// the music, then a first frame, a device loss and reset, the next track (as when the first one ends)
// and a few frames through the first slide and past the change to the next, while the next slide's
// picture is decoded and goes up in bands. The music is stopped at the end.
//
// Without a device (null) the show is loaded, built and advanced but nothing is drawn, as for tools;
// without a player (null) no music plays. The device, when there is one, must be the current device
// (SetCurrentDevice) and its context current.
//
// Throws MediaLoadError for a document that does not load, as the loader does; nothing else is expected
// to come out of it. Nothing of the document stays current afterwards.
#pragma once

#include <cstdint>
#include <span>

class AudioPlayer;
class Device;

void PlayDocumentStart(std::span<const std::uint8_t> bytes, Device* device, AudioPlayer* player);
