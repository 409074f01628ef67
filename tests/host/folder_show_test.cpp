// A folder played as it is listed, on the headless screen (640 x 360): which pictures come and when,
// the files left out and the lines said about them, a file that goes while playing, and what the photo
// options do to the slides' times and placement.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/current.h"
#include "host/folder/folder_show.h"
#include "platform/image/image_encoder.h"
#include "slideshow/ds_slideshow_light.h"
#include "tests/slideshow/document_slide_test.h"
#include "tests/tools/test_folder.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, int width, int height) {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
  return EncodePng(rgb, width, height);
}

struct Change {
  float time;
  std::string name;
};

class FolderShowTest : public HeadlessSlideTest {
 protected:
  void TearDown() override {
    document_ = {};
    SetCurrentResourceManager(nullptr);
    HeadlessSlideTest::TearDown();
  }

  // Starts the folder's show as the player does, its changes waiting for their pictures (as --render).
  void Start(FolderShow& folder) {
    store_.reset();
    ASSERT_EQ(StartFolderShow(folder), "");
    const MadeShow made = MakeFolderShow(folder);
    document_ = made.make();
    document_.show->BuildSlides();
    document_.show->SetPicturePosition(made.picturePosition);
    document_.show->holdForPictures = false;
  }

  std::string Current() const { return ToUtf8(document_.show->currentSlide->slideName.Get()); }

  // Plays from 0 to `until` seconds in steps of 50 ms: the slides as they come, with their times.
  std::vector<Change> Play(float until, const std::function<void(const std::string&)>& changed = {}) {
    std::vector<Change> changes;
    for (int step = 0; static_cast<float>(step) * 0.05f <= until; ++step) {
      const float time = static_cast<float>(step) * 0.05f;
      document_.show->Update(time);
      if (changes.empty() || changes.back().name != Current()) {
        changes.push_back({time, Current()});
        if (changed) changed(Current());
      }
    }
    return changes;
  }

  LoadedDocument document_;
};

std::vector<std::string> Names(const std::vector<Change>& changes) {
  std::vector<std::string> names;
  for (const Change& c : changes) names.push_back(c.name);
  return names;
}

TEST_F(FolderShowTest, EachBadFileIsSkippedWithOneLineAndAFileThatGoesIsPassedOver) {
  const fs::path root = TestFolder("folder-show-");
  Write(root / "README", "a note, first by name and no picture");
  Write(root / "a-red.png", Solid(220, 30, 30, 64, 48));
  Write(root / "b-text.jpg", "this is text");
  std::vector<std::uint8_t> cut = EncodeJpeg(std::vector<std::uint8_t>(64 * 48 * 3, 90), 64, 48, 90);
  cut.resize(200);
  Write(root / "c-cut.jpg", cut);
  Write(root / "d" / "e-green.png", Solid(30, 200, 40, 64, 48));
  Write(root / "f-gone.png", Solid(200, 200, 200, 64, 48));
  Write(root / "g-blue.png", Solid(30, 40, 220, 64, 48));
  Write(root / "h.xmp", "<x:xmpmeta/>");
  Write(root / "show.dds", "a document built into the folder");
  Write(root / "clip.mov", "a video");

  FolderShow folder{root, {}, false, {}};
  folder.options.duration = 1;
  folder.options.fade = 0;
  ::testing::internal::CaptureStderr();
  Start(folder);
  // A picture found bad at a change holds the last frame for one frame while the next one is read.
  const std::vector<Change> changes = Play(3.5f, [&](const std::string& name) {
    if (name == "e-green.png") fs::remove(root / "f-gone.png");  // gone before its turn
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Names(changes), (std::vector<std::string>{"a-red.png", "e-green.png", "g-blue.png", "a-red.png"}));
  int lines = 0;
  for (char c : err) lines += c == '\n';
  EXPECT_EQ(lines, 3) << err;
  for (const char* name : {"b-text.jpg", "c-cut.jpg", "f-gone.png"}) EXPECT_NE(err.find(name), std::string::npos) << err;
}

TEST_F(FolderShowTest, AFolderWithoutAReadablePictureSaysSo) {
  const fs::path root = TestFolder("folder-show-");
  Write(root / "notes.md", "no pictures here");
  Write(root / "sub" / "fake.jpg", "text");
  FolderShow none{root, {}, true, {}};
  EXPECT_EQ(StartFolderShow(none), root.string() + ": no pictures");
  FolderShow missing{root / "missing", {}, true, {}};
  EXPECT_EQ(StartFolderShow(missing), (root / "missing").string() + ": not a folder");

  // Pictures by their first bytes, none of which decodes: the show cannot start.
  std::vector<std::uint8_t> cut = EncodeJpeg(std::vector<std::uint8_t>(64 * 48 * 3, 90), 64, 48, 90);
  cut.resize(200);
  Write(root / "sub" / "cut.jpg", cut);
  FolderShow unreadable{root, {}, true, {}};
  store_.reset();
  ASSERT_EQ(StartFolderShow(unreadable), "");
  document_ = MakeFolderShow(unreadable).make();
  try {
    document_.show->BuildSlides();
    ADD_FAILURE() << "a show without a readable picture started";
  } catch (const MediaLoadError& e) {
    EXPECT_EQ(std::string(e.what()), root.string() + ": no readable picture");
  }
}

TEST_F(FolderShowTest, DurationAndFadeSetTheSlideTimes) {
  const fs::path root = TestFolder("folder-show-");
  Write(root / "a.png", Solid(220, 30, 30, 64, 48));
  Write(root / "b.png", Solid(30, 200, 40, 64, 48));
  FolderShow folder{root, {}, true, {}};
  folder.options.duration = 3;
  folder.options.fade = 1;
  Start(folder);
  // The first slide starts with its fade-in over: it ends after 3 + 1 s; the second lives 1 + 3 + 1 s.
  const std::vector<Change> changes = Play(9.5f);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_NEAR(changes[1].time, 4.05f, 0.06f);
  EXPECT_NEAR(changes[2].time - changes[1].time, 5.0f, 0.06f);
}

TEST_F(FolderShowTest, PositionPlacesAPortraitAndAPanoramaWholeByDefault) {
  const fs::path root = TestFolder("folder-show-");
  Write(root / "a-portrait.png", Solid(220, 30, 30, 90, 120));   // 3:4
  Write(root / "b-panorama.png", Solid(30, 40, 220, 240, 60));   // 4:1
  const auto frames = [&](PhotoShowOptions options) {
    options.duration = 1;
    options.fade = 0;
    FolderShow folder{root, options, true, {}};
    Start(folder);
    std::vector<FramePixels> shown;
    shown.push_back(DrawShowFrame(*device_, *document_.show, 0.2f));
    shown.push_back(DrawShowFrame(*device_, *document_.show, 1.7f));
    document_ = {};
    return shown;
  };
  const D3DCOLOR red = 0xFFDC1E1E, blue = 0xFF1E28DC;
  const auto still = [](PhotoPosition position) {
    PhotoShowOptions options;
    options.position = position;
    options.motion = false;
    return options;
  };
  struct Probe {
    std::size_t slide;  // 0 the portrait, 1 the panorama
    std::uint32_t x, y;
    D3DCOLOR colour;
  };
  const struct {
    const char* what;
    PhotoShowOptions options;
    std::vector<Probe> probes;
  } cases[] = {
      // The defaults (Fit, the camera at 110 %): black bars beside the portrait and above the panorama,
      // and each picture reaches within a few pixels of its edges (91 % of it in view): the portrait is
      // 270 wide on 360, the panorama 160 high on 640.
      {"defaults",
       {},
       {{0, 320, 180, red}, {0, 60, 180, kBlack}, {0, 320 - 120, 180, red}, {1, 320, 180, blue}, {1, 320, 20, kBlack},
        {1, 30, 180, blue}}},
      {"fill", still(PhotoPosition::Fill), {{0, 5, 180, red}, {1, 320, 5, blue}}},
      {"stretch", still(PhotoPosition::Stretch), {{0, 5, 5, red}, {1, 635, 355, blue}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<FramePixels> shown = frames(c.options);
    for (const Probe& p : c.probes) {
      EXPECT_TRUE(ColorNear(shown[p.slide].At(p.x, p.y), p.colour, 8)) << "slide " << p.slide << " at " << p.x << ", " << p.y;
    }
  }
}

}  // namespace
