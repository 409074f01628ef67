// Vector and matrix types with Direct3D's layout and conventions: row vectors (v' = v × M), left-handed
// coordinates, matrices stored row by row (m[row][column], _41.._43 hold the translation).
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
