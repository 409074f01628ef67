/*
 * Turns a message number into fixed English text. The numbers and texts form one table built at
 * compile time, and LoadString walks it from the front until a number matches. The views it
 * returns point at string literals, so they stay valid as long as the process runs and the caller
 * frees nothing.
 */
#include "resources/string_table.h"

#include <array>
#include <utility>

namespace {

// The length is part of the type: a 28th entry does not compile until 27 is raised, while a
// removed entry leaves a {0, empty} pair at the end, which a lookup of 0 would match with an empty
// text. Literals split over two lines are joined with nothing between them, so the first half must
// keep its trailing space.
constexpr std::array<std::pair<int, std::string_view>, 27> kStrings = {{
    {1000, "Tessaloom"},
    {2100, "There was an unspecified problem with this screen saver."},
    {2101, "Direct3D 8.0 could not be initialized.  Please install the latest version of DirectX."},
    {2102, "Could not initialize the screen saver."},
    {2103, "Could not create the Direct3D device."},
    {2104, "Could not find any compatible Direct3D devices."},
    {2105, "No hardware-accelerated Direct3D devices were found."},
    {2106, "This screen saver requires functionality that is not available on your Direct3D hardware accelerator."},
    {2107, "This screen saver requires functionality that is not available on your Direct3D hardware accelerator "
           "with the current desktop display settings."},
    {2108, "Could not load required media."},
    {2109, "Could not reset the Direct3D device."},
    {2110, "Not enough memory."},
    {2111, "Not enough video memory."},
    {2112, "No preview available"},
    // The help texts of the display-settings dialog.
    {2200, "This video adapter supports hardware 3D rendering.  This screen saver can be displayed on this monitor."},
    {2201, "This video adapter supports hardware 3D rendering, but it cannot display this screen saver.  The "
           "software renderer will be used instead.  This screen saver can be displayed on this monitor."},
    {2202, "This video adapter supports hardware 3D rendering, but it cannot display this screen saver.  The "
           "software renderer cannot display it either.  This screen saver cannot be displayed on this monitor."},
    {2203, "This video adapter supports hardware 3D rendering, but it cannot display this screen saver.  No "
           "software renderer is available.  This screen saver cannot be displayed on this monitor."},
    {2204, "This video adapter does not support hardware 3D rendering.  The software renderer will be used "
           "instead.  This screen saver can be displayed on this monitor."},
    {2205, "This video adapter does not support hardware 3D rendering.  The software renderer cannot display this "
           "screen saver.  This screen saver cannot be displayed on this monitor."},
    {2206, "This video adapter does not support hardware 3D rendering.  No software renderer is available.  This "
           "screen saver cannot be displayed on this monitor."},
    {2207, "Hardware 3D rendering has been disabled on this monitor.  The software renderer will be used instead.  "
           "This screen saver can be displayed on this monitor."},
    {2208, "Hardware 3D rendering has been disabled on this monitor.  The software renderer cannot display this "
           "screen saver.  This screen saver cannot be displayed on this monitor."},
    {2209, "Hardware 3D rendering has been disabled on this monitor.  No software renderer is available.  This "
           "screen saver cannot be displayed on this monitor."},
    {2210, "The screen saver can use hardware 3D rendering on this monitor."},
    {2211, "The screen saver can use software 3D rendering on this monitor."},
    {2212, "The screen saver cannot be displayed on this monitor."},
}};

}  // namespace

std::string_view LoadString(int id) {
  // Entries need no sorting, since each number is compared in turn; if a number appeared twice,
  // the earlier entry would win. For example, 2110 matches at the twelfth entry and gives "Not
  // enough memory."
  for (const auto& [number, text] : kStrings) {
    if (number == id) return text;
  }
  // This view has a null data pointer as well as zero length, so callers must test it before
  // handing data() to anything that expects a C string.
  return {};
}
