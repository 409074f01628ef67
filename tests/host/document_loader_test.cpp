// Loading documents without a device: the slide show, its tracks and the store's tables as read, and
// every way a document can fail to load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "document/load_error.h"
#include "host/document_loader.h"
#include "platform/files/mapped_file.h"
#include "slideshow/ds_slideshow_light.h"
#include "tools/document_builder.h"

namespace {

DocumentDescription TwoSlidesThreeTracks() {
  DocumentDescription d;
  d.slides = {{.fadeIn = 0, .fadeOut = 0, .display = 180, .tag = 3, .name = u"Slide 1",
               .picturePath = u"C:\\pictures\\lake.jpg", .pictureNumber = 1262304000},
              {.fadeIn = 1, .fadeOut = 2, .display = 10, .tag = 0, .name = u"Slide 2",
               .picturePath = u"C:\\pictures\\hill.jpg", .pictureNumber = 7, .motion = 1, .zoom = 130, .speed = 25}};
  d.tracks = {{u"One", u"C:\\music\\one.mp3", {1, 2, 3}},
              {u"Two", u"two.ogg", std::vector<std::uint8_t>(300, 7)},
              {u"Three", u"", {}}};
  d.pictures = {{u"C:\\pictures\\lake.jpg", 1262304000, {0xFF, 0xD8, 0xFF}},
                {u"C:\\pictures\\hill.jpg", 7, {0x89, 'P', 'N', 'G'}}};
  return d;
}

// The loader's failure: MediaLoadError with the media-load code.
void ExpectLoadFails(std::span<const std::uint8_t> bytes) {
  try {
    LoadDocument(bytes);
    ADD_FAILURE() << "loaded";
  } catch (const MediaLoadError& e) {
    EXPECT_EQ(e.code(), ErrMediaLoad);
  }
}

// `bytes` with the first UTF-16 occurrence of `from` replaced by `to` (same length).
std::vector<std::uint8_t> Renamed(std::vector<std::uint8_t> bytes, std::u16string_view from, std::u16string_view to) {
  std::vector<std::uint8_t> f, t;
  for (const char16_t c : from) f.insert(f.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8)});
  for (const char16_t c : to) t.insert(t.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8)});
  const auto at = std::search(bytes.begin(), bytes.end(), f.begin(), f.end());
  EXPECT_NE(at, bytes.end());
  if (at != bytes.end()) std::copy(t.begin(), t.end(), at);
  return bytes;
}

class DocumentLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentResourceManager(nullptr); }
  void TearDown() override { SetCurrentResourceManager(nullptr); }
};

TEST_F(DocumentLoaderTest, ReadsSlidesTracksAndStoreAndMakesTheStoreCurrent) {
  const std::vector<std::uint8_t> bytes = BuildDocument(TwoSlidesThreeTracks());
  const LoadedDocument doc = LoadDocument(bytes);
  ASSERT_TRUE(doc.show);
  ASSERT_TRUE(doc.store);
  EXPECT_EQ(CurrentResourceManager(), doc.store.get());

  ASSERT_EQ(doc.show->slides.size(), 2u);
  const DS_SlideContainer& first = *doc.show->slides[0];
  EXPECT_EQ(first.fadeInTime.Get(), 0u);
  EXPECT_EQ(first.displayTime.Get(), 180u);
  EXPECT_EQ(first.slideTag.Get(), 3);
  EXPECT_EQ(first.slideName.Get(), u"Slide 1");
  EXPECT_EQ(first.layer->pictureLink.Name(), u"C:\\pictures\\lake.jpg");
  EXPECT_EQ(first.layer->pictureLink.Number(), 1262304000);
  const DS_SlideContainer& second = *doc.show->slides[1];
  EXPECT_EQ(second.fadeOutTime.Get(), 2u);
  EXPECT_EQ(second.layer->camera.motion.Get(), 1);
  EXPECT_EQ(second.layer->camera.zoom.Get(), 130u);
  EXPECT_EQ(second.layer->camera.speed.Get(), 25u);

  ASSERT_EQ(doc.show->audioFiles.size(), 3u);
  EXPECT_EQ(doc.show->audioFiles[0]->title, u"One");
  EXPECT_EQ(doc.show->audioFiles[0]->file.name, u"C:\\music\\one.mp3");
  EXPECT_EQ(doc.show->audioFiles[0]->file.data, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(doc.show->audioFiles[1]->file.data.size(), 300u);
  EXPECT_TRUE(doc.show->audioFiles[2]->file.data.empty());

  // Stored pictures move from ImageFiles to the records of every file the store knows.
  EXPECT_TRUE(doc.store->Stored().imageFiles.empty());
  ASSERT_EQ(doc.store->FileRecords().size(), 2u);
  EXPECT_EQ(doc.store->FileRecords().at(FileKey{u"C:\\pictures\\hill.jpg", 7}).at(0).data.size(), 4u);
}

// The header is read and not compared with anything, so any text loads the same show.
TEST_F(DocumentLoaderTest, AnyHeaderTextLoads) {
  for (const ds_string header : {u"ZEL v 4.0.0", u"XYZ", u"", u"\u00dcberschrift \u2713\n\t{}<>", u"\uFFFF\u0001"}) {
    DocumentDescription d = TwoSlidesThreeTracks();
    d.header = header;
    const LoadedDocument doc = LoadDocument(BuildDocument(d));
    ASSERT_EQ(doc.show->slides.size(), 2u) << ToUtf8(header);
    EXPECT_EQ(doc.show->slides[1]->slideName.Get(), u"Slide 2");
    EXPECT_EQ(doc.show->audioFiles.size(), 3u);
  }
}

// Bytes that could never begin a document are told apart from a damaged one; an unusual but readable
// beginning (any header, another name for the show's class) still loads.
TEST_F(DocumentLoaderTest, BytesThatCannotBeginADocumentAreNone) {
  const std::string text = "Hello, this is a letter and no document at all.\n";
  std::vector<std::uint8_t> noise(4000);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 11);
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // A readable header, then a class name with characters no class name holds.
  std::vector<std::uint8_t> oddName = {0xFF, 0xFE, 0xFF, 1, 'A', 0, 0xFF, 0xFE, 0xFF, 2, ' ', 0, '!', 0, 1, 0, 0, 0};
  const std::vector<std::vector<std::uint8_t>> cases = {{text.begin(), text.end()}, noise, png, oddName};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_THROW(LoadDocument(cases[i]), NotADocumentError);
  }
  const std::vector<std::uint8_t> bytes = BuildDocument(TwoSlidesThreeTracks());
  EXPECT_EQ(LoadDocument(Renamed(bytes, u"DS_SlideShow_Light", u"Another_Show_Class")).show->slides.size(), 2u);
  // A document cut inside its slides is damaged, not "no document".
  try {
    LoadDocument(std::span(bytes).first(bytes.size() / 2));
    ADD_FAILURE() << "loaded";
  } catch (const NotADocumentError&) {
    ADD_FAILURE() << "called no document";
  } catch (const MediaLoadError&) {
  }
}

// Each render unit loads its own copy; the store loaded last is the current one.
TEST_F(DocumentLoaderTest, SecondLoadIsIndependentAndItsStoreBecomesCurrent) {
  const std::vector<std::uint8_t> bytes = BuildDocument(TwoSlidesThreeTracks());
  const LoadedDocument a = LoadDocument(bytes);
  const LoadedDocument b = LoadDocument(bytes);
  EXPECT_NE(a.show.get(), b.show.get());
  EXPECT_NE(a.show->slides[0].get(), b.show->slides[0].get());
  EXPECT_NE(a.store.get(), b.store.get());
  EXPECT_EQ(CurrentResourceManager(), b.store.get());
}

// A store that goes while it is current takes the setting with it; another unit's current store stays.
TEST_F(DocumentLoaderTest, DocumentThatGoesLeavesNoCurrentStoreBehind) {
  const std::vector<std::uint8_t> bytes = BuildDocument(TwoSlidesThreeTracks());
  auto a = std::make_unique<LoadedDocument>(LoadDocument(bytes));
  {
    const LoadedDocument b = LoadDocument(bytes);
    EXPECT_EQ(CurrentResourceManager(), b.store.get());
  }
  EXPECT_EQ(CurrentResourceManager(), nullptr);
  SetCurrentResourceManager(a->store.get());
  LoadedDocument c = LoadDocument(bytes);
  c = LoadedDocument();  // the current store goes by assignment too
  EXPECT_EQ(CurrentResourceManager(), nullptr);
  SetCurrentResourceManager(a->store.get());
  LoadDocument(bytes);  // made current, then dropped at once
  EXPECT_EQ(CurrentResourceManager(), nullptr);
  a.reset();
}

TEST_F(DocumentLoaderTest, MissingOrEmptyDocumentFails) {
  ExpectLoadFails({});
  // This test program carries no document of its own.
  EXPECT_THROW(LoadDocument(), MediaLoadError);
}

// A document cut anywhere ends inside a value: nothing after the store's last table is optional.
TEST_F(DocumentLoaderTest, EveryTruncationFailsAndLeavesNothingCurrent) {
  const std::vector<std::uint8_t> bytes = BuildDocument(TwoSlidesThreeTracks());
  DS_DocResManager before(nullptr);
  SetCurrentResourceManager(&before);
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    SCOPED_TRACE(size);
    ExpectLoadFails(std::span(bytes).first(size));
    ASSERT_EQ(CurrentResourceManager(), &before);
  }
  // Bytes after the store are not looked at.
  std::vector<std::uint8_t> longer = bytes;
  longer.insert(longer.end(), {1, 2, 3, 4});
  EXPECT_EQ(LoadDocument(longer).show->slides.size(), 2u);
}

TEST_F(DocumentLoaderTest, UnknownClassOrMissingSlidesFail) {
  const std::vector<std::uint8_t> bytes = BuildDocument(TwoSlidesThreeTracks());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  DocumentDescription noSlides = TwoSlidesThreeTracks();
  noSlides.slides.clear();
  const Case cases[] = {
      // A slide whose layer class no registry knows is a slide without a layer.
      {"unknown layer class", Renamed(bytes, u"DS_2D_Light", u"DS_3D_Light")},
      {"layer name in other case", Renamed(bytes, u"DS_2D_Light", u"ds_2d_light")},
      // The text ends at its first U+0000, so this reads as "DS_FireFX": a name of another registry.
      {"constructor class as a layer", Renamed(bytes, u"DS_2D_Light", std::u16string_view(u"DS_FireFX\0\0", 11))},
      {"unknown slide class", Renamed(bytes, u"DS_SlideContainer", u"DS_SlideContainex")},
      {"show without slides", BuildDocument(noSlides)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectLoadFails(c.bytes);
  }
}

}  // namespace

namespace {

TEST(DocumentInPlace, AMappedDocumentFilesRecordsReferIntoItAndKeepItMapped) {
  DocumentDescription d;
  const std::vector<std::uint8_t> picture(300, 0x42);  // bytes are kept, not decoded, without a device
  d.pictures = {{u"p.jpg", 7, picture}};
  d.slides = {{.display = 5, .name = u"S", .picturePath = u"p.jpg", .pictureNumber = 7}};
  const std::vector<std::uint8_t> bytes = BuildDocument(d);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "tessaloom-in-place-test.dds";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

  std::shared_ptr<const MappedFile> mapped = MappedFile::Map(file);
  ASSERT_TRUE(mapped);
  const std::span<const std::uint8_t> in = mapped->Bytes();
  LoadedDocument doc = LoadDocument(in, mapped);
  mapped.reset();  // the store's records keep the mapping
  std::filesystem::remove(file);
  const FileBytes& data = doc.store->FileRecords().at({u"p.jpg", 7}).at(0).data;
  EXPECT_TRUE(data.IsView());
  EXPECT_GE(data.data(), in.data());
  EXPECT_LE(data.data() + data.size(), in.data() + in.size());
  EXPECT_EQ(data, picture);

  // Without an owner the bytes are the caller's only for the load: the store copies them.
  LoadedDocument copied = LoadDocument(bytes);
  const FileBytes& own = copied.store->FileRecords().at({u"p.jpg", 7}).at(0).data;
  EXPECT_FALSE(own.IsView());
  EXPECT_EQ(own, picture);
  doc = LoadedDocument{};
  copied = LoadedDocument{};
  SetCurrentResourceManager(nullptr);
}

TEST(DocumentInPlace, AFileCutShortWhileMappedReadsAsZerosPastItsNewEndInsteadOfEndingTheProcess) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "tessaloom-cut-short-test.dds";
  const std::size_t page = 4096;
  const std::vector<std::uint8_t> bytes(3 * page, 0xAB);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::shared_ptr<const MappedFile> mapped = MappedFile::Map(file);
  ASSERT_TRUE(mapped);
  std::filesystem::resize_file(file, page);  // as another program writing the file over in place would
  const volatile std::uint8_t* in = mapped->Bytes().data();
  EXPECT_EQ(in[10], 0xAB);
  EXPECT_EQ(in[2 * page + 10], 0);  // SIGBUS without the guard
  EXPECT_EQ(in[page + 1], 0);
  mapped.reset();
  std::filesystem::remove(file);
}

TEST(DocumentInPlace, AFileThatCannotBeMappedSaysWhy) {
  std::string error;
  EXPECT_FALSE(MappedFile::Map("/nonexistent/tessaloom.dds", &error));
  EXPECT_NE(error.find("/nonexistent/tessaloom.dds"), std::string::npos);
  EXPECT_FALSE(MappedFile::Map(std::filesystem::temp_directory_path(), &error));  // a folder
}

}  // namespace
