// A look at a MIDI track before the synthesiser reads it: a standard MIDI file ("MThd", then "MTrk"
// chunks), bare or inside a RIFF "RMID" file as Windows kept them.
//
// FluidSynth's reader allocates what an event's length field claims before it finds that the file
// holds less, up to 256 MB for one event, and takes at most 128 tracks. So every chunk and event is
// walked here first, each length checked against the bytes that are there, and a file that would fail
// or ask for more than it holds is refused with the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Larger MIDI files are refused: the synthesiser keeps every event as a record many times its size,
// and no real song comes near this.
inline constexpr std::size_t kMaxMidiFileSize = std::size_t{2} << 20;

// Whether the bytes say they are MIDI (begin as a standard MIDI file or a RIFF RMID file).
bool LooksLikeMidi(std::span<const std::uint8_t> bytes);

// For bytes that look like MIDI: empty and the standard MIDI file in `smf` when the synthesiser can
// read it whole; otherwise why not.
std::string CheckMidiFile(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t>* smf);
