// Opening the maker's page in the user's browser.
#pragma once

#include <string>
#include <string_view>

// Where "Get More Screensavers" leads.
inline constexpr std::string_view kMakerPageAddress = "https://tessaloom.example/savers";

// Starts `xdg-open address` (found on PATH) as its own process and returns without waiting for it.
// The address is one argument of the new process, never part of a command line that a shell reads,
// so nothing in it is interpreted. False when the program could not be started.
bool OpenWebPage(const std::string& address);
