// Slides and slide shows as documents: their stored fields, building the runtime objects, the order of
// a frame's work, and the documents that must end the load with the media error.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/class_registry.h"
#include "document/load_error.h"
#include "show_fixtures.h"

namespace {

std::vector<std::string>* g_log = nullptr;  // what the test objects and layer did, in order
void Log(const std::string& entry) {
  if (g_log != nullptr) g_log->push_back(entry);
}

// A runtime object that logs its calls and answers NeedsBackground with a stored value.
class LoggingObject final : public DS_ABObj {
 public:
  LoggingObject(std::unique_ptr<DS_ABObj_Constructor> clone, int id, int needs, const PictureFrame& frame)
      : DS_ABObj(std::move(clone)), id_(id), needs_(needs), frameAtCreation(frame) {}
  void Render(DS_2D_Light&) override { Log("render " + std::to_string(id_)); }
  void Update(float) override { Log("update " + std::to_string(id_)); }
  void Reposition() override {}
  int NeedsBackground() override { return needs_; }

 private:
  int id_;
  int needs_;

 public:
  PictureFrame frameAtCreation;  // the picture frame published while the slide built the object
};

// A constructor with two fields of its own before the constructor base section.
class TestObjectCtor final : public DS_ABObj_Constructor {
 public:
  TestObjectCtor() = default;
  TestObjectCtor(int objectId, int objectNeeds) : id(objectId), needs(objectNeeds) {}
  void Read(DS_IOF_Virtual& ar, std::uint32_t) {
    ar.ReadInt(id);
    ar.ReadInt(needs);
    ReadConstructorSection(ar);
  }
  void Write(DS_IOF_Virtual& ar) const override {
    WriteObjectHeader(ar, u"TestObjectCtor", 1);
    ar.WriteInt(id);
    ar.WriteInt(needs);
    WriteConstructorSection(ar);
  }
  std::unique_ptr<DS_ABObj> CreateObject() override {
    auto clone = std::make_unique<TestObjectCtor>(id, needs);
    clone->name = name;
    return std::make_unique<LoggingObject>(std::move(clone), id, needs, CurrentPictureFrame());
  }
  int id = 0;
  int needs = 0;
};

// A plain layer that logs the calls a slide makes on it.
class LoggingLayer final : public DS_2D_Light {
 public:
  void Update(float time) override {
    Log("layer update");
    DS_2D_Light::Update(time);
  }
  void Render() override { Log("layer render"); }
  void BeginBackgroundCopy() override { Log("begin copy"); }
};

class SlideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterShowClasses();
    Register<TestObjectCtor>(ConstructorRegistry(), u"TestObjectCtor");
    g_log = &log_;
  }
  void TearDown() override { g_log = nullptr; }

  // A stored slide with the given constructors.
  static CountedPtr<DS_SlideContainer> SlideWith(std::vector<std::pair<int, int>> objects) {
    auto slide = MakeSlide(1, 10, 1);
    for (auto [id, needs] : objects) slide->constructors.push_back(std::make_unique<TestObjectCtor>(id, needs));
    return slide;
  }

  std::vector<std::string> log_;
};

TEST_F(SlideTest, AStoredSlideReadsItsFieldsAndKeepsItsTag) {
  DS_SlideShow_Light show;
  auto slide = SlideWith({{7, 0}, {8, 1}});
  slide->fadeInTime.Set(0);
  slide->fadeOutTime.Set(0);
  slide->displayTime.Set(180);
  slide->slideTag.Set(3);
  slide->slideName.Set(u"Slide 1");
  slide->constructors[1]->name = u"the second";
  slide->layer->pictureLink.Set(u"C:\\pictures\\lake.jpg", 1234567890123);
  slide->layer->camera.motion.Set(1);
  slide->layer->camera.zoom.Set(140);
  show.slides.push_back(slide);
  auto audio = std::make_shared<DS_AudioFile>();
  audio->title = u"Track";
  audio->file.name = u"C:\\music\\track.mp3";
  audio->file.data = {1, 2, 3};
  show.audioFiles.push_back(audio);

  const std::vector<std::uint8_t> bytes = Store(show);
  const auto read = ReadShow(bytes);
  ASSERT_EQ(read->slides.size(), 1u);
  const DS_SlideContainer& s = *read->slides[0];
  EXPECT_EQ(s.fadeInTime.Get(), 0u);
  EXPECT_EQ(s.fadeOutTime.Get(), 0u);
  EXPECT_EQ(s.displayTime.Get(), 180u);
  EXPECT_EQ(s.slideTag.Get(), 3);
  EXPECT_EQ(s.slideName.Get(), u"Slide 1");
  ASSERT_TRUE(s.layer);
  EXPECT_EQ(s.layer->pictureLink.Name(), u"C:\\pictures\\lake.jpg");
  EXPECT_EQ(s.layer->pictureLink.Number(), 1234567890123);
  EXPECT_EQ(s.layer->camera.motion.Get(), 1);
  EXPECT_FLOAT_EQ(s.layer->camera.zoom.Result(), 1.4f);
  ASSERT_EQ(s.constructors.size(), 2u);
  const auto& second = dynamic_cast<const TestObjectCtor&>(*s.constructors[1]);
  EXPECT_EQ(second.id, 8);
  EXPECT_EQ(second.needs, 1);
  EXPECT_EQ(second.name, u"the second");
  ASSERT_EQ(read->audioFiles.size(), 1u);
  EXPECT_EQ(read->audioFiles[0]->title, u"Track");
  EXPECT_EQ(read->audioFiles[0]->file.data, (std::vector<std::uint8_t>{1, 2, 3}));

  // The store routine mirrors the reader: storing what was read gives the same bytes.
  EXPECT_EQ(Store(*read), bytes);
}

TEST_F(SlideTest, LayerRecordsOfEveryVersionRead) {
  // Version 1 stores nothing of its own, 2 adds the picture link, 3 the camera record.
  struct Case {
    std::uint32_t version;
    ds_string expectedName;
    int expectedMotion;
  };
  for (const Case& c : {Case{1, u"common_res.dll", 0}, Case{2, u"picture.png", 0}, Case{3, u"picture.png", 1}}) {
    ArchiveWriter writer;
    WriteObjectHeader(writer, u"DS_2D_Light", c.version);
    if (c.version >= 2) {
      writer.WriteString(u"picture.png");
      writer.WriteInt64(42);
    }
    if (c.version >= 3) {
      DSM_Camera camera;
      camera.motion.Set(1);
      camera.Write(writer);
    }
    writer.WriteDword(0xABCD);  // what follows the layer must be left for the next reader
    ResourceBuffer buffer(writer.Bytes());
    ArchiveReader ar(buffer);
    const auto layer = ReadLayer(ar);
    EXPECT_EQ(layer->pictureLink.Name(), c.expectedName) << "version " << c.version;
    EXPECT_EQ(layer->pictureLink.Number(), c.version >= 2 ? 42 : 5);
    EXPECT_EQ(layer->camera.motion.Get(), c.expectedMotion);
    std::uint32_t next = 0;
    ar.ReadDword(next);
    EXPECT_EQ(next, 0xABCDu);
  }
}

TEST_F(SlideTest, BuildTurnsConstructorsIntoObjectsOnALayerLaidOutAtOneByOne) {
  auto slide = SlideWith({{1, 0}, {2, 0}});
  slide->Build();
  EXPECT_TRUE(slide->constructors.empty());
  ASSERT_EQ(slide->objects.size(), 2u);
  for (const auto& object : slide->objects) {
    EXPECT_EQ(object.use_count(), 1) << "every runtime object belongs to the slide";
    // Laid out at 1 × 1 before the objects are made: ratios of 1 (the target stands for the back buffer
    // without a device) and a fitted quad one pixel wide.
    const PictureFrame& frame = dynamic_cast<LoggingObject&>(*object).frameAtCreation;
    EXPECT_FLOAT_EQ(frame.ratioX, 1.0f) << "objects are made with the slide's picture frame published";
    EXPECT_FLOAT_EQ(frame.quad[2].x, 1.0f);
  }
  EXPECT_EQ(slide->layer->Width(), 1u);
  EXPECT_EQ(slide->layer->Height(), 1u);
  EXPECT_EQ(CurrentPictureFrame().ratioX, 0.0f) << "published only while the slide works";

  auto empty = SlideWith({});
  empty->Build();
  EXPECT_TRUE(empty->objects.empty());
}

TEST_F(SlideTest, UpdateReachesTheLayerFirstAndRenderDrawsObjectsLastToFirst) {
  struct Case {
    std::vector<std::pair<int, int>> objects;  // id, NeedsBackground answer
    bool copies;                               // whether a background copy starts
  };
  const Case cases[] = {
      {{{1, 0}, {2, 0}, {3, 0}}, false},
      {{{1, 0}, {2, 1}, {3, 0}}, true},
      {{{1, 2}, {2, 1}, {3, 0}}, true},  // copies start once per frame however many are needed
      {{}, false},
  };
  for (const Case& c : cases) {
    auto slide = MakeSlide(1, 10, 1);
    slide->layer = std::make_shared<LoggingLayer>();
    for (auto [id, needs] : c.objects) slide->constructors.push_back(std::make_unique<TestObjectCtor>(id, needs));
    slide->Build();
    log_.clear();
    slide->Update(1.0f);
    slide->Render();
    std::vector<std::string> expected = {"layer update"};
    for (auto [id, needs] : c.objects) expected.push_back("update " + std::to_string(id));
    if (c.copies) expected.push_back("begin copy");
    expected.push_back("layer render");
    for (auto it = c.objects.rbegin(); it != c.objects.rend(); ++it) expected.push_back("render " + std::to_string(it->first));
    EXPECT_EQ(log_, expected);
  }
}

// [SECTION] Documents that cannot be played

std::vector<std::uint8_t> ShowBytes(const DS_SlideShow_Light& show) { return Store(show); }

TEST_F(SlideTest, DocumentsThatCannotBePlayedEndTheLoadWithTheMediaError) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  {
    DS_SlideShow_Light empty;
    cases.push_back({"a slide show without slides", ShowBytes(empty)});
  }
  {
    // A slide whose layer class nobody registered.
    ArchiveWriter w;
    WriteObjectHeader(w, u"DS_SlideShow_Light", 1);
    w.WriteDword(1);
    WriteObjectHeader(w, u"DS_SlideContainer", 1);
    for (unsigned v : {1u, 1u, 10u}) w.WriteUInt(v);
    w.WriteInt(0);
    w.WriteString(u"Slide 1");
    WriteObjectHeader(w, u"DS_NoSuchLight", 3);
    w.WriteString(u"picture.png");
    w.WriteInt64(1);
    w.WriteDword(0);
    w.WriteDword(0);
    cases.push_back({"a slide whose layer is of an unknown class (so it has no layer)", w.TakeBytes()});
  }
  {
    ArchiveWriter w;
    WriteObjectHeader(w, u"DS_SlideShow_Light", 1);
    w.WriteDword(1);
    WriteObjectHeader(w, u"DS_NoSuchSlide", 1);
    cases.push_back({"a slide of an unknown class", w.TakeBytes()});
  }
  {
    DS_SlideShow_Light show;
    show.slides.push_back(SlideWith({{1, 0}}));
    std::vector<std::uint8_t> bytes = ShowBytes(show);
    // Rename the constructor's class: "TestObjectCtor" → "TestObjectCtos".
    const std::u16string from = u"TestObjectCtor";
    const std::vector<std::uint8_t> pattern(reinterpret_cast<const std::uint8_t*>(from.data()),
                                            reinterpret_cast<const std::uint8_t*>(from.data() + from.size()));
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    ASSERT_NE(at, bytes.end());
    at[static_cast<std::ptrdiff_t>(pattern.size()) - 2] = 's';
    cases.push_back({"a slide object of an unknown class", bytes});
  }
  {
    ArchiveWriter w;
    WriteObjectHeader(w, u"DS_SlideShow_Light", 1);
    w.WriteDword(0xFFFFFFFF);
    cases.push_back({"a slide count far beyond the bytes", w.TakeBytes()});
  }
  for (const Case& c : cases) {
    EXPECT_THROW(ReadShow(c.bytes), MediaLoadError) << c.name;
  }
}

TEST_F(SlideTest, EveryTruncationOfAShowEndsTheLoadWithTheMediaError) {
  DS_SlideShow_Light show;
  show.slides.push_back(SlideWith({{1, 0}, {2, 1}}));
  show.slides.push_back(SlideWith({}));
  auto audio = std::make_shared<DS_AudioFile>();
  audio->file.data = {9, 8, 7, 6};
  show.audioFiles.push_back(audio);
  const std::vector<std::uint8_t> bytes = ShowBytes(show);
  ASSERT_NO_THROW(ReadShow(bytes));
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_THROW(ReadShow(std::span(bytes.data(), size)), MediaLoadError) << "cut at " << size << " of " << bytes.size();
  }
}

TEST_F(SlideTest, ASlideWithoutALayerCannotBeBuilt) {
  DS_SlideShow_Light show;
  show.slides.push_back(MakeSlide(1, 1, 1));
  show.slides.push_back(std::make_shared<DS_SlideContainer>());
  EXPECT_THROW(show.BuildSlides(), MediaLoadError);
  show.Update(0.0f);  // the first slide still plays; the one without a layer is never made current
  show.Update(100.0f);
  EXPECT_EQ(show.currentSlide, show.slides[0]);
}

}  // namespace
