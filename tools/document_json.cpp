#include "tools/document_json.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "document/archive_reader.h"
#include "document/brush_record.h"
#include "document/class_registry.h"
#include "document/current.h"
#include "document/ds_iof_item.h"
#include "document/load_error.h"
#include "document/stored_resources.h"
#include "host/document_loader.h"

namespace {

using Json = nlohmann::ordered_json;

// [SECTION] Field lists

enum class Kind { Int, UInt, Dword, Float, Bool, Int64, String, Link, Camera };

struct FieldSpec {
  const char* name;        // camelCase of the member's name
  Kind kind;
  std::uint32_t since = 0; // stored from this version of the class on
};

struct ClassSpec {
  std::u16string_view className;
  std::vector<FieldSpec> fields;  // in stored order
  const ClassSpec* base = nullptr;  // the base section stored after the own fields, listed with them
};

// Layers: the plain image layer stores its picture link from version 2 and its camera from version 3.
const ClassSpec kImageLayer{u"DS_2D_Light", {{"pictureLink", Kind::Link, 2}, {"camera", Kind::Camera, 3}}};

// The section every object constructor stores after its own fields.
const ClassSpec kConstructorBase{u"DS_ABObj_Constructor", {{"name", Kind::String}}};

const ClassSpec* const kLayers[] = {&kImageLayer};
// No constructor class is registered yet; each one that is gets its field list here, with
// &kConstructorBase as its base.
const std::vector<const ClassSpec*> kConstructors;

template <class Range>
const ClassSpec* FindSpec(const Range& specs, const ds_string& name) {
  for (const ClassSpec* spec : specs) {
    if (spec->className == name) return spec;
  }
  return nullptr;
}

// [SECTION] Reading

std::string Text(const ds_string& s) { return ToUtf8(s); }

Json ReadCamera(DS_IOF_Virtual& ar) {
  ReadObjectHeader(ar);  // "DSM_Camera" and its version; one layout
  int motion = 0;
  unsigned zoom = 0, speed = 0;
  ar.ReadInt(motion);
  ar.ReadUInt(zoom);
  ar.ReadUInt(speed);
  return Json{{"motion", motion}, {"zoom", zoom}, {"speed", speed}};
}

Json ReadValue(DS_IOF_Virtual& ar, Kind kind) {
  switch (kind) {
    case Kind::Int: { int v = 0; ar.ReadInt(v); return v; }
    case Kind::UInt: { unsigned v = 0; ar.ReadUInt(v); return v; }
    case Kind::Dword: { std::uint32_t v = 0; ar.ReadDword(v); return v; }
    case Kind::Float: { float v = 0; ar.ReadFloat(v); return v; }
    case Kind::Bool: { bool v = false; ar.ReadBool(v); return v; }
    case Kind::Int64: { std::int64_t v = 0; ar.ReadInt64(v); return v; }
    case Kind::String: { ds_string v; ar.ReadString(v); return Text(v); }
    case Kind::Link: {
      ds_string name;
      std::int64_t number = 0;
      ar.ReadString(name);
      ar.ReadInt64(number);
      return Json{{"name", Text(name)}, {"number", number}};
    }
    case Kind::Camera: return ReadCamera(ar);
  }
  throw std::logic_error("unknown field kind");
}

void ReadFields(DS_IOF_Virtual& ar, const ClassSpec& spec, std::uint32_t version, Json& out) {
  for (const FieldSpec& field : spec.fields) {
    if (version >= field.since) out[field.name] = ReadValue(ar, field.kind);
  }
  if (spec.base != nullptr) ReadFields(ar, *spec.base, ReadSectionVersion(ar), out);
}

// An object of a registry's field: class and version, then every stored field.
template <class B, class Specs>
Json ReadRegisteredObject(DS_IOF_Virtual& ar, const ClassRegistry<B>& registry, const Specs& specs) {
  const ObjectHeader header = ReadObjectHeader(ar);
  if (registry.Find(header.className) == nullptr) {
    throw MediaLoadError("unknown class \"" + Text(header.className) + "\" where a " + registry.Kind() +
                         " was expected");
  }
  const ClassSpec* spec = FindSpec(specs, header.className);
  if (spec == nullptr) throw std::logic_error("the inspector has no field list for class " + Text(header.className));
  Json out{{"class", Text(header.className)}, {"version", header.version}};
  ReadFields(ar, *spec, header.version, out);
  return out;
}

Json ReadSlide(DS_IOF_Virtual& ar) {
  const ObjectHeader header = ReadObjectHeader(ar);
  if (SlideRegistry().Find(header.className) == nullptr) {
    throw MediaLoadError("unknown class \"" + Text(header.className) + "\" where a slide was expected");
  }
  Json slide{{"class", Text(header.className)}, {"version", header.version}};
  slide["fadeIn"] = ReadValue(ar, Kind::UInt);
  slide["fadeOut"] = ReadValue(ar, Kind::UInt);
  slide["displayTime"] = ReadValue(ar, Kind::UInt);
  slide["tag"] = ReadValue(ar, Kind::Int);
  slide["name"] = ReadValue(ar, Kind::String);
  slide["layer"] = ReadRegisteredObject(ar, LayerRegistry(), kLayers);
  std::uint32_t count = 0;
  ar.ReadDword(count);
  Json objects = Json::array();
  for (std::uint32_t i = 0; i < count; ++i) objects.push_back(ReadRegisteredObject(ar, ConstructorRegistry(), kConstructors));
  slide["objects"] = std::move(objects);
  return slide;
}

Json RecordTableJson(const RecordTable& table) {
  Json entries = Json::array();
  for (const auto& [key, records] : table) {
    Json list = Json::array();
    for (const ResourceRecord& r : records) {
      list.push_back({{"id", r.resourceId}, {"library", Text(r.library)}, {"path", Text(r.path)}, {"size", r.data.size()}});
    }
    entries.push_back({{"name", Text(key.name)}, {"number", key.number}, {"records", std::move(list)}});
  }
  return entries;
}

Json ResourcesJson(const StoredResources& tables, std::uint32_t version) {
  Json delays = Json::array();
  for (const auto& [key, values] : tables.frameDelays) {
    delays.push_back({{"name", Text(key.name)}, {"number", key.number}, {"delays", values}});
  }
  Json masks = Json::array();
  for (const auto& [brush, blob] : tables.brushMasks) {
    masks.push_back({{"id", Text(GuidText(brush.id))}, {"text", Text(brush.text)}, {"flag", brush.flag}, {"size", blob.data.size()}});
  }
  return Json{{"version", version},
              {"images", RecordTableJson(tables.imageFiles)},
              {"frameDelays", std::move(delays)},
              {"otherFiles", RecordTableJson(tables.otherFiles)},
              {"brushMasks", std::move(masks)}};
}

}  // namespace

Json DocumentToJson(std::span<const std::uint8_t> bytes) {
  // The loader's own read first: what it refuses, the inspector refuses in its words. Without a device
  // it makes no textures; the store it made current goes with it.
  DS_DocResManager* const current = CurrentResourceManager();
  try {
    LoadDocument(bytes);
  } catch (...) {
    SetCurrentResourceManager(current);
    throw;
  }
  SetCurrentResourceManager(current);

  ResourceBuffer buffer(bytes);
  ArchiveReader ar(buffer);
  ds_string header;
  ar.ReadString(header);
  Json out{{"header", Text(header)}};

  ReadObjectHeader(ar);  // the slide show's header
  std::uint32_t count = 0;
  ar.ReadDword(count);
  Json slides = Json::array();
  for (std::uint32_t i = 0; i < count; ++i) slides.push_back(ReadSlide(ar));
  out["slides"] = std::move(slides);

  ar.ReadDword(count);
  Json audio = Json::array();
  for (std::uint32_t i = 0; i < count; ++i) {
    ReadObjectHeader(ar);  // "DS_AudioFile" and its version; one layout
    ds_string title;
    FileBlob file;
    ar.ReadString(title);
    ar.ReadBlob(file);
    audio.push_back({{"title", Text(title)}, {"file", Text(file.name)}, {"size", file.data.size()}});
  }
  out["audio"] = std::move(audio);

  const std::uint32_t version = ReadObjectHeader(ar).version;
  out["resources"] = ResourcesJson(ReadStoredResources(ar, version), version);
  return out;
}
