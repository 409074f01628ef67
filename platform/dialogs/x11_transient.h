// Marking a dialog window as owned by a window of another program (the X11 window given with /c:N).
#pragma once

#include <cstdint>

struct SDL_Window;

// Sets WM_TRANSIENT_FOR on `window` when it is an X11 window and `parent` is not 0. A parent that does
// not exist (any more) is ignored; false when nothing was set.
bool MarkTransientForX11(SDL_Window* window, std::uint64_t parent);
