// Where the controls of each dialog sit, in dialog units as the templates give them, and the fixed scale
// that turns dialog units into pixels.
//
// A dialog unit is a quarter of the dialog font's average character width across and an eighth of its
// height down. The templates were made for an 8-point system font; our DejaVu Sans at 13 px is wider and
// taller, so the scale is fixed to fit its texts rather than measured at run time. Tests use the same
// tables to find the controls on the screen.
#pragma once

#include <cmath>

struct DuRect {
  float x = 0, y = 0;  // top left, dialog units
  float w = 0, h = 0;  // size, dialog units
};

struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;  // client pixels
  float CenterX() const { return x + w / 2; }
  float CenterY() const { return y + h / 2; }
};

inline constexpr float kPixelsPerDuX = 1.75f;
inline constexpr float kPixelsPerDuY = 1.875f;
inline constexpr float kDialogFontPixels = 13.0f;

constexpr PixelRect ToPixels(const DuRect& r) {
  return {r.x * kPixelsPerDuX, r.y * kPixelsPerDuY, r.w * kPixelsPerDuX, r.h * kPixelsPerDuY};
}
inline int DialogWidthPixels(float du) { return static_cast<int>(std::lround(du * kPixelsPerDuX)); }
inline int DialogHeightPixels(float du) { return static_cast<int>(std::lround(du * kPixelsPerDuY)); }

// The configuration dialog (244 × 189). Its picture goes at client pixel (12, 12), not in dialog units.
namespace configuration_layout {
inline constexpr float kWidth = 244, kHeight = 189;
inline constexpr float kPictureX = 12, kPictureY = 12;  // pixels
inline constexpr DuRect kOk{186, 138, 50, 14};
inline constexpr DuRect kCancel{186, 162, 50, 14};
inline constexpr DuRect kImageGroup{6, 73, 168, 36};
inline constexpr DuRect kPictureLabel{31, 87, 60, 12};
inline constexpr DuRect kPictureList{97, 87, 54, 12};
inline constexpr DuRect kDisplayGroup{6, 114, 168, 30};
inline constexpr DuRect kDisplayButton{39, 124, 102, 14};
inline constexpr DuRect kSoundGroup{6, 150, 168, 30};
inline constexpr DuRect kSoundButton{39, 160, 102, 14};
inline constexpr DuRect kMoreButton{90, 42, 146, 17};
// Beside the picture, above the button: what the saver is, so that the top of the dialog is not empty.
inline constexpr DuRect kHeading{76, 7, 160, 10};
inline constexpr DuRect kBlurb{76, 18, 160, 20};
}  // namespace configuration_layout

// The sound dialog (134 × 107).
namespace sound_layout {
inline constexpr float kWidth = 134, kHeight = 107;
inline constexpr DuRect kOk{77, 9, 50, 14};
inline constexpr DuRect kCancel{77, 32, 50, 14};
inline constexpr DuRect kTrackbar{25, 12, 29, 82};
inline constexpr DuRect kVolumeGroup{9, 5, 58, 94};
inline constexpr DuRect kMute{87, 87, 36, 13};
}  // namespace sound_layout

// The display-settings dialog, in its two layouts: one page for a single adapter, and a tab per
// monitor with the usage radios and the dual-monitor option.
struct DisplayLayout {
  float width = 0, height = 0;
  DuRect tabs;  // empty in the single layout
  DuRect adapterGroup, nameCaption, name, renderingCaption, rendering, help, disableHardware;
  DuRect usageGroup, showSaver, showNothing;  // empty in the single layout
  DuRect modeGroup, modeLabel, modeList, modeNote;
  DuRect dualGroup, reverseOrder;  // empty in the single layout
  DuRect ok, cancel;
};

inline constexpr DisplayLayout kSingleDisplayLayout{
    .width = 290, .height = 174,
    .tabs = {},
    .adapterGroup = {7, 7, 276, 70}, .nameCaption = {14, 19, 42, 8}, .name = {59, 19, 160, 8},
    .renderingCaption = {14, 33, 42, 8}, .rendering = {59, 33, 218, 16}, .help = {226, 17, 50, 14},
    .disableHardware = {14, 57, 240, 12},
    .usageGroup = {}, .showSaver = {}, .showNothing = {},
    .modeGroup = {7, 82, 276, 66}, .modeLabel = {14, 94, 250, 8}, .modeList = {14, 105, 150, 12},
    .modeNote = {14, 122, 262, 24},
    .dualGroup = {}, .reverseOrder = {},
    .ok = {177, 153, 50, 14}, .cancel = {233, 153, 50, 14},
};

inline constexpr DisplayLayout kTabbedDisplayLayout{
    .width = 290, .height = 274,
    .tabs = {7, 7, 276, 208},
    .adapterGroup = {14, 26, 262, 70}, .nameCaption = {21, 38, 42, 8}, .name = {66, 38, 150, 8},
    .renderingCaption = {21, 52, 42, 8}, .rendering = {66, 52, 204, 16}, .help = {220, 36, 50, 14},
    .disableHardware = {21, 76, 240, 12},
    .usageGroup = {14, 100, 262, 40}, .showSaver = {21, 112, 240, 11}, .showNothing = {21, 125, 240, 11},
    .modeGroup = {14, 144, 262, 66}, .modeLabel = {21, 156, 240, 8}, .modeList = {21, 167, 150, 12},
    .modeNote = {21, 184, 248, 24},
    .dualGroup = {7, 219, 276, 28}, .reverseOrder = {14, 231, 240, 11},
    .ok = {177, 253, 50, 14}, .cancel = {233, 253, 50, 14},
};
