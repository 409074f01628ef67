// Adding this program to the "programs:" list of ~/.xscreensaver, the file in which xscreensaver keeps
// its settings. The list is one resource value spread over lines joined by a trailing backslash, one
// hack per line, each ending in a literal "\n" (shown here with a '|' for the end of each line):
//
//   programs:                                   \|
//            GL:  gears -root                   \n\|
//                 qix -root                     \n|
//
// The entry goes first in the list; every other line of the file stays as it was. Nothing is written
// when the program is in the list already.
#pragma once

#include <filesystem>
#include <string>

struct XscreensaverEdit {
  std::string text;      // the file's new text
  bool changed = false;  // false: the program was listed already
};

// `command` is the program as the list should name it (a bare name when it is on PATH, else its path).
XscreensaverEdit AddToProgramList(const std::string& fileText, const std::string& command);

// Edits the file: a copy of the old one beside it first (FILE.bak, or FILE.bak.N when that exists),
// then the new text through a temporary file renamed over it. Returns one line for the user: what was
// done, or why nothing was (the file does not exist yet, cannot be read or written).
// `ok` tells which.
std::string AddToXscreensaverFile(const std::filesystem::path& file, const std::string& command, bool* ok);

// The program as a hack line should name it: its file name when PATH finds this very file, else its
// full path.
std::string CommandForHackLine(const std::filesystem::path& executable);
