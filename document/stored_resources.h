// The four tables of the resource store as a document stores them, after the store's object header.
//
// Stored form, each table preceded by its entry count (DWORD):
//   1. ImageFiles  (every version)          name (string), number (int64), record count (DWORD), records
//   2. FrameDelays (every version)          name (string), number (int64), value count (DWORD), floats
//   3. OtherFiles  (every version but 1)    as ImageFiles
//   4. BrushMasks  (every version but 1, 2) brush id (string: braced GUID text), brush text (string),
//                                           brush flag (bool), mask (file blob)
// A key that repeats keeps its first entry. A brush id whose text is not a GUID reads as the null GUID,
// as the Windows parser leaves it.
//
// The reader is bounded like every archive read: a count larger than what is left ends the load with
// MediaLoadError once the bytes run out, never with a large allocation up front.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "document/archive.h"
#include "document/brush_record.h"
#include "document/file_key.h"

using RecordTable = std::map<FileKey, std::vector<ResourceRecord>>;
using DelayTable = std::map<FileKey, std::vector<float>>;
using MaskBlobTable = std::map<BrushRecord, FileBlob, BrushRecordLess>;

struct StoredResources {
  RecordTable imageFiles;   // pictures: one record per frame
  DelayTable frameDelays;   // seconds per frame of the animated pictures
  RecordTable otherFiles;   // effects, meshes and anything else linked
  MaskBlobTable brushMasks; // the brush masks as DDS files
};

inline constexpr std::u16string_view kDocResManagerClass = u"DS_DocResManager";
// The version the store routine writes.
inline constexpr std::uint32_t kDocResManagerVersion = 3;

inline bool StoresOtherFiles(std::uint32_t version) { return version != 1; }
inline bool StoresBrushMasks(std::uint32_t version) { return version != 1 && version != 2; }

// Reads the tables that `version` stores (the fields after the object header).
StoredResources ReadStoredResources(DS_IOF_Virtual& ar, std::uint32_t version);
// Writes the tables that `version` stores, in key order, without the object header.
void WriteStoredResources(DS_IOF_Virtual& ar, const StoredResources& tables, std::uint32_t version);
