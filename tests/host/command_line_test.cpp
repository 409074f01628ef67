#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/command_line.h"

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

TEST(CommandLine, ScreenSaverSwitches) {
  struct Case {
    const char* line;
    SaverMode mode;
    std::uint64_t parent;
  };
  const Case cases[] = {
      {"", SaverMode::Config, 0},
      {"/c:4711", SaverMode::Config, 4711},
      {"/C 4711", SaverMode::Config, 4711},
      {"/c4711", SaverMode::Config, 4711},
      {"/c", SaverMode::Config, 0},
      {"/p 4711", SaverMode::Preview, 4711},
      {"-P 12", SaverMode::Preview, 12},
      {"/a 4711", SaverMode::PasswordChange, 4711},
      {"/s", SaverMode::Full, 0},
      {"/S", SaverMode::Full, 0},
      {"-s", SaverMode::Full, 0},
      {"/x", SaverMode::Full, 0},
      {"/", SaverMode::Full, 0},
      {"/t", SaverMode::Test, 0},
      {"-T", SaverMode::Test, 0},
      {"/r", SaverMode::Inert, 0},
      {"word /t", SaverMode::Test, 0},         // the first switch character anywhere
      {"/t /s", SaverMode::Test, 0},           // only the first switch counts
      {"/p", SaverMode::Preview, 0},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(Words(c.line), nullptr);
    EXPECT_TRUE(parsed.error.empty()) << c.line << ": " << parsed.error;
    EXPECT_EQ(parsed.line.mode, c.mode) << c.line;
    EXPECT_EQ(parsed.line.parentWindow, c.parent) << c.line;
  }
}

TEST(CommandLine, OwnOptionsComeOutBeforeTheSwitch) {
  ParsedCommandLine p = ParseCommandLine({"--document", "my-slides.tsl", "/t"}, nullptr);
  ASSERT_TRUE(p.error.empty());
  EXPECT_EQ(p.line.mode, SaverMode::Test);  // the '-' inside the file name is no switch
  EXPECT_EQ(p.line.document, "my-slides.tsl");

  p = ParseCommandLine({"--render", "/tmp/out", "--frames", "10", "--fps", "25", "--size", "640x360"}, nullptr);
  ASSERT_TRUE(p.error.empty());
  ASSERT_TRUE(p.line.render);
  EXPECT_EQ(p.line.render->folder, "/tmp/out");
  EXPECT_EQ(p.line.render->frames, 10);
  EXPECT_EQ(p.line.render->fps, 25.0);
  EXPECT_EQ(p.line.render->width, 640);
  EXPECT_EQ(p.line.render->height, 360);
  EXPECT_EQ(p.line.mode, SaverMode::Config);  // the folder's '/' is no switch either

  // A daemon's window makes a full-screen run inside it, from the option or from the environment.
  p = ParseCommandLine({"--window-id", "0x2a00007"}, nullptr);
  EXPECT_EQ(p.line.hostWindow, 0x2a00007u);
  EXPECT_EQ(p.line.mode, SaverMode::Full);
  p = ParseCommandLine({"-root"}, "1234");
  EXPECT_EQ(p.line.hostWindow, 1234u);
  EXPECT_EQ(p.line.mode, SaverMode::Full);
  p = ParseCommandLine({"--window-id", "99"}, "1234");
  EXPECT_EQ(p.line.hostWindow, 99u);
}

// XSCREENSAVER_WINDOW left in the environment by a daemon gives way to a mode chosen on the line;
// xscreensaver's own -root (--root as xscreensaver 6 writes it) and a bare line still take it.
TEST(CommandLine, ExplicitSwitchWinsOverTheDaemonWindow) {
  struct Case {
    std::vector<std::string> args;
    SaverMode mode;
    std::uint64_t host;  // 0: none
  };
  const Case cases[] = {
      {{"/t"}, SaverMode::Test, 0},          {{"--window"}, SaverMode::Test, 0},
      {{"-window"}, SaverMode::Test, 0},     {{"/s"}, SaverMode::Full, 0},
      {{"/c"}, SaverMode::Config, 0},        {{"--preview", "77"}, SaverMode::Preview, 0},
      {{"-root"}, SaverMode::Full, 1234},    {{"--root"}, SaverMode::Full, 1234},
      {{"-root", "-fps"}, SaverMode::Full, 1234}, {{}, SaverMode::Full, 1234},
      {{"/t", "--window-id", "55"}, SaverMode::Full, 55},
  };
  for (const Case& c : cases) {
    const std::string name = c.args.empty() ? "(none)" : c.args[0];
    const ParsedCommandLine p = ParseCommandLine(c.args, "1234");
    ASSERT_TRUE(p.error.empty()) << name << ": " << p.error;
    EXPECT_EQ(p.line.mode, c.mode) << name;
    EXPECT_EQ(p.line.hostWindow.value_or(0), c.host) << name;
  }
  // A damaged leftover does not stand in the way of an explicit mode either.
  EXPECT_TRUE(ParseCommandLine({"/t"}, "garbage").error.empty());
  EXPECT_TRUE(ParseCommandLine({"-root", "--show-fps"}, nullptr).line.showFps);
  EXPECT_FALSE(ParseCommandLine({"--add-to-xscreensaver", "/s"}, nullptr).error.empty());
}

// The parent id of /p (and /c, /a) may be hex as --window-id's is; the text as given is kept for
// messages.
TEST(CommandLine, SwitchWindowIdsInHexKeepTheirText) {
  struct Case {
    std::vector<std::string> args;
    SaverMode mode;
    std::uint64_t parent;
    const char* text;
  };
  const Case cases[] = {
      {{"/p", "0x2a"}, SaverMode::Preview, 42, "0x2a"},
      {{"/c:0X1F"}, SaverMode::Config, 31, "0X1F"},
      {{"/p", "999999"}, SaverMode::Preview, 999999, "999999"},
      {{"--preview", "0x10"}, SaverMode::Preview, 16, "0x10"},
      {{"/p"}, SaverMode::Preview, 0, ""},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine p = ParseCommandLine(c.args, nullptr);
    ASSERT_TRUE(p.error.empty()) << c.args[0] << ": " << p.error;
    EXPECT_EQ(p.line.mode, c.mode) << c.args[0];
    EXPECT_EQ(p.line.parentWindow, c.parent) << c.args[0];
    EXPECT_EQ(p.line.windowText, c.text) << c.args[0];
  }
  const ParsedCommandLine daemon = ParseCommandLine({"-root"}, "0x999999");
  EXPECT_EQ(daemon.line.windowText, "0x999999");
}

// Help and version answer whatever the environment holds, in their short forms too.
TEST(CommandLine, HelpAndVersionIgnoreTheEnvironment) {
  for (const char* arg : {"--help", "-h"}) {
    const ParsedCommandLine p = ParseCommandLine({arg}, "not-a-window");
    EXPECT_TRUE(p.error.empty()) << arg;
    EXPECT_TRUE(p.line.help) << arg;
  }
  for (const char* arg : {"--version", "-v"}) {
    const ParsedCommandLine p = ParseCommandLine({"/s", arg}, "not-a-window");
    EXPECT_TRUE(p.error.empty()) << arg;
    EXPECT_TRUE(p.line.version) << arg;
  }
}

// Long names of the switches, xscreensaver's names, a document given as a plain file, and a folder of
// pictures.
TEST(CommandLine, LongNamesFilesAndFolders) {
  const std::string file = ::testing::TempDir() + "command-line-test.dds";
  { std::ofstream(file) << "x"; }
  struct Case {
    std::vector<std::string> args;
    SaverMode mode;
    const char* document;  // "" for none
  };
  const Case cases[] = {
      {{"--fullscreen"}, SaverMode::Full, ""},
      {{"--window"}, SaverMode::Test, ""},
      {{"-window"}, SaverMode::Test, ""},
      {{"--config"}, SaverMode::Config, ""},
      {{"-root"}, SaverMode::Full, ""},
      {{file}, SaverMode::Test, file.c_str()},           // a path beginning with '/' is no switch
      {{file, "/s"}, SaverMode::Full, file.c_str()},
      {{"/s", file}, SaverMode::Full, file.c_str()},
      {{"--document", file}, SaverMode::Config, file.c_str()},  // as before: the switch decides
      {{"--pictures", "/tmp"}, SaverMode::Test, ""},
      {{"--pictures", "/tmp", "--shuffle", "/s"}, SaverMode::Full, ""},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine p = ParseCommandLine(c.args, nullptr);
    ASSERT_TRUE(p.error.empty()) << c.args[0] << ": " << p.error;
    EXPECT_EQ(p.line.mode, c.mode) << c.args[0];
    EXPECT_EQ(p.line.document.value_or(""), c.document) << c.args[0];
  }
  ParsedCommandLine p = ParseCommandLine({"-window-id", "0x2a"}, nullptr);
  EXPECT_EQ(p.line.hostWindow, 42u);
  EXPECT_EQ(p.line.mode, SaverMode::Full);
  p = ParseCommandLine({"--pictures", "/tmp", "--shuffle"}, nullptr);
  EXPECT_EQ(p.line.pictures, "/tmp");
  EXPECT_EQ(p.line.photo.order, PhotoOrder::Shuffle);
  EXPECT_TRUE(ParseCommandLine({"--verbose", "/t"}, nullptr).line.verbose);
  std::remove(file.c_str());

  // A window id stays an id even where a file of that name is in the current folder.
  { std::ofstream("4711") << "x"; }
  p = ParseCommandLine({"/p", "4711"}, nullptr);
  std::remove("4711");
  EXPECT_EQ(p.line.mode, SaverMode::Preview);
  EXPECT_EQ(p.line.parentWindow, 4711u);
  EXPECT_FALSE(p.line.document);
}

// The photo show options of --pictures: each value taken, a value out of range refused with a sentence
// naming the option, and the options without a folder refused, except in a daemon's window, whose
// settings dialog passes them whatever is played.
TEST(CommandLine, PhotoOptionsGoWithAFolder) {
  ParsedCommandLine p = ParseCommandLine({"--pictures", "/tmp", "--duration", "12", "--fade", "0", "--position", "fill",
                                          "--zoom", "150", "--no-motion", "--order", "date", "--music", "/tmp"},
                                         nullptr);
  ASSERT_TRUE(p.error.empty()) << p.error;
  EXPECT_EQ(p.line.photo.duration, 12u);
  EXPECT_EQ(p.line.photo.fade, 0u);
  EXPECT_EQ(p.line.photo.position, PhotoPosition::Fill);
  EXPECT_EQ(p.line.photo.zoom, 150u);
  EXPECT_FALSE(p.line.photo.motion);
  EXPECT_EQ(p.line.photo.order, PhotoOrder::Date);
  EXPECT_EQ(p.line.photo.music, "/tmp");
  const PhotoShowOptions defaults = ParseCommandLine({"--pictures", "/tmp"}, nullptr).line.photo;
  EXPECT_EQ(defaults.position, PhotoPosition::Fit);
  EXPECT_EQ(defaults.zoom, 110u);
  EXPECT_TRUE(defaults.motion);

  const std::vector<std::pair<std::vector<std::string>, const char*>> bad = {
      {{"--duration", "0"}, "--duration"},      {{"--duration", "8s"}, "--duration"},
      {{"--fade", "61"}, "--fade"},             {{"--zoom", "99"}, "--zoom"},
      {{"--position", "centre"}, "--position"}, {{"--order", "size"}, "--order"},
      {{"--music", "/tmp/no-such-folder"}, "--music"}, {{"--duration"}, "--duration"},
  };
  for (const auto& [args, named] : bad) {
    std::vector<std::string> line = {"--pictures", "/tmp"};
    line.insert(line.end(), args.begin(), args.end());
    p = ParseCommandLine(line, nullptr);
    EXPECT_NE(p.error.find(named), std::string::npos) << args[0] << ": " << p.error;
  }
  EXPECT_FALSE(ParseCommandLine({"--duration", "5"}, nullptr).error.empty());
  p = ParseCommandLine({"-root", "--duration", "5", "--order", "shuffle"}, "0x2a");
  EXPECT_TRUE(p.error.empty()) << p.error;
}

TEST(CommandLine, BadOptionsAreReportedNotGuessed) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frobnicate"},
      {"--document"},
      {"--window-id", "zero"},
      {"--window-id", "0"},
      {"--render", "out", "--frames", "-3"},
      {"--render", "out", "--fps", "0"},
      {"--render", "out", "--size", "640"},
      {"--frames", "10"},
      {"my.dds"},                       // a path that names no file is not read as a switch
      {"/tmp/no-such-folder/my.dds"},
      {"--preview"},
      {"--shuffle"},
      {"--pictures", "/tmp", "--document", "a"},
      {"/tmp"},                         // a folder is no switch either; --pictures plays it
  };
  for (const auto& args : bad) {
    const ParsedCommandLine p = ParseCommandLine(args, nullptr);
    EXPECT_FALSE(p.error.empty()) << args[0];
  }
  // A damaged XSCREENSAVER_WINDOW is reported where it would be used: -root, or no switch at all (an
  // explicit mode does not read it).
  EXPECT_FALSE(ParseCommandLine({"-root"}, "not-a-window").error.empty());
  EXPECT_FALSE(ParseCommandLine({}, "not-a-window").error.empty());
}

}  // namespace
