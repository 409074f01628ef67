// The options of a photo show made from a folder: how long each picture stays, its fades, how it sits on
// the screen, the camera, the order and the music. The player's command line and `tessaloom-doc build
// DIR` read them alike, so a folder and the document built from it show the same slides.
//
// Defaults, for photographs of every shape on a wide screen: Fit with a gentle 110 % camera. A 3:4
// portrait on 16:9 is shown whole between black bars and the camera wanders over 91 % of it (Fill would
// show only its middle 42 %, the camera's zoom less still); a 4:1 panorama is a band across the screen
// with 91 % of its width in view (Fill: its middle 44 %).
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class PhotoOrder { Name, Date, Shuffle };

// The picture position values the layer takes (0 Stretch, 1 Fit, 2 Fill).
enum class PhotoPosition { Stretch = 0, Fit = 1, Fill = 2 };

struct PhotoShowOptions {
  unsigned duration = 8;                  // seconds each picture shows between its fades
  unsigned fade = 1;                      // seconds of its fade in, and of its fade out
  PhotoPosition position = PhotoPosition::Fit;
  unsigned zoom = 110;                    // percent the camera shows the picture at while it wanders
  bool motion = true;                     // false: the picture stands still, whole as placed
  PhotoOrder order = PhotoOrder::Name;    // name: by path; date: taken (EXIF), else changed; shuffle
  std::optional<std::string> music;       // a folder of tracks played in a loop
};

inline constexpr unsigned kLongestPhotoDuration = 3600, kLongestPhotoFade = 60;
inline constexpr unsigned kLeastPhotoZoom = 100, kMostPhotoZoom = 400;

// Whether `arg` is one of the options SetPhotoOption takes, spelt "--duration" and so on.
bool IsPhotoOptionName(std::string_view arg);

// Takes the value of option `name` ("duration", "fade", "position", "zoom", "order"); returns an error
// sentence naming the option when the value is not one it takes, and leaves the options as they were.
std::string SetPhotoOption(PhotoShowOptions& options, std::string_view name, std::string_view value);
