// The player run headless: tessaloom --document FILE --render DIR --frames 3 --size 640x360.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/saver_settings.h"
#include "platform/image/picture.h"
#include "platform/settings/settings_store.h"
#include "quadrant_picture.h"
#include "tools/document_builder.h"

namespace {

namespace fs = std::filesystem;

class PlayerRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("tessaloom-render-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "config" / "tessaloom");
    // The user's picture position: Fit, so that the 4:3 picture has black borders on a 16:9 frame.
    SettingsStore(folder_ / "config" / "tessaloom" / "settings.reg").WriteDword(kRegistryKey, "PicPos", 1);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs the player with these arguments; returns its exit code and fills `err` with its standard error.
  int Player(const std::string& args, std::string* err) {
    const fs::path errFile = folder_ / "stderr.txt";
    const std::string command = "XDG_CONFIG_HOME='" + (folder_ / "config").string() + "' " + TESSALOOM_PLAYER + " " +
                                args + " >/dev/null 2>'" + errFile.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(errFile);
    err->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string WriteDocument() {
    DocumentDescription d;
    d.slides = {{.fadeIn = 0, .fadeOut = 0, .display = 30, .name = u"Quadrants", .picturePath = u"q.bmp", .pictureNumber = 1},
                {.display = 30, .name = u"Other", .picturePath = u"o.bmp", .pictureNumber = 1}};
    d.pictures = {{u"q.bmp", 1, QuadrantBmp()}, {u"o.bmp", 1, {1, 2, 3}}};
    const std::vector<std::uint8_t> bytes = BuildDocument(d);
    const fs::path file = folder_ / "doc.dds";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }

  fs::path folder_;
};

Rgb PixelAt(const Picture& p, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* px = &p.levels[0].bytes[y * p.levels[0].pitch + x * 4];  // B, G, R, A
  return {px[2], px[1], px[0]};
}

void ExpectNear(const Rgb& got, const Rgb& want, const char* where) {
  SCOPED_TRACE(where);
  EXPECT_NEAR(got.r, want.r, 12);
  EXPECT_NEAR(got.g, want.g, 12);
  EXPECT_NEAR(got.b, want.b, 12);
}

TEST_F(PlayerRenderTest, FramesShowTheFirstSlidesPicture) {
  std::string err;
  const fs::path frames = folder_ / "frames";
  ASSERT_EQ(Player("--document '" + WriteDocument() + "' --render '" + frames.string() + "' --frames 3 --size 640x360", &err), 0)
      << err;
  for (const char* name : {"frame_00001.png", "frame_00002.png", "frame_00003.png"}) {
    SCOPED_TRACE(name);
    std::ifstream in(frames / name, std::ios::binary);
    const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Picture p = DecodePicture(png);
    ASSERT_TRUE(p.error.empty()) << p.error;
    ASSERT_EQ(p.width, 640u);
    ASSERT_EQ(p.height, 360u);
    // Fit: the picture is 480 × 360 in the middle, black 80-pixel borders on either side.
    ExpectNear(PixelAt(p, 40, 180), {0, 0, 0}, "left border");
    ExpectNear(PixelAt(p, 600, 180), {0, 0, 0}, "right border");
    ExpectNear(PixelAt(p, 120, 60), kTopLeft, "top left");
    ExpectNear(PixelAt(p, 520, 60), kTopRight, "top right");
    ExpectNear(PixelAt(p, 120, 300), kBottomLeft, "bottom left");
    ExpectNear(PixelAt(p, 520, 300), kBottomRight, "bottom right");
  }
}

TEST_F(PlayerRenderTest, DocumentThatDoesNotLoadEndsWithTheMediaError) {
  std::string err;
  const std::string frames = (folder_ / "frames").string();
  EXPECT_EQ(Player("--document '" + (folder_ / "missing.dds").string() + "' --render '" + frames + "' --frames 1", &err), 1);
  EXPECT_NE(err.find("Could not load required media."), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(fs::path(frames) / "frame_00001.png"));
}

}  // namespace
