// tessaloom-doc pack: the packed copy plays its own document headless, the player it was copied from is
// left as it was, and a file that is not a document is refused with nothing written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "host/saver_settings.h"
#include "platform/image/picture.h"
#include "platform/settings/settings_store.h"
#include "quadrant_picture.h"
#include "tools/document_builder.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("tessaloom-pack-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "config" / "tessaloom");
    SettingsStore(folder_ / "config" / "tessaloom" / "settings.reg").WriteDword(kRegistryKey, "PicPos", 1);  // Fit
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs `program args`; returns the exit code and fills `err` with standard error.
  int Run(const std::string& program, const std::string& args, std::string* err) {
    const fs::path errFile = folder_ / "stderr.txt";
    const std::string command = "XDG_CONFIG_HOME='" + (folder_ / "config").string() + "' '" + program + "' " + args +
                                " >/dev/null 2>'" + errFile.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(errFile);
    err->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path file = folder_ / name;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file;
  }

  // A one-slide document over the quadrant picture, which the built-in document does not show.
  fs::path WriteDocument() {
    DocumentDescription d;
    d.slides = {{.fadeIn = 0, .fadeOut = 0, .display = 30, .name = u"Quadrants", .picturePath = u"q.bmp", .pictureNumber = 1}};
    d.pictures = {{u"q.bmp", 1, QuadrantBmp()}};
    return WriteFile("doc.dds", BuildDocument(d));
  }

  fs::path folder_;
};

Rgb PixelAt(const Picture& p, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* px = &p.levels[0].bytes[y * p.levels[0].pitch + x * 4];  // B, G, R, A
  return {px[2], px[1], px[0]};
}

TEST_F(PackTest, PackedCopyPlaysItsOwnDocumentAndLeavesThePlayerAlone) {
  const std::vector<std::uint8_t> playerBefore = ReadAll(TESSALOOM_PLAYER);
  const fs::path saver = folder_ / "my-saver";
  std::string err;
  ASSERT_EQ(Run(TESSALOOM_DOC, "pack '" + WriteDocument().string() + "' -o '" + saver.string() + "' --player '" +
                                   TESSALOOM_PLAYER + "'",
                &err),
            0)
      << err;
  EXPECT_EQ(ReadAll(TESSALOOM_PLAYER), playerBefore);
  EXPECT_FALSE(fs::exists(saver.string() + ".tmp"));
  EXPECT_NE(fs::status(saver).permissions() & fs::perms::owner_exec, fs::perms::none);

  // No --document: the copy plays the document it carries, in its own settings (Fit, black borders),
  // not in those of the player (Stretch).
  fs::create_directories(folder_ / "config" / "my-saver");
  SettingsStore(folder_ / "config" / "my-saver" / "settings.reg").WriteDword(kRegistryKey, "PicPos", 1);
  SettingsStore(folder_ / "config" / "tessaloom" / "settings.reg").WriteDword(kRegistryKey, "PicPos", 0);
  const fs::path frames = folder_ / "frames";
  ASSERT_EQ(Run(saver.string(), "--render '" + frames.string() + "' --frames 1 --size 640x360", &err), 0) << err;
  const Picture p = DecodePicture(ReadAll(frames / "frame_00001.png"));
  ASSERT_TRUE(p.ok()) << p.error;
  for (const auto& [x, y, want] :
       {std::tuple{120u, 60u, kTopLeft}, std::tuple{520u, 300u, kBottomRight}, std::tuple{40u, 180u, Rgb{0, 0, 0}}}) {
    const Rgb got = PixelAt(p, x, y);
    EXPECT_NEAR(got.r, want.r, 12) << x << "," << y;
    EXPECT_NEAR(got.g, want.g, 12) << x << "," << y;
    EXPECT_NEAR(got.b, want.b, 12) << x << "," << y;
  }

  // The inspector shows the packed copy's own document.
  const fs::path json = folder_ / "dump.json";
  ASSERT_EQ(std::system((std::string("'") + TESSALOOM_DOC + "' dump '" + saver.string() + "' >'" + json.string() + "'").c_str()), 0);
  const std::vector<std::uint8_t> dump = ReadAll(json);
  EXPECT_NE(std::string(dump.begin(), dump.end()).find("Quadrants"), std::string::npos);

  // Packing the packed copy again replaces its document rather than stacking a second one.
  const fs::path again = folder_ / "again";
  ASSERT_EQ(Run(TESSALOOM_DOC, "pack '" + WriteDocument().string() + "' -o '" + again.string() + "' --player '" +
                                   saver.string() + "'",
                &err),
            0)
      << err;
  EXPECT_EQ(fs::file_size(again), fs::file_size(saver));
}

TEST_F(PackTest, FileThatIsNotADocumentIsRefusedAndNothingWritten) {
  const fs::path notDocument = WriteFile("notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
  const fs::path saver = folder_ / "my-saver";
  std::string err;
  EXPECT_EQ(Run(TESSALOOM_DOC, "pack '" + notDocument.string() + "' -o '" + saver.string() + "' --player '" +
                                   TESSALOOM_PLAYER + "'",
                &err),
            1);
  EXPECT_NE(err.find("is not a scene document"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(fs::exists(saver));
  EXPECT_FALSE(fs::exists(saver.string() + ".tmp"));
}

// How many pixels of two frames of the same size differ by more than 24 in a channel.
int PixelsApart(const Picture& a, const Picture& b) {
  int count = 0;
  for (std::uint32_t y = 0; y < a.height; ++y) {
    for (std::uint32_t x = 0; x < a.width; ++x) {
      const Rgb p = PixelAt(a, x, y), q = PixelAt(b, x, y);
      count += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 24;
    }
  }
  return count;
}

// How many pixels of a frame are lit: brighter than 24 in a channel.
int LitPixels(const Picture& p) {
  int count = 0;
  for (std::uint32_t y = 0; y < p.height; ++y) {
    for (std::uint32_t x = 0; x < p.width; ++x) {
      const Rgb c = PixelAt(p, x, y);
      count += std::max({c.r, c.g, c.b}) > 24;
    }
  }
  return count;
}

// A saver packed from the demo document and copied alone into an empty folder, run with HOME and
// XDG_DATA_DIRS at empty folders and no TESSALOOM_DATA_DIR, draws the brush of the first slide (the
// glowing cabin windows, frame 2, 5 s), the glyphs of the falling code on black (frame 40, 195 s, eight
// seconds into its slide) and the pond (frame 42, 205 s) as the player's built-in demo does beside its
// library. A bare copy of the player, which carries no library, does not: it names the missing library
// and the folders it searched in one line.
TEST_F(PackTest, PackedSaverAloneDrawsTheDemoAsThePlayerBesideItsLibrary) {
  const fs::path saver = folder_ / "demo-saver";
  std::string err;
  ASSERT_EQ(Run(TESSALOOM_DOC, "pack '" + std::string(TESSALOOM_DEMO_DOCUMENT) + "' -o '" + saver.string() +
                                   "' --player '" + TESSALOOM_PLAYER + "'",
                &err),
            0)
      << err;
  for (const char* empty : {"alone", "bare", "home", "xdg", "settings"}) fs::create_directories(folder_ / empty);
  fs::copy_file(saver, folder_ / "alone" / "demo-saver");
  fs::copy_file(TESSALOOM_PLAYER, folder_ / "bare" / "tessaloom");
  fs::permissions(folder_ / "bare" / "tessaloom", fs::perms::owner_all);

  struct Frames {
    Picture brush, code, pond;
  };
  auto render = [&](const std::string& program, const std::string& name, std::string* stderrText) {
    const fs::path out = folder_ / name;
    const std::string command = "env -u TESSALOOM_DATA_DIR HOME='" + (folder_ / "home").string() + "' XDG_DATA_DIRS='" +
                                (folder_ / "xdg").string() + "' XDG_CONFIG_HOME='" + (folder_ / "settings").string() +
                                "' '" + program + "' --render '" + out.string() +
                                "' --fps 0.2 --frames 42 --size 192x108 >/dev/null 2>'" + (folder_ / "err.txt").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << name;
    const std::vector<std::uint8_t> text = ReadAll(folder_ / "err.txt");
    stderrText->assign(text.begin(), text.end());
    return Frames{DecodePicture(ReadAll(out / "frame_00002.png")), DecodePicture(ReadAll(out / "frame_00040.png")),
                  DecodePicture(ReadAll(out / "frame_00042.png"))};
  };
  std::string referenceErr, aloneErr, bareErr;
  const Frames reference = render(TESSALOOM_PLAYER, "reference", &referenceErr);
  const Frames alone = render((folder_ / "alone" / "demo-saver").string(), "alone", &aloneErr);
  const Frames bare = render((folder_ / "bare" / "tessaloom").string(), "bare", &bareErr);
  for (const Frames* frames : {&reference, &alone, &bare}) {
    for (const Picture* p : {&frames->brush, &frames->code, &frames->pond}) ASSERT_TRUE(p->ok()) << p->error;
  }
  EXPECT_EQ(aloneErr.find("library"), std::string::npos) << aloneErr;
  const int pixels = 192 * 108;
  EXPECT_LT(PixelsApart(alone.brush, reference.brush), pixels / 500) << "brush";
  EXPECT_LT(PixelsApart(alone.code, reference.code), pixels / 500) << "falling code";
  EXPECT_LT(PixelsApart(alone.pond, reference.pond), pixels / 500) << "pond";
  // The glyphs are there, not a black screen that would match a black one. Without the library the brush
  // is missing and the falling code is black: the test sees what it checks.
  EXPECT_GT(LitPixels(alone.code), pixels / 200) << "falling code";
  EXPECT_GT(PixelsApart(bare.brush, reference.brush), 40) << "brush";
  EXPECT_EQ(LitPixels(bare.code), 0) << "falling code";
  const std::size_t line = bareErr.find("library: no common_res.dll in ");
  ASSERT_NE(line, std::string::npos) << bareErr;
  EXPECT_EQ(bareErr.find("library:", line + 1), std::string::npos) << "one warning:\n" << bareErr;
  EXPECT_NE(bareErr.find((folder_ / "bare").string(), line), std::string::npos) << bareErr;
}

}  // namespace
