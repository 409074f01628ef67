/*
 * Turns a document's bytes into one JSON object in two passes. DocumentToJson first runs the
 * loader and drops its result, so bytes the loader throws on never reach the second pass, which
 * walks the same bytes from the start. The helpers that take the reader go on where the last one
 * stopped, so their calls must follow the stored order: header, slides, audio, resources. Layers
 * and objects go through the registry check and then to ReadFields with the field list of their
 * class.
 */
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
#include "tools/object_fields.h"

namespace {

using Json = nlohmann::ordered_json;

std::string Text(const ds_string& s) { return ToUtf8(s); }

Json ReadUInt(DS_IOF_Virtual& ar) {
  unsigned v = 0;
  ar.ReadUInt(v);
  return v;
}

// An object of a registry's field: class and version, then every stored field.
template <class B>
Json ReadRegisteredObject(DS_IOF_Virtual& ar, const ClassRegistry<B>& registry,
                          const ClassSpec* (*findSpec)(std::u16string_view)) {
  const ObjectHeader header = ReadObjectHeader(ar);
  // The two lookups fail differently on purpose of the contract: a name the registry lacks is the
  // document's error, while a registered class without a field list is a gap in the tables of
  // object_fields.cpp.
  if (registry.Find(header.className) == nullptr) {
    throw MediaLoadError("unknown class \"" + Text(header.className) + "\" where a " + registry.Kind() +
                         " was expected");
  }
  const ClassSpec* spec = findSpec(header.className);
  if (spec == nullptr) throw std::logic_error("the inspector has no field list for class " + Text(header.className));
  Json out{{"class", Text(header.className)}, {"version", header.version}};
  ReadFields(ar, *spec, header.version, out);
  return out;
}

// The reads have to stay in this order, because the bytes carry no names to check them against.
// The layer comes before the object count, so the count can be reached only after every field of
// the layer was consumed.
Json ReadSlide(DS_IOF_Virtual& ar) {
  const ObjectHeader header = ReadObjectHeader(ar);
  if (SlideRegistry().Find(header.className) == nullptr) {
    throw MediaLoadError("unknown class \"" + Text(header.className) + "\" where a slide was expected");
  }
  Json slide{{"class", Text(header.className)}, {"version", header.version}};
  slide["fadeIn"] = ReadUInt(ar);
  slide["fadeOut"] = ReadUInt(ar);
  slide["displayTime"] = ReadUInt(ar);
  int tag = 0;
  ar.ReadInt(tag);
  slide["tag"] = tag;
  ds_string name;
  ar.ReadString(name);
  slide["name"] = Text(name);
  slide["layer"] = ReadRegisteredObject(ar, LayerRegistry(), FindLayerSpec);
  std::uint32_t count = 0;
  ar.ReadDword(count);
  // Made as an array at once: a plain Json is null, and a slide with no objects would print null
  // instead of [].
  Json objects = Json::array();
  for (std::uint32_t i = 0; i < count; ++i) objects.push_back(ReadRegisteredObject(ar, ConstructorRegistry(), FindConstructorSpec));
  slide["objects"] = std::move(objects);
  return slide;
}

// One key can hold several records, so each entry carries a list, in the order of the table.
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
    // Both ways out put the saved manager back. The bare throw passes the loader's exception on
    // with its type unchanged.
    SetCurrentResourceManager(current);
    throw;
  }
  SetCurrentResourceManager(current);

  ResourceBuffer buffer(bytes);
  ArchiveReader ar(buffer);
  ds_string header;
  ar.ReadString(header);
  Json out{{"header", Text(header)}};

  // The result is dropped, but the call has to stay: it moves the reader past the header to the
  // slide count.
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

  // The version stands in front of the tables and decides how ReadStoredResources reads them, so
  // it is taken first and also shown in the JSON.
  const std::uint32_t version = ReadObjectHeader(ar).version;
  out["resources"] = ResourcesJson(ReadStoredResources(ar, version), version);
  return out;
}
