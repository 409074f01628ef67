// tessaloom-doc build as a program: scene descriptions to documents, dumps built back byte for byte, and
// bad descriptions refused with one line and no file written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/image/image_encoder.h"
#include "tests/host/wav_tracks.h"
#include "tests/tools/tool_run.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test: CTest runs the tests of this program side by side.
fs::path Folder() {
  // The folder is named after the running test, so a second call within one test returns the same
  // path, emptied again. BadDescriptionsWriteNothing relies on this to start each case clean.
  const fs::path dir = fs::path(::testing::TempDir()) /
                       (std::string("scene-build-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs the tool with its standard error sent to a file beside dir, not inside it, so tests that
// look through dir find no file of the harness. The folder's name is part of the file's name,
// which keeps tests running side by side apart. The arguments are one string, so callers put
// quotes round the paths themselves.
ToolRun Tool(const fs::path& dir, const std::string& arguments) {
  const fs::path errFile = dir.parent_path() / (dir.filename().string() + "-stderr.txt");
  return RunTool(std::string(TESSALOOM_DOC) + " " + arguments, errFile.string());
}

// An ofstream creates no folders, so the caller makes the parent first. An existing file is
// replaced. Binary mode keeps the bytes exact, which the sizes and byte comparisons in these tests
// depend on.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
// A file that cannot be opened reads as empty, and two empty results would compare equal. The
// tests therefore assert the tool's exit code before they compare its output files.
std::vector<std::uint8_t> Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A small PNG: a horizontal ramp, different for each seed.
std::vector<std::uint8_t> Png(int seed) {
  std::vector<std::uint8_t> rgb(16 * 8 * 3);
  // The cast wraps at 256: with seed 0, index 37 gives 259 and is stored as 3. A seed shifts the
  // whole ramp by 40, and the shift first repeats at seed 32 (32 * 40 = 5 * 256), far above the
  // seeds used here.
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(seed) * 40);
  return EncodePng(rgb, 16, 8);
}

// Two pictures, a track and a scene that uses every kind of key: a picture by path with and without its
// number, a picture link to a table entry, a camera, times, tags, names and a header, and objects with
// some fields given (a texture by path, a view rectangle's edges in part) and the rest left to defaults.
void WriteSmallScene(const fs::path& dir) {
  fs::create_directories(dir / "pictures");
  Write(dir / "pictures" / "a.png", Png(1));
  Write(dir / "b.png", Png(2));
  Write(dir / "tune.wav", music_test::SineWav(440.0, 0.5, 0.1));
  // The name "c.png" exists only as a key in the images table, where its bytes come from b.png.
  // Slide three and the rain refer to that entry by name and number, so no file called c.png is
  // needed on disk.
  Write(dir / "scene.json", R"({
    "header": "ZEL v 4.0.0",
    "slides": [
      {"fadeIn": 1, "fadeOut": 2, "displayTime": 7, "tag": 3, "name": "First",
       "layer": {"picture": "pictures/a.png", "camera": {"motion": 1, "zoom": 125, "speed": 40}}},
      {"name": "Second", "layer": {"picture": {"file": "b.png", "number": 42}}},
      {"name": "Third", "layer": {"pictureLink": {"name": "c.png", "number": 7}},
       "objects": [{"class": "DS_FlowConstructor", "name": "Leaves", "direction": 250, "flowSpeed": 30.5,
                    "count": 40, "texture": {"file": "b.png", "number": 42}, "top": 0.25,
                    "rectangle": {"top": 90}},
                   {"class": "DS_RainConstructor", "count": 100, "texture": {"name": "c.png", "number": 7}}]}
    ],
    "audio": [{"title": "Tune", "source": "tune.wav"}],
    "resources": {"images": [{"name": "c.png", "number": 7, "records": [{"source": "b.png"}]}],
                  "frameDelays": [{"name": "c.png", "number": 7, "delays": [0.5]}]}
  })");
}

// Goes scene, first.dds, dump with extracted files, second.dds, and compares the two documents
// byte by byte. The checks on the dump in between show that the values are right and not merely
// stable, since a field dropped in the first build would be missing from both documents.
TEST(SceneBuild, DumpBuiltAgainIsTheSameDocument) {
  const fs::path dir = Folder();
  WriteSmallScene(dir);
  const ToolRun first = Tool(dir, "build '" + (dir / "scene.json").string() + "' -o '" + (dir / "first.dds").string() + "'");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.err, "");

  const ToolRun dump = Tool(dir, "dump '" + (dir / "first.dds").string() + "' --extract '" + (dir / "x").string() + "'");
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  const auto json = nlohmann::json::parse(dump.out);
  // With --extract the same description goes to standard output and to scene.json in the extract
  // folder. The second build below starts from that file.
  EXPECT_EQ(json, nlohmann::json::parse(Read(dir / "x" / "scene.json")));
  // Values as given, defaults where none was, and a picture by path keyed by its modification time.
  const auto& slides = json["slides"];
  ASSERT_EQ(slides.size(), 3u);
  EXPECT_EQ(slides[0]["fadeIn"], 1);
  EXPECT_EQ(slides[0]["fadeOut"], 2);
  EXPECT_EQ(slides[0]["displayTime"], 7);
  EXPECT_EQ(slides[0]["tag"], 3);
  EXPECT_EQ(slides[0]["layer"]["camera"], nlohmann::json::parse(R"({"motion": 1, "zoom": 125, "speed": 40})"));
  // The picture was given without a number, so its link takes the file's modification time in
  // whole seconds. Reading it after the build works because nothing rewrites a.png in between. The
  // next slide's explicit 42 replaces the time.
  struct stat info {};
  ASSERT_EQ(stat((dir / "pictures" / "a.png").c_str(), &info), 0);
  EXPECT_EQ(slides[0]["layer"]["pictureLink"], nlohmann::json({{"name", "pictures/a.png"}, {"number", info.st_mtime}}));
  EXPECT_EQ(slides[1]["layer"]["pictureLink"], nlohmann::json({{"name", "b.png"}, {"number", 42}}));
  const auto& flow = slides[2]["objects"][0];
  EXPECT_EQ(flow["class"], "DS_FlowConstructor");
  EXPECT_EQ(flow["version"], 3);
  EXPECT_EQ(flow["name"], "Leaves");
  EXPECT_EQ(flow["direction"], 250);
  // 30.5 here and 0.25 and 0.5 below are exact in binary, so they come back equal even when stored
  // as floats.
  EXPECT_EQ(flow["flowSpeed"], 30.5);
  EXPECT_EQ(flow["count"], 40);
  // The object has a "top" of its own besides the one in its rectangle. The scene gives them
  // different values, 0.25 and 90, so that a mix-up of the two shows.
  EXPECT_EQ(flow["top"], 0.25);
  EXPECT_EQ(flow["rectangle"]["top"], 90);
  EXPECT_EQ(flow["rectangle"]["right"], 1);     // the default edge
  EXPECT_EQ(flow["speed"], 50);                 // defaults for what the scene left out
  EXPECT_EQ(flow["transparency"], 0);
  EXPECT_EQ(flow["texture"], nlohmann::json({{"name", "b.png"}, {"number", 42}}));
  const auto& rain = slides[2]["objects"][1];
  // The scene gives the rain just a count and a texture. Its direction, flow speed and orientation
  // must come from its own class, not from the flow object before it.
  EXPECT_EQ(rain["direction"], 270);  // the rain's own defaults
  EXPECT_EQ(rain["flowSpeed"], 2000.0);
  EXPECT_EQ(rain["orientation"], 1);
  EXPECT_EQ(json["audio"][0]["file"], "tune.wav");
  // Pictures are stored once per name and number. The layers, textures and table entry use three
  // distinct keys: a.png with its file time, b.png with 42 and c.png with 7. The flow's texture
  // therefore shares the entry of the second slide.
  EXPECT_EQ(json["resources"]["images"].size(), 3u);
  EXPECT_EQ(json["resources"]["frameDelays"][0]["delays"][0], 0.5);
  // The extracted files are the stored bytes.
  EXPECT_EQ(Read(dir / "x" / json["audio"][0]["source"].get<std::string>()), Read(dir / "tune.wav"));

  // The extracted copies have new modification times, but the dumped picture links carry their
  // numbers, so the keys stay as they were and the bytes can match.
  const ToolRun second = Tool(dir, "build '" + (dir / "x" / "scene.json").string() + "' -o '" + (dir / "second.dds").string() + "'");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(Read(dir / "first.dds"), Read(dir / "second.dds"));
}

// 3D objects: a drift's file records take their bytes from "source" files, which a dump with --extract
// writes out again; butterflies and clocks keep their classes' defaults where the scene gives none.
TEST(SceneBuild, ObjectFileRecordsComeFromFilesAndGoBackOut) {
  const fs::path dir = Folder();
  Write(dir / "a.png", Png(1));
  // This text is 34 bytes long, the size expected in the dump. It is no real mesh and the build
  // still succeeds, so mesh bytes are stored without being parsed, unlike pictures and tracks,
  // which are checked.
  Write(dir / "leaf.x", std::string("xof 0303txt 0032 not really a mesh"));
  // A file record can be given in two ways. The mesh has a "source", the file its bytes are read
  // from, and a "path", the name stored with them. The texture has just a resource id and a
  // library, so no bytes are stored for it.
  Write(dir / "scene.json", R"({"slides": [{"layer": {"picture": {"file": "a.png", "number": 1}},
    "objects": [{"class": "DS_3D_in_2D_array_Constructor", "name": "Tumble", "count": 3, "direction": 90,
                 "meshFile": {"path": "leaf.x", "source": "leaf.x"},
                 "textureFile": {"id": 6, "library": "common_res.dll"}},
                {"class": "DS_ButterflyConstructor", "count": 2, "texture": {"file": "a.png", "number": 1},
                 "wingScale": 1.5},
                {"class": "DS_ClockConstructor", "clockRectangle": {"centreX": 100, "centreY": 80}}]}]})");
  ASSERT_EQ(Tool(dir, "build '" + (dir / "scene.json").string() + "' -o '" + (dir / "first.dds").string() + "'").exitCode, 0);
  const ToolRun dump = Tool(dir, "dump '" + (dir / "first.dds").string() + "' --extract '" + (dir / "x").string() + "'");
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  const auto json = nlohmann::json::parse(dump.out);
  const auto& objects = json["slides"][0]["objects"];
  EXPECT_EQ(objects[0]["name"], "Tumble");
  EXPECT_EQ(objects[0]["spin"], 100);
  EXPECT_EQ(objects[0]["meshFile"]["path"], "leaf.x");
  EXPECT_EQ(objects[0]["meshFile"]["size"], 34);
  EXPECT_EQ(Read(dir / "x" / objects[0]["meshFile"]["source"].get<std::string>()), Read(dir / "leaf.x"));
  // The whole record is compared, so an extra key would fail. A record without bytes has size 0
  // and no "source", which is why the rebuild below does not ask for a file for it.
  EXPECT_EQ(objects[0]["textureFile"], nlohmann::json::parse(R"({"id": 6, "library": "common_res.dll", "path": "", "size": 0})"));
  EXPECT_EQ(objects[1]["wingScale"], 1.5);
  EXPECT_EQ(objects[1]["bodyMesh"], nlohmann::json({{"name", "common_res.dll"}, {"number", 68}}));
  EXPECT_EQ(objects[2]["clockRectangle"]["centreX"], 100);
  EXPECT_EQ(objects[2]["size"], 400);
  const ToolRun again = Tool(dir, "build '" + (dir / "x" / "scene.json").string() + "' -o '" + (dir / "second.dds").string() + "'");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(Read(dir / "first.dds"), Read(dir / "second.dds"));
  // A dump without the files cannot give the record's bytes back, and nothing is written.
  Write(dir / "plain.json", Tool(dir, "dump '" + (dir / "first.dds").string() + "'").out);
  const ToolRun plain = Tool(dir, "build '" + (dir / "plain.json").string() + "' -o '" + (dir / "third.dds").string() + "'");
  EXPECT_NE(plain.exitCode, 0);
  // The plain dump still gives the mesh a size of 34 but no file to take the bytes from. The
  // picture's record lacks its file too; the slide's object is the one that must be named.
  EXPECT_NE(plain.err.find("objects[0].meshFile.source: missing"), std::string::npos) << plain.err;
  EXPECT_FALSE(fs::exists(dir / "third.dds"));
}

// The demo the player carries, built at build time from its scene file, dumped and built again.
TEST(SceneBuild, TheDemoBuildsBackTheSame) {
  const fs::path dir = Folder();
  const ToolRun dump = Tool(dir, std::string("dump '") + DEMO_DOCUMENT + "' --extract '" + (dir / "x").string() + "'");
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  const auto json = nlohmann::json::parse(dump.out);
  // A lower bound, so slides can be added to the demo without changing this test. The fades and
  // the single track below are fixed.
  EXPECT_GE(json["slides"].size(), 5u);
  std::size_t still = 0;  // slides whose camera stands still (one keeps a brush's mask in place)
  for (const auto& slide : json["slides"]) {
    EXPECT_EQ(slide["fadeIn"], 1);
    EXPECT_EQ(slide["fadeOut"], 1);
    if (slide["layer"]["camera"]["motion"] == 0) ++still;
  }
  EXPECT_LE(still, 1u) << "the demo's cameras wander";
  EXPECT_EQ(json["audio"].size(), 1u);
  const ToolRun build = Tool(dir, "build '" + (dir / "x" / "scene.json").string() + "' -o '" + (dir / "again.dds").string() + "'");
  ASSERT_EQ(build.exitCode, 0) << build.err;
  EXPECT_EQ(Read(DEMO_DOCUMENT), Read(dir / "again.dds"));
}

TEST(SceneBuild, DumpWithoutFilesBuildsOnlyWhenNothingIsStored) {
  const fs::path dir = Folder();
  WriteSmallScene(dir);
  ASSERT_EQ(Tool(dir, "build '" + (dir / "scene.json").string() + "' -o '" + (dir / "doc.dds").string() + "'").exitCode, 0);
  const ToolRun dump = Tool(dir, "dump '" + (dir / "doc.dds").string() + "'");
  ASSERT_EQ(dump.exitCode, 0);
  Write(dir / "plain.json", dump.out);
  const ToolRun run = Tool(dir, "build '" + (dir / "plain.json").string() + "' -o '" + (dir / "again.dds").string() + "'");
  EXPECT_NE(run.exitCode, 0);
  // The sizes are in the dump but the bytes are not. The image records have lost their sources as
  // well, yet the error expected here is the one for the track.
  // EveryParticleSystemBuildsFromItsFieldsAndDefaults shows the other half: a document that stores
  // no files does build from a plain dump.
  EXPECT_NE(run.err.find("audio[0].source: missing"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir / "again.dds"));
}

// Every refused description: exit code, one line on standard error that names the key or file, and an
// older output left as it was with no temporary file beside it.
TEST(SceneBuild, BadDescriptionsWriteNothing) {
  // Wraps the text of one layer into a scene with a single slide, so "{}" becomes {"slides":
  // [{"name": "One", "layer": {}}]}. The errors for these cases therefore start with
  // slides[0].layer.
  const auto slide = [](const std::string& layer) { return R"({"slides": [{"name": "One", "layer": )" + layer + "}]}"; };
  struct Case {
    const char* what;
    std::string scene;
    // Searched for as a part of the error line, so it may stop early: "slides[0].layer.picture ("
    // ends just before the file's name.
    std::string expected;
  };
  // A key is named by its full path with array indexes, so the author of a long scene can find it.
  // For "*.jpg" the match is text.jpg, and the error must name that file and not just the pattern.
  // In the size case a.png is longer than the stated 3 bytes, and the mismatch is refused instead
  // of the file being cut.
  const std::vector<Case> cases{
      {"typo in a key", slide(R"({"picture": "a.png", "camera": {"zoon": 120}})"), "slides[0].layer.camera.zoon: unknown key"},
      {"typo at the top", R"({"slide": []})", "slide: unknown key"},
      {"no slides", R"({"slides": []})", "slides: a scene needs at least one slide"},
      {"missing picture", slide(R"({"picture": "nowhere.jpg"})"), "slides[0].layer.picture: no such file"},
      {"picture that is not an image", slide(R"({"picture": "text.jpg"})"), "slides[0].layer.picture ("},
      {"wrong type", slide(R"({"picture": "a.png", "camera": {"zoom": "big"}})"), "slides[0].layer.camera.zoom: expected a whole number"},
      {"negative unsigned", slide(R"({"picture": "a.png", "camera": {"speed": -1}})"), "slides[0].layer.camera.speed: out of range"},
      {"stored file that is not an image",
       R"({"slides": [{"layer": {}}], "resources": {"images": [{"name": "a", "records": [{"source": "text.jpg"}]}]}})",
       "resources.images[0].records[0].source: not a picture"},
      {"size that does not match",
       R"({"slides": [{"layer": {}}], "resources": {"images": [{"name": "a", "records": [{"source": "a.png", "size": 3}]}]}})",
       "resources.images[0].records[0].size: 3 bytes"},
      {"not JSON", "{\"slides\": [", "not JSON"},
      {"track that is not music", R"({"slides": ["a.png"], "audio": [{"source": "text.jpg"}]})",
       "audio[0].source (text.jpg): not a sound track"},
      {"pattern that matches nothing", R"({"pictures": "holiday/*.jpg"})", "pictures: no file matches holiday/*.jpg"},
      {"slide pattern that matches nothing", R"({"slides": [{"pictures": "*.gif"}]})",
       "slides[0].pictures: no file matches *.gif"},
      {"picture from a pattern that is not one", R"({"pictures": ["a.png", "*.jpg"]})", "text.jpg"},
      {"unknown object class", R"({"slides": [{"layer": {}, "objects": [{"class": "DS_Nothing"}]}]})",
       "slides[0].objects[0].class: unknown slide object class \"DS_Nothing\""},
      {"object without a class", R"({"slides": [{"layer": {}, "objects": [{"count": 3}]}]})", "slides[0].objects[0].class: missing"},
      {"typo in an object's key", R"({"slides": [{"layer": {}, "objects": [{"class": "DS_FlowConstructor", "cuont": 3}]}]})",
       "slides[0].objects[0].cuont: unknown key"},
      {"wrong type in an object", R"({"slides": [{"layer": {}, "objects": [{"class": "DS_RainConstructor", "flowSpeed": "fast"}]}]})",
       "slides[0].objects[0].flowSpeed: expected a number"},
      {"sprite that is not an image",
       R"({"slides": [{"layer": {}, "objects": [{"class": "DS_FlowConstructor", "texture": "text.jpg"}]}]})",
       "slides[0].objects[0].texture ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = Folder();
    Write(dir / "a.png", Png(0));
    Write(dir / "text.jpg", std::string("just some words"));
    Write(dir / "scene.json", c.scene);
    // The output gets a folder of its own, apart from the scene and its pictures, so that the
    // count of entries at the end can be exactly 1.
    fs::create_directories(dir / "out");
    // A tool that opened its output before it had checked the scene would empty this file. The
    // text must still be there after the refusal.
    Write(dir / "out" / "doc.dds", std::string("older document"));
    const ToolRun run = Tool(dir, "build '" + (dir / "scene.json").string() + "' -o '" + (dir / "out" / "doc.dds").string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    std::ifstream older(dir / "out" / "doc.dds");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), std::istreambuf_iterator<char>()), "older document");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);
  }
}

// The short ways to give pictures: a folder, a bare path for a slide, and patterns; a folder builds the
// same document as a scene that names the same pictures by a pattern.
TEST(SceneBuild, FoldersPathsAndPatternsMakeSlides) {
  const fs::path dir = Folder();
  fs::create_directories(dir / "pictures" / "more");
  // b.png is written before a.PNG, so an order by creation would differ from the order by name
  // expected below. The capital extension checks that a folder build takes pictures whatever the
  // case of the extension.
  Write(dir / "pictures" / "b.png", Png(2));
  Write(dir / "pictures" / "a.PNG", Png(1));
  Write(dir / "pictures" / "notes.txt", std::string("not a picture, and not taken"));
  Write(dir / "pictures" / "more" / "c.png", Png(3));
  const fs::path folderDoc = dir / "folder.dds";
  const ToolRun folder = Tool(dir, "build '" + (dir / "pictures").string() + "' -o '" + folderDoc.string() + "'");
  ASSERT_EQ(folder.exitCode, 0) << folder.err;

  const ToolRun dump = Tool(dir, "dump '" + folderDoc.string() + "'");
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  const auto slides = nlohmann::json::parse(dump.out)["slides"];
  ASSERT_EQ(slides.size(), 2u);  // by name; neither the text file nor the subfolder's picture
  EXPECT_EQ(slides[0]["layer"]["pictureLink"]["name"], "a.PNG");
  EXPECT_EQ(slides[1]["layer"]["pictureLink"]["name"], "b.png");
  for (const auto& slide : slides) {
    EXPECT_EQ(slide["fadeIn"], 1);
    EXPECT_EQ(slide["fadeOut"], 1);
    EXPECT_EQ(slide["displayTime"], 8);
    // The camera must move, but which motion a slide gets is left open here.
    EXPECT_NE(slide["layer"]["camera"]["motion"], 0);
  }

  // The scene lies inside the pictures folder because names are stored relative to the scene file:
  // from there the pattern yields "a.PNG", as the folder build does. From the folder above it
  // would yield "pictures/a.PNG" and the documents would differ. The pictures are not rewritten
  // between the builds, so their modification times, and with them their numbers, agree too.
  Write(dir / "pictures" / "scene.json", R"({"pictures": "*.[pP][nN][gG]"})");
  ASSERT_EQ(Tool(dir, "build '" + (dir / "pictures" / "scene.json").string() + "' -o '" + (dir / "glob.dds").string() + "'")
                .exitCode, 0);
  EXPECT_EQ(Read(folderDoc), Read(dir / "glob.dds"));

  // Three ways to name pictures in one scene. The slides come out in the order of the list,
  // followed by those from "pictures", so a.PNG is last although it sorts first by name. The
  // fields beside a pattern go to the slide made from its match: 3 seconds and a still camera
  // instead of the defaults 8 and a moving one.
  Write(dir / "scene.json", R"({
    "slides": ["pictures/b.png",
               {"pictures": "pictures/more/*.png", "displayTime": 3, "layer": {"camera": {"motion": 0}}}],
    "pictures": ["pictures/a.PNG"]
  })");
  const ToolRun mixed = Tool(dir, "build '" + (dir / "scene.json").string() + "' -o '" + (dir / "mixed.dds").string() + "'");
  ASSERT_EQ(mixed.exitCode, 0) << mixed.err;
  const auto json = nlohmann::json::parse(Tool(dir, "dump '" + (dir / "mixed.dds").string() + "'").out)["slides"];
  ASSERT_EQ(json.size(), 3u);
  EXPECT_EQ(json[0]["layer"]["pictureLink"]["name"], "pictures/b.png");
  EXPECT_EQ(json[1]["layer"]["pictureLink"]["name"], "pictures/more/c.png");
  EXPECT_EQ(json[1]["displayTime"], 3);
  EXPECT_EQ(json[1]["layer"]["camera"]["motion"], 0);
  EXPECT_EQ(json[2]["layer"]["pictureLink"]["name"], "pictures/a.PNG");

  // A folder with no pictures is an error, not an empty document, just as a scene file with an
  // empty slide list is.
  fs::create_directories(dir / "nothing");
  const ToolRun none = Tool(dir, "build '" + (dir / "nothing").string() + "' -o '" + (dir / "none.dds").string() + "'");
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("no pictures"), std::string::npos) << none.err;
}

TEST(SceneBuild, UnwritableOutputWritesNothing) {
  const fs::path dir = Folder();
  WriteSmallScene(dir);
  fs::create_directories(dir / "taken");
  // Two ways for the output to fail although the scene is good: its folder does not exist, and its
  // path is already a folder. The first must not be created, and the second must be neither
  // replaced nor filled.
  const std::vector<fs::path> outputs{dir / "no-such-folder" / "doc.dds", dir / "taken"};
  for (const fs::path& output : outputs) {
    SCOPED_TRACE(output.string());
    const ToolRun run = Tool(dir, "build '" + (dir / "scene.json").string() + "' -o '" + output.string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write " + output.string()), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
  EXPECT_TRUE(fs::is_directory(dir / "taken"));
  EXPECT_TRUE(fs::is_empty(dir / "taken"));
  // Looks for a hidden file left beside the outputs. The folder's own contents, the scene, its
  // pictures and "taken", have no name that starts with a dot.
  for (const auto& entry : fs::directory_iterator(dir)) EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

// Every particle system beyond flows and rain: built with one field given, dumped with its version, that
// field and its own defaults for the rest, and built back the same.
TEST(SceneBuild, EveryParticleSystemBuildsFromItsFieldsAndDefaults) {
  struct Case {
    const char* object;   // as the scene gives it
    const char* key;      // a field the class defaults, and its default
    nlohmann::json value;
  };
  // The values are compared with what the dump prints. The fog's default is written 0.2f because a
  // float widened to double is not equal to the double 0.2. The braces for effectFile make a JSON
  // object, since each inner pair starts with a string.
  const Case cases[] = {
      {R"({"class": "DS_FishConstructor", "cruiseX": 120.5})", "cruiseY", 50.0},
      {R"({"class": "DS_BirdConstructor", "count": 7})", "cruiseX", 80.0},
      {R"({"class": "DS_GhostConstructor", "count": 7})", "transparency", 50},
      {R"({"class": "DS_StatObjConstructor", "placement": {"centreX": 300}, "angle": 45})", "version", 2},
      {R"({"class": "DS_FlowerConstructor", "angle": 10})", "swayAngle", 1.5},
      {R"({"class": "DS_DischargeConstructor", "cellCount": 4})", "angle", 0},
      {R"({"class": "DS_DischargeFXConstructor", "endX": 700.0, "glowStrength": 150})", "effectFile",
       {{"name", "common_res.dll"}, {"number", 97}}},
      {R"({"class": "DS_SparkleConstructor", "fadeSpeed": 1.5})", "viewFlag", true},
      {R"({"class": "DS_FogConstructor", "driftY": 5.0})", "alphaMin", 0.2f},
      {R"({"class": "DS_LightingConstructor", "size": 300})", "blendMode", 1},
      {R"({"class": "DS_GodRayConstructor", "rayAngle": 70})", "size", 32},
      {R"({"class": "DS_GrassConstructor", "count": 200})", "swayAngle", 3.0},
  };
  const fs::path dir = Folder();
  std::string objects;
  // The objects go into one slide in the order of the table, so built[i] belongs to cases[i]. The
  // size is asserted before the loop, which keeps the index in range.
  for (const Case& c : cases) objects += (objects.empty() ? "" : ", ") + std::string(c.object);
  // The layer links to a library resource by number and not to a picture file, so the document
  // holds no bytes that a plain dump would lose. That is what lets the dump be built again without
  // --extract.
  Write(dir / "scene.json", R"({"slides": [{"layer": {"pictureLink": {"name": "common_res.dll", "number": 5}}, "objects": [)" +
                                objects + "]}]}");
  ASSERT_EQ(Tool(dir, "build '" + (dir / "scene.json").string() + "' -o '" + (dir / "doc.dds").string() + "'").exitCode, 0);
  const ToolRun dump = Tool(dir, "dump '" + (dir / "doc.dds").string() + "'");
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  const auto json = nlohmann::json::parse(dump.out);
  const auto& built = json["slides"][0]["objects"];
  ASSERT_EQ(built.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const nlohmann::json given = nlohmann::json::parse(cases[i].object);
    SCOPED_TRACE(given.dump());
    for (const auto& [key, value] : given.items()) {
      // A nested object is compared key by key, because the dump fills in the fields the scene
      // left out. For the placement only centreX is checked against 300; comparing the whole
      // object would fail on the added defaults.
      if (value.is_object()) {
        for (const auto& [k, v] : value.items()) EXPECT_EQ(built[i][key][k], v) << key << "." << k;
      } else {
        EXPECT_EQ(built[i][key], value) << key;
      }
    }
    EXPECT_EQ(built[i][cases[i].key], cases[i].value) << cases[i].key;
  }
  Write(dir / "again.json", dump.out);
  ASSERT_EQ(Tool(dir, "build '" + (dir / "again.json").string() + "' -o '" + (dir / "again.dds").string() + "'").exitCode, 0);
  EXPECT_EQ(Read(dir / "doc.dds"), Read(dir / "again.dds"));
}

TEST(SceneBuild, TheWaterLayersBuildFromTheirFieldsTheSameEveryTime) {
  const fs::path dir = Folder();
  Write(dir / "scene.json", std::string(R"({"slides": [
    {"layer": {"class": "DS_WaterRingLight", "pictureLink": {"name": "common_res.dll", "number": 5}, "dropRate": 45}},
    {"layer": {"class": "FakeLake2D", "pictureLink": {"name": "common_res.dll", "number": 5}, "waterLevel": 10}},
    {"layer": {"class": "FakeUndervater", "pictureLink": {"name": "common_res.dll", "number": 5},
               "underwater": {"amplitude": 70}}}]})"));
  // Two separate runs of the tool with different output names. An id drawn at random, or made from
  // the clock or the output's path, would make the files differ.
  for (const char* name : {"doc.dds", "twice.dds"}) {
    ASSERT_EQ(Tool(dir, "build '" + (dir / "scene.json").string() + "' -o '" + (dir / name).string() + "'").exitCode, 0);
  }
  EXPECT_EQ(Read(dir / "doc.dds"), Read(dir / "twice.dds")) << "the lake's and the brush's ids come from their places";
  const ToolRun dump = Tool(dir, "dump '" + (dir / "doc.dds").string() + "'");
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  const auto json = nlohmann::json::parse(dump.out);
  const auto& slides = json["slides"];
  EXPECT_EQ(slides[0]["layer"]["dropRate"], 45);
  EXPECT_EQ(slides[0]["layer"]["damping"], 50);
  EXPECT_EQ(slides[1]["layer"]["waterLevel"], 10);
  EXPECT_EQ(slides[1]["layer"]["reflectionSize"], 1);
  // Giving one field of the nested "underwater" record must not clear the others: its effect file
  // keeps the default number 88.
  EXPECT_EQ(slides[2]["layer"]["underwater"]["amplitude"], 70);
  EXPECT_EQ(slides[2]["layer"]["underwater"]["effectFile"]["number"], 88);
  // The dump states the fields that the scene left to defaults, so this build takes another way to
  // the same bytes. It also shows that the ids survive a dump.
  Write(dir / "again.json", dump.out);
  ASSERT_EQ(Tool(dir, "build '" + (dir / "again.json").string() + "' -o '" + (dir / "again.dds").string() + "'").exitCode, 0);
  EXPECT_EQ(Read(dir / "doc.dds"), Read(dir / "again.dds"));
}

}  // namespace

// Photographs in every format the player reads are taken into a document as they are (the player decodes
// them); a damaged one is refused with its one-line reason.
TEST(SceneBuild, PhotoFormatsAreTakenAsTheyAre) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  const fs::path dir = Folder();
  // The order is not alphabetical: p.webp comes first and would be last by name. The loop over the
  // slides thus also shows that a list of pictures keeps the order it was given in.
  const std::vector<std::string> files = {"p.webp", "p.tif", "p.heic", "p.gif", "p.jpg"};
  for (const std::string& file : files) {
    const std::string make = "convert -size 48x32 gradient:red-blue '" + (dir / file).string() + "'";
    // Having the converter is not enough: it must be able to write all five formats, or the test
    // ends here with the failing command as its message.
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
  }
  Write(dir / "scene.json", R"({"pictures": ["p.webp", "p.tif", "p.heic", "p.gif", "p.jpg"]})");
  const ToolRun built = Tool(dir, "build '" + (dir / "scene.json").string() + "' -o '" + (dir / "doc.dds").string() + "'");
  ASSERT_EQ(built.exitCode, 0) << built.err;
  const auto slides = nlohmann::json::parse(Tool(dir, "dump '" + (dir / "doc.dds").string() + "'").out)["slides"];
  ASSERT_EQ(slides.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(slides[i]["layer"]["pictureLink"]["name"], files[i]);

  // Half the file still has the signature at its start, so it is recognised as WebP and fails in
  // decoding. That is why the error can name the format as well as the file.
  std::vector<std::uint8_t> cut = Read(dir / "p.webp");
  cut.resize(cut.size() / 2);
  Write(dir / "cut.webp", cut);
  Write(dir / "scene.json", R"({"pictures": ["cut.webp"]})");
  const ToolRun refused = Tool(dir, "build '" + (dir / "scene.json").string() + "' -o '" + (dir / "doc.dds").string() + "'");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("cut.webp"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("WebP"), std::string::npos) << refused.err;
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
}
