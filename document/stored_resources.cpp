#include "document/stored_resources.h"

namespace {

FileKey ReadKey(DS_IOF_Virtual& ar) {
  FileKey key;
  ar.ReadString(key.name);
  ar.ReadInt64(key.number);
  return key;
}

void WriteKey(DS_IOF_Virtual& ar, const FileKey& key) {
  ar.WriteString(key.name);
  ar.WriteInt64(key.number);
}

// Each value is read before it is kept, so a count that the bytes cannot back runs into the end of the
// document after at most as many values as there are bytes left.
template <class T, class ReadOne>
std::vector<T> ReadList(DS_IOF_Virtual& ar, ReadOne read_one) {
  std::uint32_t count = 0;
  ar.ReadDword(count);
  std::vector<T> values;
  for (std::uint32_t i = 0; i < count; ++i) values.push_back(read_one());
  return values;
}

RecordTable ReadRecordTable(DS_IOF_Virtual& ar) {
  RecordTable table;
  std::uint32_t entries = 0;
  ar.ReadDword(entries);
  for (std::uint32_t i = 0; i < entries; ++i) {
    FileKey key = ReadKey(ar);
    auto records = ReadList<ResourceRecord>(ar, [&] {
      ResourceRecord record;
      ar.ReadRecord(record);
      return record;
    });
    table.try_emplace(std::move(key), std::move(records));
  }
  return table;
}

DelayTable ReadDelayTable(DS_IOF_Virtual& ar) {
  DelayTable table;
  std::uint32_t entries = 0;
  ar.ReadDword(entries);
  for (std::uint32_t i = 0; i < entries; ++i) {
    FileKey key = ReadKey(ar);
    auto delays = ReadList<float>(ar, [&] {
      float value = 0.0f;
      ar.ReadFloat(value);
      return value;
    });
    table.try_emplace(std::move(key), std::move(delays));
  }
  return table;
}

MaskBlobTable ReadMaskTable(DS_IOF_Virtual& ar) {
  MaskBlobTable table;
  std::uint32_t entries = 0;
  ar.ReadDword(entries);
  for (std::uint32_t i = 0; i < entries; ++i) {
    ds_string id_text;
    BrushRecord record;
    FileBlob mask;
    ar.ReadString(id_text);
    ar.ReadString(record.text);
    ar.ReadBool(record.flag);
    ar.ReadBlob(mask);
    record.id = GuidFromText(id_text).value_or(Guid{});
    table.try_emplace(std::move(record), std::move(mask));
  }
  return table;
}

void WriteCount(DS_IOF_Virtual& ar, std::size_t count) { ar.WriteDword(static_cast<std::uint32_t>(count)); }

void WriteRecordTable(DS_IOF_Virtual& ar, const RecordTable& table) {
  WriteCount(ar, table.size());
  for (const auto& [key, records] : table) {
    WriteKey(ar, key);
    WriteCount(ar, records.size());
    for (const ResourceRecord& record : records) ar.WriteRecord(record);
  }
}

void WriteDelayTable(DS_IOF_Virtual& ar, const DelayTable& table) {
  WriteCount(ar, table.size());
  for (const auto& [key, delays] : table) {
    WriteKey(ar, key);
    WriteCount(ar, delays.size());
    for (const float delay : delays) ar.WriteFloat(delay);
  }
}

void WriteMaskTable(DS_IOF_Virtual& ar, const MaskBlobTable& table) {
  WriteCount(ar, table.size());
  for (const auto& [record, mask] : table) {
    ar.WriteString(GuidText(record.id));
    ar.WriteString(record.text);
    ar.WriteBool(record.flag);
    ar.WriteBlob(mask);
  }
}

}  // namespace

StoredResources ReadStoredResources(DS_IOF_Virtual& ar, std::uint32_t version) {
  StoredResources tables;
  tables.imageFiles = ReadRecordTable(ar);
  tables.frameDelays = ReadDelayTable(ar);
  if (StoresOtherFiles(version)) tables.otherFiles = ReadRecordTable(ar);
  if (StoresBrushMasks(version)) tables.brushMasks = ReadMaskTable(ar);
  return tables;
}

void WriteStoredResources(DS_IOF_Virtual& ar, const StoredResources& tables, std::uint32_t version) {
  WriteRecordTable(ar, tables.imageFiles);
  WriteDelayTable(ar, tables.frameDelays);
  if (StoresOtherFiles(version)) WriteRecordTable(ar, tables.otherFiles);
  if (StoresBrushMasks(version)) WriteMaskTable(ar, tables.brushMasks);
}
