/*
 * Turns option texts into fields of PhotoShowOptions, with an empty string for success and a
 * sentence for the user otherwise. Numbers pass through WholeNumber, and Range words the refusal
 * from the same limits; the word options are compared literally, in lower case.
 */
#include "tools/photo_show_options.h"

#include <charconv>

namespace {

// Writes `out` only on success, which keeps the old option after a refusal. The whole text must be
// digits: "8s" stops at the s, "-1" and an empty text do not parse, and a number too big for
// unsigned is an error too.
bool WholeNumber(std::string_view text, unsigned low, unsigned high, unsigned& out) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

std::string Range(std::string_view name, unsigned low, unsigned high, std::string_view unit) {
  return "--" + std::string(name) + " takes a whole number of " + std::string(unit) + " from " + std::to_string(low) +
         " to " + std::to_string(high);
}

}  // namespace

bool IsPhotoOptionName(std::string_view arg) {
  // These names, less their dashes, must match the branches of SetPhotoOption, or an accepted
  // argument would end in its last line.
  return arg == "--duration" || arg == "--fade" || arg == "--position" || arg == "--zoom" || arg == "--order";
}

std::string SetPhotoOption(PhotoShowOptions& options, std::string_view name, std::string_view value) {
  if (name == "duration") {
    return WholeNumber(value, 1, kLongestPhotoDuration, options.duration) ? "" : Range(name, 1, kLongestPhotoDuration, "seconds");
  }
  if (name == "fade") {
    return WholeNumber(value, 0, kLongestPhotoFade, options.fade) ? "" : Range(name, 0, kLongestPhotoFade, "seconds");
  }
  if (name == "zoom") {
    return WholeNumber(value, kLeastPhotoZoom, kMostPhotoZoom, options.zoom) ? ""
                                                                            : Range(name, kLeastPhotoZoom, kMostPhotoZoom, "percent");
  }
  if (name == "position") {
    if (value == "fill") options.position = PhotoPosition::Fill;
    else if (value == "fit") options.position = PhotoPosition::Fit;
    else if (value == "stretch") options.position = PhotoPosition::Stretch;
    else return "--position takes fill, fit or stretch";
    return "";
  }
  if (name == "order") {
    if (value == "name") options.order = PhotoOrder::Name;
    else if (value == "date") options.order = PhotoOrder::Date;
    else if (value == "shuffle") options.order = PhotoOrder::Shuffle;
    else return "--order takes name, date or shuffle";
    return "";
  }
  return "--" + std::string(name) + " is no photo show option";
}
