// A folder tree of photographs as the player and the builder list it: recursion in name order, links
// followed once, hidden folders and non-pictures left out, and the show's three orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/image/image_encoder.h"
#include "tests/tools/test_folder.h"
#include "tools/photo_date.h"
#include "tools/picture_listing.h"
#include "tools/picture_tree.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Listed(const fs::path& root) {
  std::vector<std::string> names;
  EXPECT_TRUE(ListPictureTree(root, [&](const TreeFile& file) {
    names.push_back(file.path.lexically_relative(root).string());
    return true;
  }));
  return names;
}

std::vector<std::string> Names(const std::vector<ListedPicture>& files, const fs::path& root) {
  std::vector<std::string> names;
  for (const ListedPicture& file : files) names.push_back(file.path.lexically_relative(root).string());
  return names;
}

// An Exif segment whose Exif IFD holds DateTimeOriginal, big-endian: TIFF header at 10, IFD0 (one
// entry, the Exif IFD's offset 26) at 18, the Exif IFD (one entry, ASCII at 44) at 36, the text at 54.
std::vector<std::uint8_t> ExifDate(const char* date) {
  std::vector<std::uint8_t> s(74, 0);
  auto put16 = [&](std::size_t at, unsigned v) { s[at] = std::uint8_t(v >> 8), s[at + 1] = std::uint8_t(v); };
  auto put32 = [&](std::size_t at, unsigned v) { put16(at, v >> 16), put16(at + 2, v & 0xFFFF); };
  s[0] = 0xFF, s[1] = 0xE1;
  put16(2, 72);
  std::memcpy(&s[4], "Exif\0\0", 6);
  s[10] = s[11] = 'M';
  put16(12, 42), put32(14, 8);
  put16(18, 1), put16(20, 0x8769), put16(22, 4), put32(24, 1), put32(28, 26), put32(32, 0);
  put16(36, 1), put16(38, 0x9003), put16(40, 2), put32(42, 20), put32(46, 44), put32(50, 0);
  std::memcpy(&s[54], date, 19);
  return s;
}

std::vector<std::uint8_t> WithSegmentAfterSoi(std::vector<std::uint8_t> jpeg, const std::vector<std::uint8_t>& segment) {
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

std::vector<std::uint8_t> Jpeg() {
  const std::vector<std::uint8_t> rgb(16 * 16 * 3, 128);
  return EncodeJpeg(rgb, 16, 16, 90);
}

TEST(PictureTree, ListsByNameFollowingEachFolderOnceAndLeavesOutWhatIsNoPicture) {
  const fs::path root = TestFolder("picture-tree-");
  for (const char* name : {"a.jpg", "b/c.png", "b/d/e.jpg", "README", "b/.hidden/x.jpg", ".f.jpg", "g.xmp", "g.json",
                           "G.AAE", "h.mp4", "notes.txt"}) {
    Write(root / name, std::vector<std::uint8_t>{1});
  }
  fs::create_directories(root / "z");
  fs::create_directory_symlink("..", root / "z" / "loop");           // back up to the root
  fs::create_directory_symlink("../b", root / "z" / "again");        // b once more
  fs::create_symlink("../a.jpg", root / "z" / "link.jpg");           // a file through a link
  fs::create_symlink("../nowhere.jpg", root / "z" / "dangling.jpg");  // a link to nothing
  const std::vector<std::string> expected = {"README", "a.jpg", "b/c.png", "b/d/e.jpg", "z/link.jpg"};
  EXPECT_EQ(Listed(root), expected);

  // Started inside the loop, the tree is still walked once.
  fs::create_directory_symlink("../..", root / "b" / "d" / "up");
  EXPECT_EQ(Listed(root / "b"), (std::vector<std::string>{"c.png", "d/e.jpg", "d/up/README", "d/up/a.jpg",
                                                         "d/up/z/link.jpg"}));

  EXPECT_FALSE(ListPictureTree(root / "a.jpg", [](const TreeFile&) { return true; }));
  EXPECT_FALSE(ListPictureTree(root / "missing", [](const TreeFile&) { return true; }));
}

TEST(PictureTree, DateIsWhenTakenElseWhenChangedAndTheListingKeepsEachOrderAsItGrows) {
  const fs::path root = TestFolder("picture-tree-");
  const auto at = [](int year) {
    return fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * (2026 - year));
  };
  // Names against dates: "a" was taken in 2019 but changed last; "b" has no Exif and changed in 2015.
  Write(root / "a.jpg", WithSegmentAfterSoi(Jpeg(), ExifDate("2019:05:04 10:20:30")));
  Write(root / "sub" / "b.jpg", Jpeg());
  Write(root / "c.png", EncodePng(std::vector<std::uint8_t>(12, 0), 2, 2));
  fs::last_write_time(root / "a.jpg", at(2025));
  fs::last_write_time(root / "sub" / "b.jpg", at(2015));
  fs::last_write_time(root / "c.png", at(2021));

  EXPECT_EQ(PhotoDate(root / "a.jpg"), 1556965230);  // 2019-05-04 10:20:30
  EXPECT_FALSE(PhotoDate(root / "sub" / "b.jpg"));

  const std::vector<std::string> byName = {"a.jpg", "c.png", "sub/b.jpg"};
  const std::vector<std::string> byDate = {"sub/b.jpg", "a.jpg", "c.png"};
  EXPECT_EQ(Names(ListPictures(root, PhotoOrder::Name, 1), root), byName);
  EXPECT_EQ(Names(ListPictures(root, PhotoOrder::Date, 1), root), byDate);
  std::vector<std::string> shuffled = Names(ListPictures(root, PhotoOrder::Shuffle, 1), root);
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, byName);

  // The listing on its own thread comes to the same orders, and walks them round.
  for (const auto& [order, expected] : {std::pair{PhotoOrder::Name, byName}, std::pair{PhotoOrder::Date, byDate}}) {
    PictureListing listing(root, order, 1);
    ASSERT_TRUE(listing.WaitForAny());
    while (!listing.Complete()) std::this_thread::yield();
    std::vector<std::string> walked;
    std::optional<ListedPicture> file = listing.First();
    for (int i = 0; i < 4 && file; ++i, file = listing.After(file->id)) walked.push_back(file->path.lexically_relative(root).string());
    EXPECT_EQ(walked, (std::vector<std::string>{expected[0], expected[1], expected[2], expected[0]}));
    listing.Remove(listing.First()->id);
    EXPECT_EQ(listing.Count(), 2u);
  }

  PictureListing empty(root / "sub" / "none", PhotoOrder::Name, 1);
  EXPECT_FALSE(empty.WaitForAny());
  EXPECT_FALSE(empty.RootIsFolder());
}

}  // namespace
