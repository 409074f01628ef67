// The player run headless: tessaloom --document FILE --render DIR --frames 3 --size 640x360.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/saver_settings.h"
#include "platform/image/image_encoder.h"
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

// The mean of the frame's red, green and blue over every pixel: near 0 for a black frame.
double MeanLevel(const Picture& p) {
  double sum = 0;
  for (std::uint32_t y = 0; y < p.height; ++y) {
    for (std::uint32_t x = 0; x < p.width; ++x) {
      const Rgb c = PixelAt(p, x, y);
      sum += c.r + c.g + c.b;
    }
  }
  return sum / (3.0 * p.width * p.height);
}

Picture ReadFrame(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodePicture(png);
}

// One frame every 3.5 s of 7 s slides (fades of 1 s; the first slide starts faded in, so the next
// begins at 6 s): each frame shows what a live run shows at its time, a picture, not the black of a
// slide that has only just begun because the whole step was taken at once.
TEST_F(PlayerRenderTest, FramesFarApartShowWhatALiveRunShows) {
  DocumentDescription d;
  for (const char16_t* name : {u"One", u"Two", u"Three"}) {
    d.slides.push_back(
        {.fadeIn = 1, .fadeOut = 1, .display = 5, .name = name, .picturePath = u"q.bmp", .pictureNumber = 1});
  }
  d.pictures = {{u"q.bmp", 1, QuadrantBmp()}};
  const std::vector<std::uint8_t> bytes = BuildDocument(d);
  const fs::path file = folder_ / "slow.dds";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  std::string err;
  const fs::path frames = folder_ / "frames";
  ASSERT_EQ(Player("--document '" + file.string() + "' --render '" + frames.string() +
                       "' --frames 6 --fps 0.285714 --size 160x90",
                   &err),
            0)
      << err;
  for (int i = 1; i <= 6; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05d.png", i);
    SCOPED_TRACE(name);
    const Picture p = ReadFrame(frames / name);
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_GT(MeanLevel(p), 60.0);  // the picture covers three quarters of the frame (Fit)
  }
}

// --pictures DIR: the folder's pictures by name, read as they come up; a folder without any is refused.
TEST_F(PlayerRenderTest, FolderOfPicturesPlaysByName) {
  const fs::path pictures = folder_ / "pictures";
  fs::create_directories(pictures / "empty");
  const auto solid = [](std::uint8_t r, std::uint8_t g, std::uint8_t b, int w, int h) {
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {r, g, b});
    return EncodePng(rgb, w, h);
  };
  const auto write = [](const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write(pictures / "b-green.png", solid(30, 200, 40, 200, 120));
  write(pictures / "a-red.png", solid(220, 30, 30, 64, 96));
  write(pictures / "notes.txt", {'h', 'i'});

  std::string err;
  const fs::path frames = folder_ / "frames";
  // Slides of 10 s: the frames at 0 s and 12.5 s fall inside the first and the second.
  ASSERT_EQ(Player("--pictures '" + pictures.string() + "' --render '" + frames.string() +
                       "' --frames 2 --fps 0.08 --size 160x90",
                   &err),
            0)
      << err;
  const Picture first = ReadFrame(frames / "frame_00001.png"), second = ReadFrame(frames / "frame_00002.png");
  ASSERT_TRUE(first.error.empty() && second.error.empty());
  ExpectNear(PixelAt(first, 80, 45), {220, 30, 30}, "first frame, red");
  ExpectNear(PixelAt(second, 80, 45), {30, 200, 40}, "second frame, green");

  const fs::path none = folder_ / "none";
  EXPECT_EQ(
      Player("--pictures '" + (pictures / "empty").string() + "' --render '" + none.string() + "' --frames 1", &err),
      1);
  EXPECT_NE(err.find("no pictures"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(none / "frame_00001.png"));
}

TEST_F(PlayerRenderTest, DocumentThatDoesNotLoadEndsWithTheMediaError) {
  std::string err;
  const std::string frames = (folder_ / "frames").string();
  EXPECT_EQ(
      Player("--document '" + (folder_ / "missing.dds").string() + "' --render '" + frames + "' --frames 1", &err), 1);
  EXPECT_NE(err.find("Could not load required media."), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(fs::path(frames) / "frame_00001.png"));
}


// -fps draws the counter in the bottom-left corner, light text on a dark box, and changes nothing
// else of the frame.
TEST_F(PlayerRenderTest, FpsDrawsTheCounterInTheBottomLeftCornerAndNowhereElse) {
  const std::string doc = WriteDocument();
  const fs::path& folder = folder_;
  for (const char* run : {"plain", "fps"}) {
    std::string err;
    ASSERT_EQ(Player(std::string(std::string(run) == "fps" ? "-fps " : "") + "--document '" + doc + "' --render '" +
                         (folder / run).string() + "' --frames 2 --size 640x360",
                     &err),
              0)
        << run << ": " << err;
  }
  const Picture plain = ReadFrame(folder / "plain" / "frame_00002.png");
  const Picture fps = ReadFrame(folder / "fps" / "frame_00002.png");
  ASSERT_TRUE(plain.error.empty() && fps.error.empty());
  constexpr std::uint32_t kCornerRight = 280, kCornerTop = 360 - 50;
  int changedInCorner = 0, lightOnBorder = 0, largestOutside = 0;
  for (std::uint32_t y = 0; y < 360; ++y) {
    for (std::uint32_t x = 0; x < 640; ++x) {
      const Rgb a = PixelAt(plain, x, y), b = PixelAt(fps, x, y);
      const int diff = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      if (x < kCornerRight && y >= kCornerTop) {
        changedInCorner += diff > 40;
        // The black border left of the picture (Fit): only the text can be light there.
        lightOnBorder += x < 80 && b.r > 150 && b.g > 150 && b.b > 150;
      } else {
        largestOutside = std::max(largestOutside, diff);
      }
    }
  }
  EXPECT_GT(changedInCorner, 300);
  EXPECT_GT(lightOnBorder, 20);
  EXPECT_LE(largestOutside, 2);
}

}  // namespace
