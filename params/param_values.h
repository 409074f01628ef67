// How each parameter value type is stored: one archive operation per type.
#pragma once

#include "document/archive.h"
#include "platform/math/d3dx_math.h"

// MediaParamTB picks these overloads by its value type, so a parameter of a new type needs both a
// ReadValue and a WriteValue. The non-const reference demands the exact arithmetic type: a short
// does not compile here.
inline void ReadValue(DS_IOF_Virtual& ar, unsigned int& v) { ar.ReadUInt(v); }
inline void ReadValue(DS_IOF_Virtual& ar, int& v) { ar.ReadInt(v); }
inline void ReadValue(DS_IOF_Virtual& ar, float& v) { ar.ReadFloat(v); }
inline void ReadValue(DS_IOF_Virtual& ar, bool& v) { ar.ReadBool(v); }
inline void ReadValue(DS_IOF_Virtual& ar, tagPOINT& v) { ar.ReadPoint(v); }
inline void ReadValue(DS_IOF_Virtual& ar, ds_string& v) { ar.ReadString(v); }
inline void ReadValue(DS_IOF_Virtual& ar, D3DXVECTOR3& v) {
  ar.ReadFloat(v.x);
  ar.ReadFloat(v.y);
  ar.ReadFloat(v.z);
}

// Const references also accept converted values: a short would be promoted and written as an int,
// so a successful write does not prove that a matching read exists.
inline void WriteValue(DS_IOF_Virtual& ar, const unsigned int& v) { ar.WriteUInt(v); }
inline void WriteValue(DS_IOF_Virtual& ar, const int& v) { ar.WriteInt(v); }
inline void WriteValue(DS_IOF_Virtual& ar, const float& v) { ar.WriteFloat(v); }
inline void WriteValue(DS_IOF_Virtual& ar, const bool& v) { ar.WriteBool(v); }
inline void WriteValue(DS_IOF_Virtual& ar, const tagPOINT& v) { ar.WritePoint(v); }
inline void WriteValue(DS_IOF_Virtual& ar, const ds_string& v) { ar.WriteString(v); }
// Component order must match the read above.
inline void WriteValue(DS_IOF_Virtual& ar, const D3DXVECTOR3& v) {
  ar.WriteFloat(v.x);
  ar.WriteFloat(v.y);
  ar.WriteFloat(v.z);
}
