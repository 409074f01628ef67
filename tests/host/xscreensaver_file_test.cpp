// --add-to-xscreensaver: the program goes into the "programs:" list of ~/.xscreensaver once, every other
// line stays, and the old file is kept beside it.
#include "host/xscreensaver_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// The list as xscreensaver writes it, with other resources around it.
const char* kWritten =
    "# XScreenSaver Preferences File\n"
    "timeout:\t\t0:10:00\n"
    "programs:\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\t  maze -root\t\t\t\t    \\n\\\n"
    "  GL:\t\t\t\t  gears -root\t\t\t\t    \\n\\\n"
    "-\t\t\t\t  xanalogtv -root\t\t\t    \\n\n"
    "\n"
    "pointerPollTime:\t0:00:05\n";

// The list's lines joined as xscreensaver joins them, split into its entries ("\n" between them).
std::vector<std::string> Entries(const std::string& text) {
  const std::size_t at = text.find("programs:");
  std::string value;
  std::size_t i = at + 9;
  while (i < text.size()) {
    const std::size_t end = text.find('\n', i);
    std::string line = text.substr(i, end - i);
    const bool continues = !line.empty() && line.back() == '\\';
    if (continues) line.pop_back();
    value += line;
    i = end + 1;
    if (!continues || end == std::string::npos) break;
  }
  std::vector<std::string> entries;
  std::size_t from = 0;
  while (true) {
    const std::size_t sep = value.find("\\n", from);
    std::string entry = value.substr(from, sep == std::string::npos ? std::string::npos : sep - from);
    const auto first = entry.find_first_not_of(" \t");
    if (first != std::string::npos) entries.push_back(entry.substr(first, entry.find_last_not_of(" \t") - first + 1));
    if (sep == std::string::npos) break;
    from = sep + 2;
  }
  return entries;
}

TEST(XscreensaverFile, AddsOneEntryFirstAndKeepsTheRest) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> entries;  // after the edit
  };
  const Case cases[] = {
      {"as written", kWritten,
       {"GL:\ttessaloom --root", "maze -root", "GL:\t\t\t\t  gears -root", "-\t\t\t\t  xanalogtv -root"}},
      {"value on the header line", "programs: qix -root \\n\\\n  maze -root\n",
       {"GL:\ttessaloom --root", "qix -root", "maze -root"}},
      {"one hack, one line", "programs: qix -root\n", {"GL:\ttessaloom --root", "qix -root"}},
      {"empty list", "programs:\n", {"GL:\ttessaloom --root"}},
      {"no list", "timeout: 0:10:00\n", {"GL:\ttessaloom --root"}},
  };
  for (const Case& c : cases) {
    const XscreensaverEdit edit = AddToProgramList(c.text, "tessaloom");
    ASSERT_TRUE(edit.changed) << c.name;
    EXPECT_EQ(Entries(edit.text), c.entries) << c.name << ":\n" << edit.text;
    // Every line of the old file is still there.
    std::size_t from = 0;
    for (std::size_t end; (end = c.text.find('\n', from)) != std::string::npos; from = end + 1) {
      const std::string line = c.text.substr(from, end - from);
      if (line.rfind("programs:", 0) == 0) continue;  // the header's value moves to a line of its own
      EXPECT_NE(edit.text.find(line), std::string::npos) << c.name << ": lost " << line;
    }
  }
}

TEST(XscreensaverFile, AnEntryOfTheProgramAlreadyThereChangesNothing) {
  for (const char* listed : {"tessaloom -root", "/usr/local/bin/tessaloom --root", "- GL: tessaloom -root -fps"}) {
    const std::string text = std::string("programs:\t\\\n  maze -root \\n\\\n  ") + listed + " \\n\n";
    const XscreensaverEdit edit = AddToProgramList(text, "tessaloom");
    EXPECT_FALSE(edit.changed) << listed;
    EXPECT_EQ(edit.text, text);
  }
  // Another program of a longer name is no match, nor is a word after the list.
  EXPECT_TRUE(AddToProgramList("programs: tessaloom-old -root\n\ntessaloom: x\n", "tessaloom").changed);
}

TEST(XscreensaverFile, TheFileIsEditedOnceWithABackupBesideIt) {
  const fs::path folder = fs::temp_directory_path() / "tessaloom-xscreensaver-file";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / ".xscreensaver";
  bool ok = false;
  EXPECT_NE(AddToXscreensaverFile(file, "tessaloom", &ok).find("does not exist yet"), std::string::npos);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(fs::exists(file));

  std::ofstream(file) << kWritten;
  AddToXscreensaverFile(file, "tessaloom", &ok);
  EXPECT_TRUE(ok);
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(read(folder / ".xscreensaver.bak"), kWritten);
  const std::string edited = read(file);
  EXPECT_EQ(Entries(edited).front(), "GL:\ttessaloom --root");

  // The second time finds it there: no change, no second backup.
  const std::string said = AddToXscreensaverFile(file, "tessaloom", &ok);
  EXPECT_TRUE(ok);
  EXPECT_NE(said.find("already"), std::string::npos);
  EXPECT_EQ(read(file), edited);
  EXPECT_FALSE(fs::exists(folder / ".xscreensaver.bak.1"));
  fs::remove_all(folder);
}

}  // namespace
