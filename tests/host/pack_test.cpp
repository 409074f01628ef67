// tessaloom-doc pack: the packed copy plays its own document headless, the player it was copied from is
// left as it was, and a file that is not a document is refused with nothing written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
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

}  // namespace
