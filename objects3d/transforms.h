// Matrices by value for the animators' formulas, with angles in degrees turned into radians as
// angle × 2 × π / 360 (π as the single-precision 3.1415927).
#pragma once

#include "platform/math/d3dx_math.h"

inline float Radians(float degrees) { return degrees * 2.0f * 3.1415927f / 360.0f; }

inline D3DXMATRIX RotationX(float degrees) {
  D3DXMATRIX m;
  D3DXMatrixRotationX(&m, Radians(degrees));
  return m;
}
inline D3DXMATRIX RotationY(float degrees) {
  D3DXMATRIX m;
  D3DXMatrixRotationY(&m, Radians(degrees));
  return m;
}
inline D3DXMATRIX RotationZ(float degrees) {
  D3DXMATRIX m;
  D3DXMatrixRotationZ(&m, Radians(degrees));
  return m;
}
inline D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, y, z);
  return m;
}
inline D3DXMATRIX Scaling(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, x, y, z);
  return m;
}
inline D3DXMATRIX Scaling(float k) { return Scaling(k, k, k); }
