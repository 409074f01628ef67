// Pictures of the resource store on a device: every stored picture becomes textures when the store is
// read, library pictures come from the library (or the record's bytes without it), frame archives,
// pictures added at run time, data files by bare name only, and a cache per store.
#include <gtest/gtest.h>

#include <cstring>

#include "doc_res_gl_fixture.h"
#include "document/library_frames.h"
#include "tests/platform/modules/windows_program_fixture.h"

namespace {

// The first texel of a managed texture as 0xAARRGGBB (X8R8G8B8 / A8R8G8B8 are stored B, G, R, A).
std::uint32_t FirstTexel(const TexturePtr& texture) {
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return 0;
  std::uint32_t texel = 0;
  std::memcpy(&texel, locked.pBits, 4);
  texture->UnlockRect(0);
  return texel;
}

class StorePictures : public DocResGlTest {};

}  // namespace

TEST_F(StorePictures, ReadingTheStoreMakesEveryStoredPictureWithItsFramesDelaysAndSize) {
  StoredResources tables;
  const FileKey animated{u"anim.gif", 1}, still{u"c:\\photos\\sky.png", 2}, broken{u"bad.png", 3},
      library{u"common_res.dll", 7};
  tables.imageFiles[animated] = {FileRecord(u"a0.png", Png(4, 2)), FileRecord(u"a1.png", Png(8, 4)),
                                 FileRecord(u"a2.png", Png(6, 3))};
  tables.frameDelays[animated] = {0.1f, 0.1f, 0.2f};
  tables.imageFiles[still] = {FileRecord(u"c:\\photos\\sky.png", Png(16, 8))};
  tables.frameDelays[still] = {0.5f};  // one frame: a still picture, whatever the delays say
  tables.imageFiles[broken] = {FileRecord(u"bad.png", {1, 2, 3})};
  // No library is installed: the picture comes from the record's own bytes.
  tables.imageFiles[library] = {LibraryRecord(u"common_res.dll", 7, Png(10, 5))};
  const auto store = ReadStore(tables);

  const FrameSet& frames = store->GetImage(DS_ImageFileLink(animated.name, animated.number));
  ASSERT_EQ(frames.frames.size(), 3u);
  EXPECT_EQ(TextureWidth(frames.frames[0]), 4u);
  EXPECT_EQ(TextureWidth(frames.frames[1]), 8u);
  EXPECT_EQ(TextureWidth(frames.frames[2]), 6u);
  EXPECT_EQ(FirstTexel(frames.frames[0]), 0xFFFF0000u) << "the top-left quadrant is red";
  EXPECT_EQ(frames.delays, (std::vector<float>{0.1f, 0.1f, 0.2f}));
  EXPECT_EQ(frames.width, 6u) << "the size is the last frame's";
  EXPECT_EQ(frames.height, 3u);
  EXPECT_FLOAT_EQ(frames.aspect, 0.5f);

  const FrameSet& photo = store->GetImage(DS_ImageFileLink(still.name, still.number));
  ASSERT_EQ(photo.frames.size(), 1u);
  EXPECT_TRUE(photo.delays.empty());
  EXPECT_EQ(photo.width, 16u);
  EXPECT_EQ(photo.height, 8u);

  const FrameSet& bad = store->GetImage(DS_ImageFileLink(broken.name, broken.number));
  ASSERT_EQ(bad.frames.size(), 1u) << "a picture that does not decode still has its frame";
  EXPECT_EQ(bad.frames[0], nullptr);

  EXPECT_EQ(store->GetImage(DS_ImageFileLink(library.name, library.number)).width, 10u);
  EXPECT_EQ(store->FileRecords().at(animated).size(), 3u);
}

TEST_F(StorePictures, LibraryPicturesComeFromTheLibraryFoundByNameInAnyCase) {
  LibraryFrames archive;
  archive.delays = {0.25f, 0.5f};
  archive.records = {FileRecord(u"f0.png", Png(4, 4)), FileRecord(u"f1.png", Png(2, 2))};
  fixtures::Bytes damaged = WriteLibraryFrames(archive);
  damaged.resize(damaged.size() - 3);
  data_.PutLibrary("common_res.dll", {{"DDS", 7, Png(8, 8)}, {"DDS", 20, WriteLibraryFrames(archive)},
                                      {"DDS", 21, damaged}});
  DS_DocResManager store(device_.get());

  const FrameSet& upper = store.GetImage(DS_ImageFileLink(u"COMMON_RES.DLL", 7));
  ASSERT_EQ(upper.frames.size(), 1u);
  ASSERT_TRUE(upper.frames[0]);
  EXPECT_EQ(upper.width, 8u);
  EXPECT_EQ(store.FileRecords().at({u"COMMON_RES.DLL", 7}).size(), 1u);
  // Another key, the same library file and id (the number's low 16 bits): the same texture.
  const FrameSet& high = store.GetImage(DS_ImageFileLink(u"common_res.dll", 0x10007));
  ASSERT_EQ(high.frames.size(), 1u);
  EXPECT_EQ(high.frames[0], upper.frames[0]);

  // The library's picture wins over a record's bytes; a library without the id leaves the bytes.
  EXPECT_EQ(store.MakeTexture(LibraryRecord(u"common_res.dll", 7, Png(2, 2))).width, 8u);
  EXPECT_EQ(store.MakeTexture(LibraryRecord(u"common_res.dll", 99, Png(2, 2))).width, 2u);

  const FrameSet& animated = store.GetLibraryImage(DS_ImageFileLink(u"common_res.dll", 20));
  ASSERT_EQ(animated.frames.size(), 2u);
  EXPECT_TRUE(animated.frames[0] && animated.frames[1]);
  EXPECT_EQ(animated.delays, archive.delays);
  EXPECT_EQ(animated.width, 2u);
  EXPECT_EQ(store.FileRecords().at({u"common_res.dll", 20}).size(), 2u);

  // A frame archive that ends early, or a library that is not there: the entry stays without frames.
  EXPECT_TRUE(store.GetLibraryImage(DS_ImageFileLink(u"common_res.dll", 21)).frames.empty());
  EXPECT_TRUE(store.GetLibraryImage(DS_ImageFileLink(u"missing.dll", 20)).frames.empty());
}

// A resource library made for Windows, placed in the data folder under the name a document gives, is
// read through the Windows program reader: its pictures and meshes are its resources "DDS" by id.
TEST_F(StorePictures, AWindowsModuleInTheDataFolderGivesItsPictures) {
  using windows_fixture::Bits;
  if (!windows_fixture::HaveTools(Bits::Pe32)) GTEST_SKIP() << "no mingw-w64 binutils (setup/packages.txt)";
  const auto module = windows_fixture::Build(data_.Path() / "build", "common_res.dll", Bits::Pe32,
                                             {{"DDS", "7", Png(8, 8)}, {"DDS", "62", Png(16, 4)}, {"RCDATA", "63", {1, 2}}});
  ASSERT_TRUE(module);
  std::filesystem::copy_file(*module, data_.Path() / "common_res.dll");
  DS_DocResManager store(device_.get());
  const FrameSet& picture = store.GetImage(DS_ImageFileLink(u"COMMON_RES.DLL", 7));
  ASSERT_EQ(picture.frames.size(), 1u);
  ASSERT_TRUE(picture.frames[0]);
  EXPECT_EQ(picture.width, 8u);
  EXPECT_EQ(store.MakeTexture(LibraryRecord(u"common_res.dll", 62, Png(2, 2))).width, 16u);
  EXPECT_EQ(store.MakeTexture(LibraryRecord(u"common_res.dll", 99, Png(2, 2))).width, 2u) << "an id it lacks";
}

TEST_F(StorePictures, WithoutTheLibraryALibraryLinkHasNoFramesUntilTheLibraryIsThere) {
  DS_DocResManager store(device_.get());
  const DS_ImageFileLink link(u"late.dll", 7);
  EXPECT_TRUE(store.GetImage(link).frames.empty());
  EXPECT_TRUE(store.GetImage(link).frames.empty());
  EXPECT_EQ(store.FileRecords().at(link.Key()).size(), 1u) << "asked twice, recorded once";

  // A library record with no library and no bytes: no texture, and the size a library picture is taken
  // to have.
  const TextureInfo info = store.MakeTexture(LibraryRecord(u"late.dll", 7));
  EXPECT_EQ(info.texture, nullptr);
  EXPECT_EQ(info.width, 800u);
  EXPECT_EQ(info.height, 600u);
  EXPECT_FLOAT_EQ(info.aspect, 0.75f);

  // A record with neither a path nor a library is taken for a library picture too: 800 x 600 when its
  // bytes are no picture, alone or in a batch; its own size when they are.
  const ResourceRecord nameless{{}, {1, 2, 3}, 0, {}};
  const ResourceRecord namelessPicture{{}, Png(4, 2), 0, {}};
  const ResourceRecord* const batch[] = {&nameless, &namelessPicture};
  for (const TextureInfo& made : {store.MakeTexture(nameless), store.Cache().MakeTextures(batch)[0]}) {
    EXPECT_EQ(made.texture, nullptr);
    EXPECT_EQ(made.width, 800u);
    EXPECT_EQ(made.height, 600u);
  }
  EXPECT_EQ(store.Cache().MakeTextures(batch)[1].width, 4u);

  // A picture path the store does not hold gives nothing, and is not looked for anywhere.
  EXPECT_TRUE(store.GetImage(DS_ImageFileLink(u"c:\\photos\\sky.jpg", 5)).frames.empty());

  // A library that could not be loaded is not remembered as missing.
  data_.PutLibrary("late.dll", {{"DDS", 7, Png(4, 4)}});
  EXPECT_EQ(store.GetImage(link).frames.size(), 1u);
}

TEST_F(StorePictures, RecordsWithoutBytesReadOnlyBareNamesFromTheDataFolders) {
  data_.PutFile("pic.png", Png(4, 4));
  std::filesystem::create_directories(data_.Path() / "sub");
  data_.PutFile("sub/pic.png", Png(4, 4));
  DS_DocResManager store(device_.get());

  const TextureInfo first = store.MakeTexture(FileRecord(u"pic.png", {}));
  ASSERT_TRUE(first.texture);
  EXPECT_EQ(first.width, 4u);
  EXPECT_EQ(store.MakeTexture(FileRecord(u"pic.png", {})).texture, first.texture) << "cached by path";

  const std::u16string absolute = (data_.Path() / "pic.png").u16string();
  for (const std::u16string& path : std::vector<std::u16string>{u"../pic.png", absolute, u"sub/pic.png", u"sub\\pic.png"}) {
    EXPECT_EQ(store.MakeTexture(FileRecord(path, {})).texture, nullptr) << std::string(path.begin(), path.end());
  }
}

TEST_F(StorePictures, AddedPicturesGetLinksTheStoreResolves) {
  DS_DocResManager store(device_.get());
  SetCurrentResourceManager(&store);

  const ResourceRecord leaf = FileRecord(u"leaf.png", Png(4, 2));
  const std::unique_ptr<DS_ImageFileLink> first = store.AddImage(leaf);
  const std::unique_ptr<DS_ImageFileLink> second = store.AddImage(leaf);
  EXPECT_EQ(first->Name(), u"leaf.png");
  EXPECT_EQ(second->Number(), first->Number() + 1);
  const FrameSet& image = first->GetImage();
  ASSERT_EQ(image.frames.size(), 1u);
  EXPECT_TRUE(image.frames[0]);
  EXPECT_EQ(image.width, 4u);
  EXPECT_EQ(store.FileRecords().at(first->Key()).size(), 1u);

  const std::unique_ptr<DS_ImageFileLink> library = store.AddImage(LibraryRecord(u"common_res.dll", 93, Png(2, 2)));
  EXPECT_EQ(library->Key(), (FileKey{u"common_res.dll", 93}));

  const std::unique_ptr<DS_ImageFileLink> sparks =
      store.AddFrameSet({FileRecord(u"s0.png", Png(2, 2)), FileRecord(u"s1.png", Png(4, 4))}, {0.1f, 0.3f});
  const FrameSet& frames = sparks->GetImage();
  EXPECT_EQ(frames.frames.size(), 2u);
  EXPECT_EQ(frames.delays, (std::vector<float>{0.1f, 0.3f}));
  EXPECT_EQ(frames.width, 4u);

  const std::size_t images = store.Images().size();
  EXPECT_TRUE(store.AddFrameSet({}, {0.1f})->Empty()) << "no records, nothing to link";
  EXPECT_EQ(store.Images().size(), images);
}

TEST_F(StorePictures, EachStoreMakesItsOwnTexturesAndTheProgramsOwnPicturesComeByID) {
  data_.PutLibrary("common_res.dll", {{"DDS", 5, Png(4, 4)}});
  DS_DocResManager one(device_.get()), two(device_.get());
  const DS_ImageFileLink link(u"common_res.dll", 5);
  const TexturePtr a = one.GetImage(link).frames.at(0), b = two.GetImage(link).frames.at(0);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b) << "render units never share what their stores made";

  const TexturePtr config = one.GetOwnTexture(120);  // the configuration picture the program carries
  ASSERT_TRUE(config);
  EXPECT_GT(config->GetLevelCount(), 1u) << "the program's own pictures have their full mip chain";
  EXPECT_EQ(one.GetOwnTexture(120), config);
  EXPECT_EQ(one.GetOwnTexture(54), nullptr) << "an id the program does not carry";
}
