// Writes the document the player carries when no other is given: two slides over pictures of ours, each
// slowly panned by its camera and faded through black into the next, and a short chime that loops.
//
//   make_builtin_document OUTPUT DUSK.jpg WATER.jpg
//
// The build runs it and links OUTPUT into the player as resource "DDS" 107.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "tools/document_builder.h"

namespace {

std::vector<std::uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A quiet pentatonic chime, eight bell-like notes of 1.2 s, 16-bit mono WAV. Each note has died away
// before the next, so the track loops without a click.
std::vector<std::uint8_t> Chime() {
  constexpr std::uint32_t kRate = 16000;
  constexpr double kNote = 1.2;  // seconds
  const double notes[] = {523.25, 659.25, 783.99, 587.33, 880.00, 783.99, 659.25, 587.33};
  const auto perNote = static_cast<std::uint32_t>(kNote * kRate);
  const std::uint32_t frames = perNote * static_cast<std::uint32_t>(std::size(notes));
  std::vector<std::uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put(out, 36 + frames * 2, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put(out, 16, 4);
  Put(out, 1, 2);  // PCM
  Put(out, 1, 2);  // mono
  Put(out, kRate, 4);
  Put(out, kRate * 2, 4);
  Put(out, 2, 2);
  Put(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put(out, frames * 2, 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const double hz = notes[i / perNote];
    const double t = static_cast<double>(i % perNote) / kRate;
    const double attack = std::min(1.0, t / 0.01);
    const double envelope = attack * std::exp(-t * 4.0);
    const double tone = std::sin(2 * std::numbers::pi * hz * t) + 0.3 * std::sin(4 * std::numbers::pi * hz * t);
    const auto sample = static_cast<std::int16_t>(std::lround(0.22 * 32767.0 / 1.3 * envelope * tone));
    Put(out, static_cast<std::uint16_t>(sample), 2);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_builtin_document OUTPUT DUSK.jpg WATER.jpg\n");
    return 2;
  }
  DocumentDescription d;
  d.pictures = {{u"dusk.jpg", 1, ReadFile(argv[2])}, {u"water.jpg", 1, ReadFile(argv[3])}};
  for (const PictureEntry& p : d.pictures) {
    if (p.bytes.empty()) {
      std::fprintf(stderr, "make_builtin_document: cannot read the pictures\n");
      return 1;
    }
  }
  d.slides = {{.fadeIn = 2, .fadeOut = 2, .display = 20, .name = u"Dusk", .picturePath = u"dusk.jpg",
               .pictureNumber = 1, .motion = 1, .zoom = 115, .speed = 50},
              {.fadeIn = 2, .fadeOut = 2, .display = 20, .name = u"Water", .picturePath = u"water.jpg",
               .pictureNumber = 1, .motion = 1, .zoom = 110, .speed = 40}};
  d.tracks = {{u"Chime", u"chime.wav", Chime()}};
  const std::vector<std::uint8_t> bytes = BuildDocument(d);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "make_builtin_document: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
