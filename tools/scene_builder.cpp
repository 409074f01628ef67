#include "tools/scene_builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <cctype>

#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/class_registry.h"
#include "document/brush_record.h"
#include "document/ds_iof_item.h"
#include "document/stored_resources.h"
#include "platform/audio/track_check.h"
#include "platform/image/picture.h"
#include "slideshow/ds_slideshow_light.h"
#include "scene/ds_abobj.h"
#include "slideshow/register_show_classes.h"
#include "tools/document_builder.h"
#include "tools/brush_mask.h"
#include "tools/object_fields.h"
#include "tools/picture_folder.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

// [SECTION] Checked access to a description

// One JSON object being read, with its path for messages. Every key read is ticked off; Finish reports
// the first key nobody asked for, which is how a typo is caught.
class Node {
 public:
  Node(const Json& json, std::string where) : json_(json), where_(std::move(where)) {
    if (!json_.is_object()) throw SceneError(Label() + ": expected an object");
  }

  const std::string& where() const { return where_; }
  std::string At(const std::string& key) const { return where_.empty() ? key : where_ + "." + key; }

  bool Has(const std::string& key) const { return json_.contains(key); }
  const Json& Raw() const { return json_; }

  const Json* Find(const std::string& key) {
    seen_.insert(key);
    auto it = json_.find(key);
    return it == json_.end() ? nullptr : &*it;
  }
  const Json& Need(const std::string& key) {
    const Json* value = Find(key);
    if (value == nullptr) throw SceneError(At(key) + ": missing");
    return *value;
  }

  template <class T>
  T Integer(const std::string& key, T fallback) {
    const Json* value = Find(key);
    if (value == nullptr) return fallback;
    return IntegerOf<T>(*value, At(key));
  }
  std::string String(const std::string& key, std::string fallback) {
    const Json* value = Find(key);
    if (value == nullptr) return fallback;
    if (!value->is_string()) throw SceneError(At(key) + ": expected a string");
    return value->get<std::string>();
  }
  bool Bool(const std::string& key, bool fallback) {
    const Json* value = Find(key);
    if (value == nullptr) return fallback;
    if (!value->is_boolean()) throw SceneError(At(key) + ": expected true or false");
    return value->get<bool>();
  }
  const Json& Array(const std::string& key) {
    static const Json empty = Json::array();
    const Json* value = Find(key);
    if (value == nullptr) return empty;
    if (!value->is_array()) throw SceneError(At(key) + ": expected an array");
    return *value;
  }
  // A key whose value the builder does not use, such as a dump's "class", "version" and "size", is read
  // only to check its type; `expected` is what a string value must be, if anything.
  void Expect(const std::string& key, const char* expected) {
    const Json* value = Find(key);
    if (value == nullptr) return;
    if (!value->is_string() || value->get<std::string>() != expected) {
      throw SceneError(At(key) + ": expected \"" + expected + "\"");
    }
  }

  void Finish() const {
    for (auto it = json_.begin(); it != json_.end(); ++it) {
      if (!seen_.contains(it.key())) throw SceneError(At(it.key()) + ": unknown key");
    }
  }

  template <class T>
  static T IntegerOf(const Json& value, const std::string& where) {
    if (!value.is_number_integer()) throw SceneError(where + ": expected a whole number");
    if (value.is_number_unsigned()) {
      const auto u = value.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) throw SceneError(where + ": out of range");
      return static_cast<T>(u);
    }
    const auto v = value.get<std::int64_t>();
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
      throw SceneError(where + ": out of range");
    }
    return static_cast<T>(v);
  }

 private:
  std::string Label() const { return where_.empty() ? "the scene" : where_; }

  const Json& json_;
  std::string where_;
  std::set<std::string> seen_;
};

std::string Item(const std::string& where, std::size_t i) { return where + "[" + std::to_string(i) + "]"; }

// [SECTION] Files

std::vector<std::uint8_t> ReadWhole(const fs::path& path, const std::string& key) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw SceneError(key + ": no such file: " + path.string());
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad() || (!in.eof() && in.fail())) throw SceneError(key + ": cannot read " + path.string());
  return bytes;
}

// The bytes a "source" key names, checked against a "size" key beside it when there is one.
std::vector<std::uint8_t> SourceBytes(Node& node, const fs::path& baseDir) {
  const std::string source = node.String("source", "");
  const Json* size = node.Find("size");
  const std::uint64_t expected = size == nullptr ? 0 : Node::IntegerOf<std::uint64_t>(*size, node.At("size"));
  if (source.empty()) {
    if (expected != 0) {
      throw SceneError(node.At("source") + ": missing; the " + std::to_string(expected) +
                       " bytes must come from a file (dump --extract writes them)");
    }
    return {};
  }
  std::vector<std::uint8_t> bytes = ReadWhole(baseDir / source, node.At("source"));
  if (size != nullptr && bytes.size() != expected) {
    throw SceneError(node.At("size") + ": " + std::to_string(expected) + " bytes, but " + (baseDir / source).string() +
                     " has " + std::to_string(bytes.size()));
  }
  return bytes;
}

// Decoded as the player first reads a photograph: the size from the header, then a reduced decode (JPEG
// at an eighth of its size inside the decoder, which still reads all of its compressed data, so that a
// cut or damaged file fails here as it would in full, at a fraction of the time). A header that gives no
// size is decoded in full, for its reason.
void CheckPicture(std::span<const std::uint8_t> bytes, const std::string& key) {
  if (const std::string why = PictureProblem(bytes); !why.empty()) throw SceneError(key + ": " + why);
}

// Seconds since 1970 of the file's last change: the number a picture given by path is stored under.
std::int64_t ModificationTime(const fs::path& path, const std::string& key) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw SceneError(key + ": no such file: " + path.string());
  return static_cast<std::int64_t>(info.st_mtime);
}

// [SECTION] Parts of a description

ds_string Text(const std::string& s) { return FromUtf8(s); }

void ReadCamera(Node node, SlideEntry& slide) {
  slide.motion = node.Integer<int>("motion", slide.motion);
  slide.zoom = node.Integer<unsigned>("zoom", slide.zoom);
  slide.speed = node.Integer<unsigned>("speed", slide.speed);
  node.Finish();
}

void ReadLink(Node node, SlideEntry& slide) {
  slide.picturePath = Text(node.String("name", ""));
  slide.pictureNumber = node.Integer<std::int64_t>("number", 0);
  node.Finish();
}

// A picture file given the short way: a path, or {"file", "number"}. The file is checked and stored
// under the path as written and the number (the file's modification time when none is given); the
// key is returned.
FileKey StorePictureFile(const Json& value, const std::string& key, const fs::path& baseDir, RecordTable& images) {
  std::string file;
  std::optional<std::int64_t> number;
  if (value.is_string()) {
    file = value.get<std::string>();
  } else {
    Node node(value, key);
    file = node.String("file", "");
    if (node.Has("number")) number = node.Integer<std::int64_t>("number", 0);
    node.Finish();
    if (file.empty()) throw SceneError(key + ".file: missing");
  }
  const fs::path path = baseDir / file;
  std::vector<std::uint8_t> bytes = ReadWhole(path, key);
  CheckPicture(bytes, key + " (" + path.string() + ")");
  const FileKey stored{Text(file), number ? *number : ModificationTime(path, key)};
  auto& records = images[stored];
  if (records.empty()) records.push_back(ResourceRecord{stored.name, std::move(bytes), 0, {}});
  return stored;
}

// The layer's "picture", the short way.
void ReadPictureFile(const Json& value, const std::string& key, const fs::path& baseDir, SlideEntry& slide,
                     RecordTable& images) {
  const FileKey stored = StorePictureFile(value, key, baseDir, images);
  slide.picturePath = stored.name;
  slide.pictureNumber = stored.number;
}

// [SECTION] Layers and slide objects written from their field tables

const FieldSpec* FindField(const ClassSpec& spec, const std::string& name) {
  for (const ClassSpec* level = &spec; level != nullptr; level = level->base) {
    for (const FieldSpec& field : level->fields) {
      if (name == field.name) return &field;
    }
  }
  return nullptr;
}

// The values of every field of a class as its constructor makes it: the default object written by its
// store routine and read back field by field.
template <class B>
Json DefaultFields(const ClassRegistry<B>& registry, const ClassSpec& spec) {
  const IOF_Virtual_ReaderII<B>* factory = registry.Find(ds_string(spec.className));
  if (factory == nullptr) throw std::logic_error("no factory for a class with a field list");
  const std::vector<std::uint8_t> bytes = StoredBytes(*factory->Make());
  ResourceBuffer buffer(bytes);
  ArchiveReader reader(buffer);
  const ObjectHeader header = ReadObjectHeader(reader);
  Json values = Json::object();
  ReadFields(reader, spec, header.version, values);
  return values;
}

template <class T>
void WriteInteger(const Json& value, const std::string& where, void (DS_IOF_Virtual::*write)(const T&), DS_IOF_Virtual& ar) {
  const T v = Node::IntegerOf<T>(value, where);
  (ar.*write)(v);
}

float FloatOf(const Json& value, const std::string& where) {
  if (!value.is_number()) throw SceneError(where + ": expected a number");
  return value.get<float>();
}

void WriteSection(DS_IOF_Virtual& ar, const ClassSpec& spec, const Json& values, const std::string& where,
                  const fs::path& baseDir);

// A file record of an object: {"id", "library", "path"} and its bytes from the file "source" (relative
// to the scene), whose size "size" checks when given.
ResourceRecord ObjectRecord(const Json& value, const std::string& where, const fs::path& baseDir) {
  Node node(value, where);
  ResourceRecord record;
  record.resourceId = node.Integer<std::uint32_t>("id", 0);
  record.library = Text(node.String("library", ""));
  record.path = Text(node.String("path", ""));
  record.data = SourceBytes(node, baseDir);
  node.Finish();
  return record;
}

void WriteFieldValue(DS_IOF_Virtual& ar, const FieldSpec& field, const Json& value, const std::string& where,
                     const fs::path& baseDir) {
  switch (field.kind) {
    case FieldKind::Int: return WriteInteger<int>(value, where, &DS_IOF_Virtual::WriteInt, ar);
    case FieldKind::UInt: return WriteInteger<unsigned>(value, where, &DS_IOF_Virtual::WriteUInt, ar);
    case FieldKind::Dword: return WriteInteger<std::uint32_t>(value, where, &DS_IOF_Virtual::WriteDword, ar);
    case FieldKind::Int64: return WriteInteger<std::int64_t>(value, where, &DS_IOF_Virtual::WriteInt64, ar);
    case FieldKind::Float: return ar.WriteFloat(FloatOf(value, where));
    case FieldKind::Bool:
      if (!value.is_boolean()) throw SceneError(where + ": expected true or false");
      return ar.WriteBool(value.get<bool>());
    case FieldKind::String:
      if (!value.is_string()) throw SceneError(where + ": expected a string");
      return ar.WriteString(Text(value.get<std::string>()));
    case FieldKind::Link: {
      Node node(value, where);
      ar.WriteString(Text(node.String("name", "")));
      ar.WriteInt64(node.Integer<std::int64_t>("number", 0));
      return node.Finish();
    }
    case FieldKind::Rectangle: {
      Node node(value, where);
      for (const char* edge : {"left", "right", "top", "bottom", "centreX", "centreY"}) ar.WriteInt(node.Integer<int>(edge, 0));
      return node.Finish();
    }
    case FieldKind::Camera: {
      Node node(value, where);
      WriteObjectHeader(ar, u"DSM_Camera", 1);
      ar.WriteInt(node.Integer<int>("motion", 0));
      ar.WriteUInt(node.Integer<unsigned>("zoom", 120));
      ar.WriteUInt(node.Integer<unsigned>("speed", 50));
      return node.Finish();
    }
    case FieldKind::Quad: {
      if (!value.is_array() || value.size() != 4) throw SceneError(where + ": expected four corners [x, y, z]");
      for (std::size_t i = 0; i < 4; ++i) {
        const std::string corner = Item(where, i);
        if (!value[i].is_array() || value[i].size() != 3) throw SceneError(corner + ": expected [x, y, z]");
        for (std::size_t k = 0; k < 3; ++k) ar.WriteFloat(FloatOf(value[i][k], Item(corner, k)));
      }
      return;
    }
    case FieldKind::Object:
      return WriteSection(ar, *field.object, value, where, baseDir);
    case FieldKind::Record:
      return ar.WriteRecord(ObjectRecord(value, where, baseDir));
    case FieldKind::StringList:
    case FieldKind::FloatList:
      break;  // only in older layouts, which the builder never writes
  }
  throw std::logic_error("the builder cannot write a field of this kind");
}

void WriteSection(DS_IOF_Virtual& ar, const ClassSpec& spec, const Json& values, const std::string& where,
                  const fs::path& baseDir) {
  WriteObjectHeader(ar, spec.className, spec.version);
  if (spec.base != nullptr && spec.baseFirst) WriteSection(ar, *spec.base, values, where, baseDir);
  for (const FieldSpec& field : spec.fields) {
    if (!field.StoredIn(spec.version)) continue;
    const std::string at = where.empty() ? field.name : where + "." + field.name;
    WriteFieldValue(ar, field, values.at(field.name), at, baseDir);
  }
  if (spec.base != nullptr && !spec.baseFirst) WriteSection(ar, *spec.base, values, where, baseDir);
}

// Takes what `node` gives for the fields of `spec` into `values` (which holds the defaults): a key that
// is none of the class's fields is an error; fields of older layouts only (a dump of an old document
// lists them) are accepted and not written. A picture link may be given as a picture file, and a
// rectangle or a complete object in part.
void TakeFields(Node& node, const ClassSpec& spec, Json& values, const fs::path& baseDir, RecordTable& images) {
  // A brush's (or a lake's) id defaults to a new random GUID; made from the object's place in the scene
  // instead, the same scene builds the same bytes every time.
  if (values.contains("brushId") && !node.Has("brushId") && !node.Has("mask")) {
    values["brushId"] = ToUtf8(GuidText(GuidFromName(node.where())));
  }
  if (values.contains("lakeId") && !node.Has("lakeId")) values["lakeId"] = ToUtf8(GuidText(GuidFromName(node.where())));
  for (auto& [key, value] : values.items()) {
    const Json* given = node.Find(key);
    if (given == nullptr) continue;
    const FieldSpec* field = FindField(spec, key);
    const bool pictureFile = field != nullptr && field->kind == FieldKind::Link &&
                             (given->is_string() || (given->is_object() && given->contains("file")));
    if (pictureFile) {
      const FileKey stored = StorePictureFile(*given, node.At(key), baseDir, images);
      value = Json{{"name", ToUtf8(stored.name)}, {"number", stored.number}};
    } else if (field != nullptr && field->kind == FieldKind::Object) {
      Node inner(*given, node.At(key));
      TakeFields(inner, *field->object, value, baseDir, images);
      inner.Finish();
    } else if (field != nullptr && (field->kind == FieldKind::Rectangle || field->kind == FieldKind::Camera) &&
               given->is_object()) {
      for (const auto& [part, v] : given->items()) value[part] = v;  // parts not given stay as they were
    } else {
      value = *given;
    }
  }
  for (const auto& [key, value] : node.Raw().items()) {
    if (FindField(spec, key) != nullptr) node.Find(key);
  }
}

// A layer or a slide object of the class its "class" key names: every other key is one of its stored
// fields, and the fields it leaves out keep the class's defaults. Written at the class's current
// version.
template <class B>
std::vector<std::uint8_t> StoredObjectBytes(Node& node, const ClassRegistry<B>& registry,
                                            const ClassSpec* (*findSpec)(std::u16string_view), const fs::path& baseDir,
                                            RecordTable& images, Json* extra = nullptr) {
  const std::string className = node.String("class", "");
  if (className.empty()) throw SceneError(node.At("class") + ": missing");
  const ClassSpec* spec = findSpec(Text(className));
  if (spec == nullptr || registry.Find(Text(className)) == nullptr) {
    throw SceneError(node.At("class") + ": unknown " + registry.Kind() + " class \"" + className + "\"");
  }
  node.Integer<std::uint32_t>("version", 0);
  Json values = DefaultFields(registry, *spec);
  if (extra != nullptr) {
    for (const auto& [key, value] : extra->items()) values[key] = value;
  }
  TakeFields(node, *spec, values, baseDir, images);
  node.Finish();
  ArchiveWriter writer;
  WriteSection(writer, *spec, values, node.where(), baseDir);
  return writer.TakeBytes();
}

// A brush's mask given the short way ("mask": a greyscale picture file, or a rectangle or ellipse in
// fractions of the picture): stored in the brush masks under the brush's id, which the scene gives or
// the builder makes from the object's place in the scene, so that a scene builds the same every time.
void TakeBrushMask(Node& node, const std::string& objectPath, const fs::path& baseDir, StoredResources& tables,
                   Json& extra) {
  const Json* mask = node.Find("mask");
  if (mask == nullptr) return;
  const std::string where = node.At("mask");
  std::vector<std::uint8_t> dds;
  if (mask->is_string() || (mask->is_object() && mask->contains("file"))) {
    const std::string file = mask->is_string() ? mask->get<std::string>() : Node(*mask, where).String("file", "");
    if (mask->is_object()) {
      Node check(*mask, where);
      check.String("file", "");
      check.Finish();
    }
    const fs::path path = baseDir / file;
    const Picture picture = DecodePicture(ReadWhole(path, where));
    if (!picture.ok()) throw SceneError(where + " (" + path.string() + "): not a picture (" + picture.error + ")");
    dds = BrushMaskFromPicture(picture);
    if (dds.empty()) throw SceneError(where + " (" + path.string() + "): a mask must be an 8-bit or 32-bit picture");
  } else {
    Node shape(*mask, where);
    const bool ellipse = shape.Has("ellipse");
    const Json& box = shape.Array(ellipse ? "ellipse" : "rectangle");
    shape.Find(ellipse ? "rectangle" : "ellipse");
    if (box.size() != 4) throw SceneError(shape.At(ellipse ? "ellipse" : "rectangle") + ": expected [left, top, right, bottom] in fractions");
    std::array<float, 4> edges{};
    for (std::size_t i = 0; i < 4; ++i) edges[i] = FloatOf(box[i], Item(shape.At(ellipse ? "ellipse" : "rectangle"), i));
    const float feather = shape.Has("feather") ? FloatOf(*shape.Find("feather"), shape.At("feather")) : 0.0f;
    shape.Finish();
    dds = BrushMaskFromShape(ellipse ? MaskShape::Ellipse : MaskShape::Rectangle, edges, feather);
  }
  std::string id;
  if (const Json* given = node.Find("brushId")) {
    if (!given->is_string() || !GuidFromText(Text(given->get<std::string>()))) {
      throw SceneError(node.At("brushId") + ": expected a braced GUID");
    }
    id = given->get<std::string>();
  } else {
    id = ToUtf8(GuidText(GuidFromName(objectPath)));
  }
  extra["brushId"] = id;
  BrushRecord record{*GuidFromText(Text(id)), {}, true};
  tables.brushMasks.insert_or_assign(record, FileBlob{Text(id), std::move(dds)});
}

void ReadLayer(Node node, const fs::path& baseDir, SlideEntry& slide, RecordTable& images) {
  const Json& raw = node.Raw();
  if (raw.contains("class") && raw["class"] != "DS_2D_Light") {
    // An effect layer, written from its field table; its picture may be given the short way too.
    if (node.Has("picture") && node.Has("pictureLink")) throw SceneError(node.At("picture") + ": give either picture or pictureLink");
    Json extra = Json::object();
    if (const Json* picture = node.Find("picture")) {
      const FileKey stored = StorePictureFile(*picture, node.At("picture"), baseDir, images);
      extra["pictureLink"] = Json{{"name", ToUtf8(stored.name)}, {"number", stored.number}};
    }
    slide.layerBytes = StoredObjectBytes(node, LayerRegistry(), FindLayerSpec, baseDir, images, &extra);
    return;
  }
  node.Expect("class", "DS_2D_Light");
  node.Integer<std::uint32_t>("version", 0);
  const bool link = node.Has("pictureLink");
  if (link && node.Has("picture")) throw SceneError(node.At("picture") + ": give either picture or pictureLink");
  if (link) ReadLink(Node(node.Need("pictureLink"), node.At("pictureLink")), slide);
  if (const Json* picture = node.Find("picture")) ReadPictureFile(*picture, node.At("picture"), baseDir, slide, images);
  if (const Json* camera = node.Find("camera")) ReadCamera(Node(*camera, node.At("camera")), slide);
  node.Finish();
}

SlideEntry ReadSlide(Node node, const fs::path& baseDir, RecordTable& images, StoredResources& tables) {
  SlideEntry slide;
  node.Expect("class", "DS_SlideContainer");
  node.Integer<std::uint32_t>("version", 0);
  slide.fadeIn = node.Integer<unsigned>("fadeIn", 1);
  slide.fadeOut = node.Integer<unsigned>("fadeOut", 1);
  slide.display = node.Integer<unsigned>("displayTime", 10);
  slide.tag = node.Integer<int>("tag", 0);
  slide.name = Text(node.String("name", ""));
  ReadLayer(Node(node.Need("layer"), node.At("layer")), baseDir, slide, images);
  const Json& objects = node.Array("objects");
  for (std::size_t i = 0; i < objects.size(); ++i) {
    Node object(objects[i], Item(node.At("objects"), i));
    Json extra = Json::object();
    TakeBrushMask(object, object.where(), baseDir, tables, extra);
    slide.objects.push_back(StoredObjectBytes(object, ConstructorRegistry(), FindConstructorSpec, baseDir, images, &extra));
  }
  node.Finish();
  return slide;
}

TrackEntry ReadTrack(Node node, const fs::path& baseDir) {
  TrackEntry track;
  track.title = Text(node.String("title", ""));
  const std::string source = node.String("source", "");
  track.fileName = Text(node.String("file", fs::path(source).filename().string()));
  track.bytes = SourceBytes(node, baseDir);
  if (!track.bytes.empty()) {
    if (const std::string why = TrackProblem(track.bytes); !why.empty()) throw SceneError(node.At("source") + " (" + source + "): " + why);
  }
  node.Finish();
  return track;
}

void ReadRecordTable(const Json& entries, const std::string& where, const fs::path& baseDir, bool pictures,
                     RecordTable& table) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Node entry(entries[i], Item(where, i));
    const FileKey key{Text(entry.String("name", "")), entry.Integer<std::int64_t>("number", 0)};
    std::vector<ResourceRecord> records;
    const Json& list = entry.Array("records");
    for (std::size_t r = 0; r < list.size(); ++r) {
      Node node(list[r], entry.At("records") + "[" + std::to_string(r) + "]");
      ResourceRecord record;
      record.resourceId = node.Integer<std::uint32_t>("id", 0);
      record.library = Text(node.String("library", ""));
      record.path = Text(node.String("path", ToUtf8(key.name)));
      record.data = SourceBytes(node, baseDir);
      if (pictures && !record.data.empty()) CheckPicture(record.data, node.At("source"));
      node.Finish();
      records.push_back(std::move(record));
    }
    entry.Finish();
    if (!table.emplace(key, std::move(records)).second) throw SceneError(entry.where() + ": the same name and number again");
  }
}

void ReadResources(Node node, const fs::path& baseDir, StoredResources& tables) {
  const auto version = node.Integer<std::uint32_t>("version", kDocResManagerVersion);
  if (version != kDocResManagerVersion) {
    throw SceneError(node.At("version") + ": the store is written as version " + std::to_string(kDocResManagerVersion));
  }
  ReadRecordTable(node.Array("images"), node.At("images"), baseDir, true, tables.imageFiles);
  const Json& delays = node.Array("frameDelays");
  for (std::size_t i = 0; i < delays.size(); ++i) {
    Node entry(delays[i], Item(node.At("frameDelays"), i));
    const FileKey key{Text(entry.String("name", "")), entry.Integer<std::int64_t>("number", 0)};
    std::vector<float> values;
    const Json& list = entry.Array("delays");
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (!list[k].is_number()) throw SceneError(Item(entry.At("delays"), k) + ": expected a number");
      values.push_back(list[k].get<float>());
    }
    entry.Finish();
    tables.frameDelays.emplace(key, std::move(values));
  }
  ReadRecordTable(node.Array("otherFiles"), node.At("otherFiles"), baseDir, false, tables.otherFiles);
  const Json& masks = node.Array("brushMasks");
  for (std::size_t i = 0; i < masks.size(); ++i) {
    Node entry(masks[i], Item(node.At("brushMasks"), i));
    const std::string id = entry.String("id", "");
    const auto guid = GuidFromText(Text(id));
    if (!guid) throw SceneError(entry.At("id") + ": expected a braced GUID such as {00000000-0000-0000-0000-000000000000}");
    BrushRecord record{*guid, Text(entry.String("text", "")), entry.Bool("flag", true)};
    FileBlob blob{Text(id), SourceBytes(entry, baseDir)};
    entry.Finish();
    tables.brushMasks.emplace(std::move(record), std::move(blob));
  }
  node.Finish();
}

// [SECTION] Short forms

// A slide given with "pictures": one slide per file the pattern matches, each PictureSlide with the
// object's other keys in place of its defaults (the layer's keys one by one, so a camera can be given).
void ExpandPictureSlides(const Json& item, const std::string& where, const fs::path& baseDir, Json& out) {
  const Json& pattern = item["pictures"];
  if (!pattern.is_string()) throw SceneError(where + ".pictures: expected a pattern such as \"holiday/*.jpg\"");
  for (const std::string& file : PicturesMatching(pattern.get<std::string>(), baseDir, where + ".pictures")) {
    Json slide = PictureSlide(file);
    for (auto it = item.begin(); it != item.end(); ++it) {
      if (it.key() == "layer") {
        if (!it.value().is_object()) throw SceneError(where + ".layer: expected an object");
        if (it.value().contains("picture") || it.value().contains("pictureLink")) {
          throw SceneError(where + ".layer: the pictures come from \"pictures\"; give no picture here");
        }
        for (auto key = it.value().begin(); key != it.value().end(); ++key) slide["layer"][key.key()] = key.value();
      } else if (it.key() != "pictures") {
        slide[it.key()] = it.value();
      }
    }
    out.push_back(std::move(slide));
  }
}

// The slides of a description with its short forms written out: a slide that is just a picture path
// (PictureSlide), a slide with a "pictures" pattern, and a top-level "pictures" pattern or list of
// patterns, whose slides follow those of "slides".
Json ExpandSlides(Node& root, const fs::path& baseDir) {
  Json out = Json::array();
  const Json& slides = root.Array("slides");
  for (std::size_t i = 0; i < slides.size(); ++i) {
    if (slides[i].is_string()) {
      out.push_back(PictureSlide(slides[i].get<std::string>()));
    } else if (slides[i].is_object() && slides[i].contains("pictures")) {
      ExpandPictureSlides(slides[i], Item("slides", i), baseDir, out);
    } else {
      out.push_back(slides[i]);
    }
  }
  if (const Json* pictures = root.Find("pictures")) {
    const Json patterns = pictures->is_array() ? *pictures : Json::array({*pictures});
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      const std::string where = pictures->is_array() ? Item("pictures", i) : "pictures";
      if (!patterns[i].is_string()) throw SceneError(where + ": expected a pattern such as \"holiday/*.jpg\"");
      for (const std::string& file : PicturesMatching(patterns[i].get<std::string>(), baseDir, where)) {
        out.push_back(PictureSlide(file));
      }
    }
  }
  return out;
}

// [SECTION] Extraction

std::string SafeName(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string out;
  for (char c : name) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') ? c : '_';
  return out.empty() ? "file" : out;
}

std::string Extract(const fs::path& dir, const std::string& name, std::span<const std::uint8_t> bytes) {
  WriteFileWhole(dir / name, bytes);
  return name;
}

}  // namespace

std::string PictureProblem(std::span<const std::uint8_t> bytes) {
  const PictureExtent size = PictureHeaderSize(bytes);
  const Picture picture = size.width == 0 || size.height == 0
                              ? DecodePicture(bytes)
                              : DecodePictureScaled(bytes, std::max(1u, size.width / 8), std::max(1u, size.height / 8));
  if (picture.ok()) return "";
  // The decoders' reasons mostly begin with these words already.
  const std::string_view lead = "not a picture";
  const std::string& why = picture.error;
  return why.starts_with(lead) ? why : std::string(lead) + " (" + why + ")";
}

std::vector<std::uint8_t> BuildSceneDocument(const Json& scene, const fs::path& baseDir) {
  RegisterShowClasses();
  Node root(scene, "");
  DocumentDescription d;
  StoredResources shortMasks;  // masks given the short way, beside the objects
  d.header = Text(root.String("header", ToUtf8(d.header)));
  const Json slides = ExpandSlides(root, baseDir);
  // Each slide's picture is decoded to check it, a second or so for a camera's photograph: on a terminal
  // a line counts them off, so that a long album does not look hung.
  const bool progress = slides.size() > 1 && isatty(STDERR_FILENO) != 0;
  struct ClearLine {  // also when a slide fails, so that its error starts a line of its own
    bool on;
    ~ClearLine() {
      if (on) std::fprintf(stderr, "\r\033[K");
    }
  } clearLine{progress};
  for (std::size_t i = 0; i < slides.size(); ++i) {
    if (progress) {
      std::fprintf(stderr, "\rreading slide %zu of %zu\033[K", i + 1, slides.size());
      std::fflush(stderr);
    }
    d.slides.push_back(ReadSlide(Node(slides[i], Item("slides", i)), baseDir, d.moreResources.imageFiles, shortMasks));
  }
  const Json& audio = root.Array("audio");
  for (std::size_t i = 0; i < audio.size(); ++i) d.tracks.push_back(ReadTrack(Node(audio[i], Item("audio", i)), baseDir));
  if (const Json* resources = root.Find("resources")) {
    StoredResources tables;
    ReadResources(Node(*resources, "resources"), baseDir, tables);
    // Pictures given by path come first; a table entry with the same key is the same file.
    for (auto& [key, records] : tables.imageFiles) d.moreResources.imageFiles.emplace(key, std::move(records));
    d.moreResources.frameDelays = std::move(tables.frameDelays);
    d.moreResources.otherFiles = std::move(tables.otherFiles);
    d.moreResources.brushMasks = std::move(tables.brushMasks);
  }
  // A mask given the short way replaces one of the same id in the tables.
  for (auto& [record, blob] : shortMasks.brushMasks) d.moreResources.brushMasks.insert_or_assign(record, std::move(blob));
  root.Finish();
  if (d.slides.empty()) throw SceneError("slides: a scene needs at least one slide");
  return BuildDocument(d);
}

namespace {

// The file records an object stores, in stored order, caught as its store routine writes them.
class RecordCollector final : public DS_IOF_Virtual {
 public:
  void WriteRecord(const ResourceRecord& record) override { records.push_back(&record); }
  void ReadRecord(ResourceRecord&) override { Unused(); }
  void ReadBlob(FileBlob&) override { Unused(); }
  void ReadString(ds_string&) override { Unused(); }
  void ReadInt64(std::int64_t&) override { Unused(); }
  void ReadFloat(float&) override { Unused(); }
  void ReadPoint(tagPOINT&) override { Unused(); }
  void ReadDword(std::uint32_t&) override { Unused(); }
  void ReadUInt(unsigned int&) override { Unused(); }
  void ReadChar(char&) override { Unused(); }
  void ReadBool(bool&) override { Unused(); }
  void ReadInt(int&) override { Unused(); }

  std::vector<const ResourceRecord*> records;  // into the object written

 private:
  [[noreturn]] static void Unused() { throw std::logic_error("a record collector only writes"); }
};

// Whether a dumped value is a file record ({"id", "library", "path", "size"}).
bool IsRecordValue(const Json& value) {
  return value.is_object() && value.size() == 4 && value.contains("id") && value.contains("library") &&
         value.contains("path") && value.contains("size");
}

// The bytes of the file records of every slide object, as "source" files beside the dump's record fields
// (the k-th record value of an object's dump is the k-th record its store routine writes).
void ExtractObjectRecords(const DS_SlideShow_Light& show, Json& dump, const fs::path& dir) {
  for (std::size_t i = 0; i < show.slides.size(); ++i) {
    const auto& constructors = show.slides[i]->constructors;
    for (std::size_t j = 0; j < constructors.size(); ++j) {
      RecordCollector collector;
      constructors[j]->Write(collector);
      Json& object = dump["slides"][i]["objects"][j];
      std::size_t k = 0;
      for (auto& [key, value] : object.items()) {
        if (!IsRecordValue(value) || k >= collector.records.size()) continue;
        const ResourceRecord& record = *collector.records[k++];
        if (record.data.empty()) continue;
        const std::string name = "object-" + std::to_string(i) + "-" + std::to_string(j) + "-" + key + "-" +
                                 SafeName(ToUtf8(record.path.empty() ? ds_string(u"file") : record.path));
        value["source"] = Extract(dir, name, record.data);
      }
    }
  }
}

}  // namespace

void ExtractSceneFiles(std::span<const std::uint8_t> document, Json& dump, const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw SceneError("cannot make the folder " + dir.string() + ": " + ec.message());

  ResourceBuffer buffer(document);
  ArchiveReader ar(buffer);
  ds_string header;
  ar.ReadString(header);
  DS_SlideShow_Light show;
  show.Read(ar, ReadObjectHeader(ar).version);
  const StoredResources tables = ReadStoredResources(ar, ReadObjectHeader(ar).version);

  for (std::size_t i = 0; i < show.audioFiles.size(); ++i) {
    const FileBlob& file = show.audioFiles[i]->file;
    if (file.data.empty()) continue;
    dump["audio"][i]["source"] = Extract(dir, "audio-" + std::to_string(i) + "-" + SafeName(ToUtf8(file.name)), file.data);
  }
  const auto extractTable = [&](const RecordTable& table, const char* key, const char* prefix) {
    std::size_t i = 0;
    for (const auto& [fileKey, records] : table) {
      for (std::size_t r = 0; r < records.size(); ++r) {
        if (records[r].data.empty()) continue;
        const std::string name = std::string(prefix) + std::to_string(i) + "-" + std::to_string(r) + "-" +
                                 SafeName(ToUtf8(records[r].path.empty() ? fileKey.name : records[r].path));
        dump["resources"][key][i]["records"][r]["source"] = Extract(dir, name, records[r].data);
      }
      ++i;
    }
  };
  ExtractObjectRecords(show, dump, dir);
  extractTable(tables.imageFiles, "images", "image-");
  extractTable(tables.otherFiles, "otherFiles", "file-");
  std::size_t i = 0;
  for (const auto& [record, blob] : tables.brushMasks) {
    if (!blob.data.empty()) dump["resources"]["brushMasks"][i]["source"] = Extract(dir, "mask-" + std::to_string(i) + ".dds", blob.data);
    ++i;
  }
}

void WriteFileWhole(const fs::path& path, std::span<const std::uint8_t> bytes) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string name = path.filename().string();
  name.insert(0, 1, '.');
  name.append(".XXXXXX");
  std::string temp = (folder / name).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) throw SceneError("cannot write " + path.string() + ": " + std::strerror(errno));
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  const int error = ok ? 0 : errno;
  ok = ::fchmod(fd, 0644) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    const int why = error != 0 ? error : errno;
    ::unlink(temp.c_str());
    throw SceneError("cannot write " + path.string() + ": " + std::strerror(why));
  }
}
