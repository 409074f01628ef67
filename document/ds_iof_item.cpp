/*
 * Keeps the class name and version in one fixed order, name first, so the reading and writing
 * routines must change together.
 */
#include "document/ds_iof_item.h"

ObjectHeader ReadObjectHeader(DS_IOF_Virtual& ar) {
  ObjectHeader header;
  ar.ReadString(header.className);
  ar.ReadDword(header.version);
  return header;
}

void WriteObjectHeader(DS_IOF_Virtual& ar, std::u16string_view className, std::uint32_t version) {
  ar.WriteString(ds_string(className));
  ar.WriteDword(version);
}

std::uint32_t ReadSectionVersion(DS_IOF_Virtual& ar) { return ReadObjectHeader(ar).version; }
