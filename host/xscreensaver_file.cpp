/*
 * Adds a command to the program list of an xscreensaver settings file. AddToXscreensaverFile reads
 * the whole file, passes its text to AddToProgramList, which works purely in memory, and stops
 * there when no change is reported. Otherwise it copies the old file aside, writes the new text to
 * a temporary file and renames that over the settings, so a failed write leaves them as they were.
 * CommandForHackLine separately works out from PATH how the command should be spelled.
 */
#include "host/xscreensaver_file.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// getline drops the newlines, and a final newline adds no empty line, so "a\nb" and "a\nb\n" split
// alike. AddToProgramList looks at the original text again to tell them apart.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Only a backslash as the very last character joins the next line. A line ending in the two
// characters \n ends in "n", so it closes the list.
bool Continues(const std::string& line) { return !line.empty() && line.back() == '\\'; }

// Whether a line of the list runs `name`: a word of it whose file name is `name`, the way the list
// names a hack ("GL:", "-" and a quoted title may stand before the command).
bool RunsProgram(const std::string& line, const std::string& name) {
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    // Comparing file names lets "/usr/bin/foo" in the list match "foo".
    if (word == name || fs::path(word).filename() == name) return true;
  }
  return false;
}

}  // namespace

XscreensaverEdit AddToProgramList(const std::string& fileText, const std::string& command) {
  std::vector<std::string> lines = SplitLines(fileText);
  const std::string name = fs::path(command).filename().string();
  std::size_t header = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // rfind with position 0 tests the start of the line only, so an indented or commented
    // "programs:" is not taken for the header.
    if (lines[i].rfind("programs:", 0) == 0) {
      header = i;
      break;
    }
  }
  XscreensaverEdit edit;
  // Ends in a literal backslash and "n", the list's own separator, not a line break. The joining
  // backslash is added further down, only when more lines follow.
  const std::string entry = "\t\t\t\tGL:\t" + command + " --root\t\t\t\t    \\n";
  if (header == lines.size()) {
    // No list yet: one of its own at the end.
    edit.text = fileText;
    if (!edit.text.empty() && edit.text.back() != '\n') edit.text += '\n';
    edit.text += "programs:\t\t\t\t\t\t\t\t      \\\n" + entry + "\n";
    edit.changed = true;
    return edit;
  }
  // The list's lines: the header and every line joined to it.
  std::size_t last = header;
  while (last + 1 < lines.size() && Continues(lines[last])) ++last;
  for (std::size_t i = header; i <= last; ++i) {
    // "programs:" is 9 characters long; cutting it off leaves a hack that stands on the header
    // line itself.
    const std::string line = i == header ? lines[i].substr(9) : lines[i];
    if (RunsProgram(line, name)) {
      edit.text = fileText;
      return edit;
    }
  }
  // The header's own value (after "programs:"), if any, moves to a line of its own after the entry.
  const std::string rest = Trim(lines[header].substr(9));
  std::vector<std::string> replacement = {"programs:\t\t\t\t\t\t\t\t      \\"};
  // An empty rest means the list had no entries, so the new one must not join whatever resource
  // comes next. A rest of "\" means the entries start on the next line: the new entry joins them,
  // and no line is made for the backslash alone.
  replacement.push_back(entry + (rest.empty() ? "" : "\\"));
  if (!rest.empty() && rest != "\\") replacement.push_back("\t\t\t\t\t" + rest);
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header));
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(header), replacement.begin(), replacement.end());
  for (const std::string& line : lines) edit.text += line + "\n";
  // The loop ended every line with a newline; the last one goes again if the file had none.
  if (!fileText.empty() && fileText.back() != '\n') edit.text.pop_back();
  edit.changed = true;
  return edit;
}

std::string AddToXscreensaverFile(const fs::path& given, const std::string& command, bool* ok) {
  *ok = false;
  std::error_code ec;
  // A link (a dotfile kept elsewhere) is followed, so that the file it names is what changes.
  const fs::path file = fs::is_symlink(given, ec) ? fs::canonical(given, ec) : given;
  // A link whose target is missing also ends here: canonical fails and gives an empty path, which
  // is no regular file.
  if (!fs::is_regular_file(file, ec)) {
    return given.string() + " does not exist yet: open xscreensaver's settings (xscreensaver-settings) once so "
           "that it writes one, then run this again";
  }
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return "cannot read " + file.string();
  const XscreensaverEdit edit = AddToProgramList(text, command);
  if (!edit.changed) {
    *ok = true;
    return command + " is in the programs of " + given.string() + " already; nothing changed";
  }
  fs::path backup = file.string() + ".bak";
  // Tries .bak, .bak.1 and so on up to .bak.999. copy_file without options refuses an existing
  // target, so an earlier backup is not overwritten even when all those names are taken.
  for (int n = 1; fs::exists(backup, ec) && n < 1000; ++n) backup = file.string() + ".bak." + std::to_string(n);
  if (!fs::copy_file(file, backup, ec)) return "cannot write the backup " + backup.string() + ": " + ec.message();
  // Lies in the same folder as the target, because a rename cannot cross file systems.
  const fs::path temporary = file.string() + ".tessaloom-new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << edit.text;
    // Flushing here brings out a write error, such as a full disk, before the rename. The
    // enclosing block then closes the stream before the file is moved.
    if (!out.flush()) {
      fs::remove(temporary, ec);
      return "cannot write " + temporary.string();
    }
  }
  // The temporary was created with default permissions; without this step the rename would change
  // who can read the settings.
  fs::permissions(temporary, fs::status(file, ec).permissions(), ec);
  fs::rename(temporary, file, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return "cannot replace " + file.string();
  }
  *ok = true;
  return "added \"" + command + " --root\" to the programs of " + given.string() + " (the old file is " +
         backup.string() + ")";
}

std::string CommandForHackLine(const fs::path& executable) {
  const std::string name = executable.filename().string();
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  std::string folder;
  std::error_code ec;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / name;
    // The first PATH folder holding the name decides, as it does when the command is run. If that
    // is a different file, the bare name would start the wrong program, so the full path is used.
    if (fs::exists(candidate, ec)) return fs::equivalent(candidate, executable, ec) ? name : executable.string();
  }
  return executable.string();
}
