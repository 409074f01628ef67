// Opening a page or a file in the user's browser or viewer, and the guide "Get More Screensavers" opens.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The guide to making a saver of one's own, for the program `executable`: share/doc/tessaloom/
// making-a-saver.md beside its bin folder, where cmake --install puts it (the build folder has a copy in
// the same place). Nothing when it is not there.
std::optional<std::filesystem::path> SaverGuideBeside(const std::filesystem::path& executable);

// Starts `xdg-open address` (found on PATH) as its own process. The address is one argument of the new
// process, never part of a command line that a shell reads, so nothing in it is interpreted. Waits a
// moment for xdg-open to report: false when it could not be started or said that nothing can open
// the address; true once it has handed the address on, or is still busy doing so.
bool OpenWebPage(const std::string& address);
