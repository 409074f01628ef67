// The inspector as a program: JSON on standard output, or the load error on standard error and exit 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/tools/tool_run.h"
#include "tools/document_builder.h"

namespace {

ToolRun Inspect(const std::string& file) {
  // One file per test: CTest runs the tests of this program side by side.
  const std::string errFile = ::testing::TempDir() + "tessaloom-doc-stderr-" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  return RunTool(std::string(TESSALOOM_DOC) + " dump '" + file + "'", errFile);
}

std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

DocumentDescription OneSlide() {
  DocumentDescription d;
  d.slides = {{.name = u"Only", .picturePath = u"p.png", .pictureNumber = 1}};
  d.pictures = {{u"p.png", 1, {1, 2, 3}}};
  return d;
}

TEST(TessaloomDoc, DumpsADocumentFile) {
  const ToolRun run = Inspect(WriteFile("inspect-good.dds", BuildDocument(OneSlide())));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["slides"][0]["name"], "Only");
}

// The player carries the built-in document; the inspector finds it in the executable file.
TEST(TessaloomDoc, DumpsTheDocumentAPlayerCarries) {
  const ToolRun run = Inspect(TESSALOOM_PLAYER);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_FALSE(json["slides"].empty());
  EXPECT_EQ(json["resources"]["version"], 3);
}

TEST(TessaloomDoc, DocumentThatDoesNotLoadGivesTheLoadErrorAndExitOne) {
  std::vector<std::uint8_t> cut = BuildDocument(OneSlide());
  cut.resize(cut.size() / 2);
  const std::string cases[] = {WriteFile("inspect-cut.dds", cut), WriteFile("inspect-empty.dds", {}),
                               ::testing::TempDir() + "inspect-missing.dds"};
  for (const std::string& file : cases) {
    SCOPED_TRACE(file);
    const ToolRun run = Inspect(file);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("tessaloom-doc: "), std::string::npos) << run.err;
  }
  EXPECT_NE(Inspect(cases[0]).err.find("Could not load required media."), std::string::npos);
}

// Files that are no document at all are named so, not described by where the reading went wrong.
TEST(TessaloomDoc, FilesThatAreNoDocumentAreSaidToBeNone) {
  std::vector<std::uint8_t> noise(3000);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  const std::string text = "Hello, this is a letter and no document at all.\n";
  const std::string cases[] = {WriteFile("inspect-text.txt", {text.begin(), text.end()}),
                               WriteFile("inspect-noise.bin", noise)};
  for (const std::string& file : cases) {
    SCOPED_TRACE(file);
    const ToolRun run = Inspect(file);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tessaloom-doc: " + file + ": not a scene document\n");
  }
}

// Usage errors exit 2 with a line that says so; --version answers; pack refuses a player as its
// document and says what it is.
TEST(TessaloomDoc, CommandLineMistakes) {
  const std::string errFile = ::testing::TempDir() + "tessaloom-doc-usage.txt";
  struct Case {
    std::string arguments;
    int exitCode;
    std::string said;  // in standard output or standard error
  };
  const std::string player = TESSALOOM_PLAYER;
  const Case cases[] = {
      {"bogus", 2, "unknown command 'bogus'"},
      {"", 2, "subcommand is required"},
      {"build", 2, "SCENE is required"},
      {"dump a b c", 2, "not expected"},
      {"--version", 0, "tessaloom-doc "},
      {"pack '" + player + "' -o '" + ::testing::TempDir() + "packed'", 1, "is a player, not a document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = RunTool(std::string(TESSALOOM_DOC) + " " + c.arguments, errFile);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << run.out << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(::testing::TempDir() + "packed"));
}

}  // namespace
