#include <gtest/gtest.h>

#include <fstream>

#include "platform/settings/settings_store.h"

namespace {

namespace fs = std::filesystem;

const std::string kKey = "Software\\Corvanti\\Tessaloom\\Screensaver";
const std::string kScreen = kKey + "\\Screen 1";

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tessaloom-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  fs::path dir_;
};

TEST_F(SettingsStoreTest, ValuesRoundTripAndCreateTheFolder) {
  SettingsStore store(dir_ / "new" / "settings.reg");
  EXPECT_FALSE(store.ReadDword(kKey, "SoundVolume"));  // missing file: no value, no warning needed
  ASSERT_TRUE(store.WriteDword(kKey, "SoundVolume", 75));
  ASSERT_TRUE(store.WriteDword(kScreen, "Leave Black", 1));
  const std::vector<std::uint8_t> id = {0, 1, 2, 0xfe, 0xff, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  ASSERT_TRUE(store.WriteBinary(kScreen, "Adapter ID", id));
  ASSERT_TRUE(store.WriteDword(kKey, "SoundVolume", 0xFFFFFFFF));  // replaces

  SettingsStore again(store.File());
  EXPECT_EQ(again.ReadDword(kKey, "SoundVolume"), 0xFFFFFFFFu);
  EXPECT_EQ(again.ReadDword(kScreen, "Leave Black"), 1u);
  EXPECT_EQ(again.ReadBinary(kScreen, "Adapter ID"), id);
  EXPECT_FALSE(again.ReadDword(kScreen, "Adapter ID"));  // wrong type reads as missing
  EXPECT_FALSE(again.ReadDword(kKey, "Leave Black"));     // names belong to their key
  EXPECT_FALSE(again.WriteDword(kKey, "bad\"name", 1));   // could not be read back
  for (const auto& entry : fs::directory_iterator(dir_ / "new")) {
    EXPECT_EQ(entry.path().filename(), "settings.reg");  // no temporary file left behind
  }
}

TEST_F(SettingsStoreTest, DamagedOrOddFilesGiveDefaultsAndNeverThrow) {
  const std::pair<const char*, std::string> damaged[] = {
      {"garbage", "\x01\x02 not a settings file"},
      {"value outside a key", "\"SoundVolume\"=dword:00000010\n"},
      {"bad dword", "[" + kKey + "]\n\"SoundVolume\"=dword:xyz\n"},
      {"bad hex", "[" + kKey + "]\n\"Adapter ID\"=hex:0g\n"},
      {"unclosed key", "[" + kKey + "\n"},
  };
  for (const auto& [what, text] : damaged) {
    SCOPED_TRACE(what);
    const fs::path file = dir_ / "settings.reg";
    fs::remove(file);
    fs::remove(dir_ / "settings.reg.damaged");
    WriteFile(file, text);
    SettingsStore store(file);
    EXPECT_FALSE(store.ReadDword(kKey, "SoundVolume"));
    EXPECT_TRUE(SettingsStore::Warned());
    // A write replaces the damaged file and keeps the old one beside it.
    EXPECT_TRUE(store.WriteDword(kKey, "SoundVolume", 5));
    EXPECT_EQ(store.ReadDword(kKey, "SoundVolume"), 5u);
    EXPECT_TRUE(fs::exists(dir_ / "settings.reg.damaged"));
  }

  // An empty file holds no values.
  WriteFile(dir_ / "empty.reg", "");
  EXPECT_FALSE(SettingsStore(dir_ / "empty.reg").ReadDword(kKey, "PicPos"));

  // A directory where the file should be: reads give nothing, writes fail, nothing is removed.
  fs::create_directories(dir_ / "dir.reg");
  SettingsStore directory(dir_ / "dir.reg");
  EXPECT_FALSE(directory.ReadDword(kKey, "PicPos"));
  EXPECT_FALSE(directory.WriteDword(kKey, "PicPos", 1));
  EXPECT_TRUE(fs::is_directory(dir_ / "dir.reg"));

  // A folder that cannot be made (a file stands in its place).
  WriteFile(dir_ / "plainfile", "x");
  SettingsStore unwritable(dir_ / "plainfile" / "settings.reg");
  EXPECT_FALSE(unwritable.WriteDword(kKey, "PicPos", 1));
  EXPECT_FALSE(unwritable.ReadDword(kKey, "PicPos"));
}

// Whatever goes wrong, and however often, the process says so once; nothing throws. (Each test runs in a
// process of its own under CTest; run together, an earlier test may already have said it.)
TEST_F(SettingsStoreTest, EveryKindOfFailureWarnsOnceInAll) {
  const bool warnedBefore = SettingsStore::Warned();
  ::testing::internal::CaptureStderr();
  WriteFile(dir_ / "plainfile", "x");
  SettingsStore parentIsAFile(dir_ / "plainfile" / "settings.reg");
  EXPECT_FALSE(parentIsAFile.WriteDword(kKey, "PicPos", 1));  // the folder cannot be made
  EXPECT_FALSE(parentIsAFile.WriteDword(kKey, "PicPos", 1));
  fs::create_directories(dir_ / "dir.reg");
  SettingsStore directory(dir_ / "dir.reg");
  EXPECT_FALSE(directory.ReadDword(kKey, "PicPos"));
  EXPECT_FALSE(directory.WriteDword(kKey, "PicPos", 1));
  WriteFile(dir_ / "damaged.reg", "[unclosed\n");
  EXPECT_FALSE(SettingsStore(dir_ / "damaged.reg").ReadDword(kKey, "PicPos"));
  const std::string err = ::testing::internal::GetCapturedStderr();

  std::size_t lines = 0;
  for (auto at = err.find("tessaloom: settings file"); at != std::string::npos; at = err.find("tessaloom: settings file", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, warnedBefore ? 0u : 1u) << err;
  EXPECT_TRUE(SettingsStore::Warned());
  if (!warnedBefore) {
    EXPECT_NE(err.find("cannot be written"), std::string::npos) << err;
  }
}

// A file far larger than any settings file is not read into memory: no values, and a write replaces it.
TEST_F(SettingsStoreTest, HugeFileReadsAsDamaged) {
  const fs::path file = dir_ / "settings.reg";
  {
    std::ofstream out(file);
    out << "[" << kKey << "]\n";
    const std::string line = "\"SoundVolume\"=dword:00000010\n";
    for (std::size_t written = 0; written <= (std::size_t{1} << 20); written += line.size()) out << line;
  }
  SettingsStore store(file);
  EXPECT_FALSE(store.ReadDword(kKey, "SoundVolume"));
  EXPECT_TRUE(store.WriteDword(kKey, "SoundVolume", 20));
  EXPECT_EQ(store.ReadDword(kKey, "SoundVolume"), 20u);
  EXPECT_TRUE(fs::exists(dir_ / "settings.reg.damaged"));
}

TEST(SettingsStorePath, FollowsXdgConfigHome) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
  EXPECT_EQ(SettingsStore::DefaultPath(), fs::path("/x/config/tessaloom/settings.reg"));
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_NE(SettingsStore::DefaultPath(), fs::path("relative/tessaloom/settings.reg"));
  if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
