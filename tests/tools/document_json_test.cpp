// The inspector's JSON: every stored value under its member's name, as the loader reads it.
#include <gtest/gtest.h>

#include "document/archive_writer.h"
#include "document/ds_iof_item.h"
#include "document/load_error.h"
#include "tools/document_builder.h"
#include "tools/document_json.h"

namespace {

using Json = nlohmann::ordered_json;

// The stored blobs have different lengths (1234, 77, 10 and 5 bytes), so a size printed under the
// wrong record fails the comparison. The picture's path and number recur as the key of its frame
// delays.
DocumentDescription Described() {
  DocumentDescription d;
  d.header = u"XYZ";
  d.slides = {{.fadeIn = 1, .fadeOut = 2, .display = 180, .tag = 3, .name = u"Slide 1", .picturePath = u"C:\\a.jpg",
               .pictureNumber = 1262304000, .motion = 1, .zoom = 130, .speed = 25}};
  d.tracks = {{u"Theme", u"C:\\music\\theme.mp3", std::vector<std::uint8_t>(1234, 1)}};
  d.pictures = {{u"C:\\a.jpg", 1262304000, std::vector<std::uint8_t>(77, 2)}};
  ResourceRecord effect;
  effect.resourceId = 63;
  effect.library = u"common_res.dll";
  effect.data = std::vector<std::uint8_t>(10, 3);
  d.moreResources.otherFiles[FileKey{u"common_res.dll", 63}] = {effect};
  // 0.1f is not exact in binary: widened to double it prints as 0.10000000149011612, the value
  // expected below. 0.25f is exact and prints unchanged.
  d.moreResources.frameDelays[FileKey{u"C:\\a.jpg", 1262304000}] = {0.1f, 0.25f};
  BrushRecord brush;
  brush.id = *GuidFromText(u"{229FB83E-BC05-4DCF-A817-79CFE45F30A9}");
  brush.text = u"mask";
  FileBlob mask;
  mask.data = std::vector<std::uint8_t>(5, 4);
  d.moreResources.brushMasks[brush] = mask;
  return d;
}

TEST(DocumentJson, ListsEveryStoredValue) {
  const Json doc = DocumentToJson(BuildDocument(Described()));
  const Json expected = Json::parse(R"({
    "header": "XYZ",
    "slides": [{"class": "DS_SlideContainer", "version": 1, "fadeIn": 1, "fadeOut": 2, "displayTime": 180, "tag": 3,
                "name": "Slide 1",
                "layer": {"class": "DS_2D_Light", "version": 3, "pictureLink": {"name": "C:\\a.jpg", "number": 1262304000},
                          "camera": {"motion": 1, "zoom": 130, "speed": 25}},
                "objects": []}],
    "audio": [{"title": "Theme", "file": "C:\\music\\theme.mp3", "size": 1234}],
    "resources": {"version": 3,
                  "images": [{"name": "C:\\a.jpg", "number": 1262304000,
                              "records": [{"id": 0, "library": "", "path": "C:\\a.jpg", "size": 77}]}],
                  "frameDelays": [{"name": "C:\\a.jpg", "number": 1262304000, "delays": [0.10000000149011612, 0.25]}],
                  "otherFiles": [{"name": "common_res.dll", "number": 63,
                                  "records": [{"id": 63, "library": "common_res.dll", "path": "", "size": 10}]}],
                  "brushMasks": [{"id": "{229FB83E-BC05-4DCF-A817-79CFE45F30A9}", "text": "mask", "flag": true, "size": 5}]}
  })");
  EXPECT_EQ(doc, expected) << doc.dump(2);
  // Class and version lead every object.
  const Json& layer = doc["slides"][0]["layer"];
  // ordered_json keeps insertion order, so begin() is the first key written. A plain
  // nlohmann::json sorts its keys and would put "camera" first.
  EXPECT_EQ(layer.begin().key(), "class");
  EXPECT_EQ(std::next(layer.begin()).key(), "version");
}

// Written by hand: a layer of version 1 stores no picture link and no camera, one of version 2 only the
// link; a store of version 1 only its pictures and delays.
TEST(DocumentJson, FieldsFollowTheStoredVersions) {
  ArchiveWriter ar;
  ar.WriteString(u"");
  WriteObjectHeader(ar, u"DS_SlideShow_Light", 1);
  ar.WriteDword(2);
  for (const std::uint32_t layerVersion : {1u, 2u}) {
    WriteObjectHeader(ar, u"DS_SlideContainer", 1);
    for (unsigned v : {0u, 0u, 10u}) ar.WriteUInt(v);
    ar.WriteInt(0);
    ar.WriteString(u"s");
    WriteObjectHeader(ar, u"DS_2D_Light", layerVersion);
    // Version 1 must write nothing here: its reader goes straight on to the object count and would
    // take the link's bytes for it.
    if (layerVersion >= 2) {
      ar.WriteString(u"common_res.dll");
      ar.WriteInt64(5);
    }
    ar.WriteDword(0);  // no objects
  }
  ar.WriteDword(0);  // no music
  WriteObjectHeader(ar, u"DS_DocResManager", 1);
  // Two zero counts close a version 1 store. The document ends after them, so a reader that looked
  // for the later tables would run out of bytes.
  ar.WriteDword(0);
  ar.WriteDword(0);
  const Json doc = DocumentToJson(ar.Bytes());
  // A version 1 layer still has a default link in memory, yet the JSON leaves the key out. The
  // version 2 slide stores the same values as that default (common_res.dll, 5), so the key depends
  // on the version, not on the value.
  EXPECT_EQ(doc["slides"][0]["layer"], Json::parse(R"({"class": "DS_2D_Light", "version": 1})"));
  EXPECT_EQ(doc["slides"][1]["layer"],
            Json::parse(R"({"class": "DS_2D_Light", "version": 2, "pictureLink": {"name": "common_res.dll", "number": 5}})"));
  EXPECT_EQ(doc["resources"]["version"], 1);
  // The table must be present although version 1 does not store it: doc is const, and operator[]
  // on a const object needs an existing key.
  EXPECT_TRUE(doc["resources"]["otherFiles"].empty());
}

TEST(DocumentJson, DocumentThatDoesNotLoadIsRefused) {
  // One missing byte is enough: the converter throws and does not return the part it could read.
  std::vector<std::uint8_t> bytes = BuildDocument(Described());
  bytes.pop_back();
  EXPECT_THROW(DocumentToJson(bytes), MediaLoadError);
  EXPECT_THROW(DocumentToJson({}), MediaLoadError);
}

}  // namespace
