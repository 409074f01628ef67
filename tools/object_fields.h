// The stored fields of every layer and slide-object class, in stored order, as the inspector prints
// them and the scene builder writes them: one table per class section, each field with its camelCase
// name, its kind and the versions of its section that store it.
//
// A class section stores its own fields, then its base's section (a header with the base's name and
// version, then the base's fields, and so on); a few store the base's section first. A field stored by no version up to the current one is
// only ever read (the older layouts' fields); the builder writes every section at its current version.
// Two fields may share a name when their versions never meet (one value stored in different places by
// different versions); the later read wins in a dump.
#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "document/archive.h"

enum class FieldKind {
  Int, UInt, Dword, Float, Bool, Int64, String,
  Link,        // {"name", "number"}
  Camera,      // {"motion", "zoom", "speed"}
  Rectangle,   // {"left", "right", "top", "bottom", "centreX", "centreY"}
  StringList,  // [text, …]
  FloatList,   // [number, …]
  Record,      // {"id", "library", "path", "size"}
};

struct FieldSpec {
  const char* name;  // camelCase of the member's name
  FieldKind kind;
  std::uint32_t since = 0;                                         // stored from this version on
  std::uint32_t until = std::numeric_limits<std::uint32_t>::max();  // and up to this one
  bool StoredIn(std::uint32_t version) const { return since <= version && version <= until; }
};

struct ClassSpec {
  std::u16string_view className;  // the section's header name
  std::uint32_t version;          // the current version, which the builder writes
  std::vector<FieldSpec> fields;  // in stored order
  const ClassSpec* base = nullptr;
  bool baseFirst = false;         // the base's section comes right after the header, before the fields
};

// The tables of the registered layer and constructor classes; null for a class without one.
const ClassSpec* FindLayerSpec(std::u16string_view className);
const ClassSpec* FindConstructorSpec(std::u16string_view className);

// Reads the fields of `spec` as `version` stores them, then the base sections, into `out`.
void ReadFields(DS_IOF_Virtual& ar, const ClassSpec& spec, std::uint32_t version, nlohmann::ordered_json& out);
