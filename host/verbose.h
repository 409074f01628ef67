// Diagnostics that an ordinary run keeps to itself (no music device, what a library says about its
// environment): shown only when the user asks with --verbose. Errors that end a run are not these;
// they are always printed.
#pragma once

#include <string>

// Set once at start, before the first diagnostic. Off: the libraries the player uses are also asked
// to keep quiet where they allow it.
void SetVerbose(bool on);
bool Verbose();

// "tessaloom: TEXT" on standard error, with --verbose only.
void Diagnostic(const std::string& text);
