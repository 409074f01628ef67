/*
 * Keeps the shared base section symmetric: both directions handle its header before the name.
 */
#include "scene/ds_abobj.h"

void DS_ABObj_Constructor::ReadConstructorSection(DS_IOF_Virtual& ar) {
  ReadSectionVersion(ar);
  ar.ReadString(name);
}

void DS_ABObj_Constructor::WriteConstructorSection(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_ABObj_Constructor", 1);
  ar.WriteString(name);
}
