// The key under which the resource store keeps a linked file: the link's name and 64-bit number.
//
// For a file of a resource library the name is the library's file name ("common_res.dll") and the number
// the resource id; for any other file the name is the file's path and the number a value the authoring
// tool chose for that version of the file (its modification time, in the documents we know).
#pragma once

#include <compare>
#include <cstdint>
#include <string_view>

#include "document/archive.h"
#include "document/ds_string.h"

struct FileKey {
  ds_string name;           // library file name, or the file's path
  std::int64_t number = 0;  // resource id, or the authoring tool's version stamp

  // By name, code unit by code unit, then by number.
  friend auto operator<=>(const FileKey&, const FileKey&) = default;
  friend bool operator==(const FileKey&, const FileKey&) = default;
};

// The name's extension: the text from its last "." to the end, lower-cased (ASCII letters only), or
// nothing when the name has no ".".
ds_string LowerExtension(std::u16string_view name);

// True when a name is a resource library's: its extension is ".dll" in any case.
bool NamesLibrary(std::u16string_view name);

// The integer id of a library resource named by a link number: its low 16 bits, as Windows took them.
inline std::uint16_t LibraryResourceId(std::int64_t number) { return static_cast<std::uint16_t>(number & 0xFFFF); }

// The key of a link made from a record (objects that build their own links from records do this): a
// library record (resource id other than 0) gives (library, resource id); any other gives (path, n),
// where n counts such links process-wide from 0, so that two of them never share a key.
FileKey LinkKeyFromRecord(const ResourceRecord& record);
