// The base of every document class, and the object header that opens every stored object.
//
// A class stores, in this order: its header (class name, version), its own fields as that version
// defines them, then the section of its base class, which is again a header followed by the base's
// fields and, in turn, the base's base. A class adds fields only at the end of its own and raises its
// version; its reader reads a field only when the stored version is at least the one that added it.
//
// Every class has `void Read(DS_IOF_Virtual&, std::uint32_t version)`, which the factories call, and a
// store routine `Write` that emits exactly what `Read` consumes.
#pragma once

#include <cstdint>
#include <string_view>

#include "document/archive.h"

class DS_IOF_Item {
 public:
  DS_IOF_Item() = default;
  DS_IOF_Item(const DS_IOF_Item&) = delete;
  DS_IOF_Item& operator=(const DS_IOF_Item&) = delete;
  virtual ~DS_IOF_Item() = default;

  // Stores the object, header first.
  virtual void Write(DS_IOF_Virtual& ar) const = 0;
};

struct ObjectHeader {
  ds_string className;
  std::uint32_t version = 0;
};

ObjectHeader ReadObjectHeader(DS_IOF_Virtual& ar);
void WriteObjectHeader(DS_IOF_Virtual& ar, std::u16string_view className, std::uint32_t version);

// The header of a base-class section or of a field whose class is fixed: the name is not compared with
// anything; only the version matters.
std::uint32_t ReadSectionVersion(DS_IOF_Virtual& ar);
