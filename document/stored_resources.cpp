/*
 * Turns the resource store's tables into archive bytes and back. Both directions go through the
 * tables in one fixed order, and the same two version tests decide on the last two, so a change to
 * a reader needs the matching change in its writer. File records and frame delays share one
 * keyed-table template and differ just in the callback that handles a single value. Brush masks
 * have their own loops, because their key is a brush record and each holds one blob instead of a
 * list.
 */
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

// A table of file keys, each with a list of values: the entry count, then per entry the key and its list.
template <class Table, class ReadValue>
Table ReadKeyedTable(DS_IOF_Virtual& ar, ReadValue read_value) {
  Table table;
  std::uint32_t entries = 0;
  ar.ReadDword(entries);
  for (std::uint32_t i = 0; i < entries; ++i) {
    FileKey key = ReadKey(ar);
    auto values = ReadList<typename Table::mapped_type::value_type>(ar, read_value);
    // The list has already been read when a repeated key is dropped here, so the archive stands at
    // the next entry either way.
    table.try_emplace(std::move(key), std::move(values));
  }
  return table;
}

RecordTable ReadRecordTable(DS_IOF_Virtual& ar) {
  return ReadKeyedTable<RecordTable>(ar, [&] {
    ResourceRecord record;
    ar.ReadRecord(record);
    return record;
  });
}

DelayTable ReadDelayTable(DS_IOF_Virtual& ar) {
  return ReadKeyedTable<DelayTable>(ar, [&] {
    float value = 0.0f;
    ar.ReadFloat(value);
    return value;
  });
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
    // The id's text is not kept: one that does not parse is written back later as the text of the
    // null GUID.
    record.id = GuidFromText(id_text).value_or(Guid{});
    table.try_emplace(std::move(record), std::move(mask));
  }
  return table;
}

void WriteCount(DS_IOF_Virtual& ar, std::size_t count) { ar.WriteDword(static_cast<std::uint32_t>(count)); }

template <class Table, class WriteValue>
void WriteKeyedTable(DS_IOF_Virtual& ar, const Table& table, WriteValue write_value) {
  WriteCount(ar, table.size());
  // One key with two delays gives count 1, name, number, count 2, then two floats.
  for (const auto& [key, values] : table) {
    WriteKey(ar, key);
    WriteCount(ar, values.size());
    for (const auto& value : values) write_value(value);
  }
}

void WriteRecordTable(DS_IOF_Virtual& ar, const RecordTable& table) {
  WriteKeyedTable(ar, table, [&](const ResourceRecord& record) { ar.WriteRecord(record); });
}

void WriteDelayTable(DS_IOF_Virtual& ar, const DelayTable& table) {
  WriteKeyedTable(ar, table, [&](float delay) { ar.WriteFloat(delay); });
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
  // Nothing in the bytes marks a table left out, so the version must be the one they were written
  // under. Version 1 leaves both of these tables empty, 2 fills otherFiles, and 0 or 4 reads all
  // four like 3.
  if (StoresOtherFiles(version)) tables.otherFiles = ReadRecordTable(ar);
  if (StoresBrushMasks(version)) tables.brushMasks = ReadMaskTable(ar);
  return tables;
}

void WriteStoredResources(DS_IOF_Virtual& ar, const StoredResources& tables, std::uint32_t version) {
  WriteRecordTable(ar, tables.imageFiles);
  WriteDelayTable(ar, tables.frameDelays);
  // Entries in a table that this version does not store are left out without an error.
  if (StoresOtherFiles(version)) WriteRecordTable(ar, tables.otherFiles);
  if (StoresBrushMasks(version)) WriteMaskTable(ar, tables.brushMasks);
}
