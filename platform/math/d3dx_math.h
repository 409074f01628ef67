// Vector and matrix types with Direct3D's layout and conventions: row vectors (v' = v × M), left-handed
// coordinates, matrices stored row by row (m[row][column], m[3][0..2] hold the translation).
//
// The helpers keep the D3DX names, argument order and results, so that a formula written for D3DX reads
// the same here: each takes an output pointer first, returns it, and may be called with the output
// aliasing an input (D3DXMatrixMultiply(&m, &m, &r) is fine). Single precision throughout.
//
// Does not: guard divisions the D3DX helpers leave unguarded (a TransformCoord whose w is 0 gives
// infinities, a zero-width projection gives infinities), except where D3DX itself does (Normalize of a
// zero vector gives zero; Inverse of a singular matrix returns null and leaves the output alone).
#pragma once

struct D3DXVECTOR2 {
  float x = 0.0f, y = 0.0f;
  friend bool operator==(const D3DXVECTOR2&, const D3DXVECTOR2&) = default;
};

struct D3DXVECTOR3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  friend bool operator==(const D3DXVECTOR3&, const D3DXVECTOR3&) = default;
};

struct D3DXVECTOR4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
  friend bool operator==(const D3DXVECTOR4&, const D3DXVECTOR4&) = default;
};

// Row-major 4×4 matrix: m[row][column]; a point transforms as the row vector (x, y, z, 1) × M.
struct D3DXMATRIX {
  float m[4][4] = {};
  float& operator()(int row, int column) { return m[row][column]; }
  float operator()(int row, int column) const { return m[row][column]; }
  friend bool operator==(const D3DXMATRIX&, const D3DXMATRIX&) = default;
};

// π as the single-precision value the scene formulas use.
inline constexpr float D3DX_PI = 3.1415927f;
constexpr float D3DXToRadian(float degrees) { return degrees * (D3DX_PI / 180.0f); }

// [SECTION] Matrices
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// out = m1 × m2: a row vector is transformed by m1 first, then by m2.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// Returns null, leaving out unchanged, when m is singular. determinant (may be null) receives det(m)
// in either case.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
// Rotations by an angle in radians; looking from the positive axis towards the origin, a positive angle
// turns counter-clockwise in a right-handed frame, clockwise in Direct3D's left-handed one. RotationZ
// maps (x, y, z) to (x·cos a − y·sin a, x·sin a + y·cos a, z).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);

// [SECTION] Cameras and projections (depth maps to [0, 1] as Direct3D's clip space wants)
// View matrix of an eye at `eye` looking at `at`; camera +z points from eye to at, +y roughly along up.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zn, float zf);
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                       float zn, float zf);
// As the LH form, but the camera looks down −z: z = −zn maps to depth 0 and z = −zf to depth 1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                       float zn, float zf);
// fovy is the vertical field of view in radians; aspect is width / height.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf);

// [SECTION] Vectors
float D3DXVec2Length(const D3DXVECTOR2* v);
float D3DXVec2Dot(const D3DXVECTOR2* a, const D3DXVECTOR2* b);
// A zero vector normalises to zero.
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v);

float D3DXVec3Length(const D3DXVECTOR3* v);
float D3DXVec3LengthSq(const D3DXVECTOR3* v);
float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
// A zero vector normalises to zero.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
// (x, y, z, 1) × m, divided by the resulting w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 0) × m: directions ignore the translation row.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 1) × m, keeping w.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);

// [SECTION] Operators, so that formulas read as written
inline D3DXMATRIX operator*(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  D3DXMATRIX r;
  D3DXMatrixMultiply(&r, &a, &b);
  return r;
}
inline D3DXMATRIX& operator*=(D3DXMATRIX& a, const D3DXMATRIX& b) { return *D3DXMatrixMultiply(&a, &a, &b); }

inline D3DXVECTOR2 operator+(D3DXVECTOR2 a, D3DXVECTOR2 b) { return {a.x + b.x, a.y + b.y}; }
inline D3DXVECTOR2 operator-(D3DXVECTOR2 a, D3DXVECTOR2 b) { return {a.x - b.x, a.y - b.y}; }
inline D3DXVECTOR2 operator-(D3DXVECTOR2 a) { return {-a.x, -a.y}; }
inline D3DXVECTOR2 operator*(D3DXVECTOR2 a, float s) { return {a.x * s, a.y * s}; }
inline D3DXVECTOR2 operator*(float s, D3DXVECTOR2 a) { return a * s; }
inline D3DXVECTOR2 operator/(D3DXVECTOR2 a, float s) { return {a.x / s, a.y / s}; }
inline D3DXVECTOR2& operator+=(D3DXVECTOR2& a, D3DXVECTOR2 b) { return a = a + b; }
inline D3DXVECTOR2& operator-=(D3DXVECTOR2& a, D3DXVECTOR2 b) { return a = a - b; }
inline D3DXVECTOR2& operator*=(D3DXVECTOR2& a, float s) { return a = a * s; }

inline D3DXVECTOR3 operator+(D3DXVECTOR3 a, D3DXVECTOR3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline D3DXVECTOR3 operator-(D3DXVECTOR3 a, D3DXVECTOR3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline D3DXVECTOR3 operator-(D3DXVECTOR3 a) { return {-a.x, -a.y, -a.z}; }
inline D3DXVECTOR3 operator*(D3DXVECTOR3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline D3DXVECTOR3 operator*(float s, D3DXVECTOR3 a) { return a * s; }
inline D3DXVECTOR3 operator/(D3DXVECTOR3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
inline D3DXVECTOR3& operator+=(D3DXVECTOR3& a, D3DXVECTOR3 b) { return a = a + b; }
inline D3DXVECTOR3& operator-=(D3DXVECTOR3& a, D3DXVECTOR3 b) { return a = a - b; }
inline D3DXVECTOR3& operator*=(D3DXVECTOR3& a, float s) { return a = a * s; }

inline D3DXVECTOR4 operator+(D3DXVECTOR4 a, D3DXVECTOR4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline D3DXVECTOR4 operator-(D3DXVECTOR4 a, D3DXVECTOR4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline D3DXVECTOR4 operator*(D3DXVECTOR4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline D3DXVECTOR4 operator*(float s, D3DXVECTOR4 a) { return a * s; }
