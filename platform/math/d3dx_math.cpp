// The D3DX-named matrix and vector helpers (see d3dx_math.h for the conventions).
#include "platform/math/d3dx_math.h"

#include <cmath>

namespace {

// A new D3DXMATRIX is all zeros, so setting the diagonal is enough.
D3DXMATRIX Identity() {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

}  // namespace

// [SECTION] Matrices

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = Identity();
  return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
  D3DXMATRIX r;  // out may alias m1 or m2
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = m1->m[i][0] * m2->m[0][j] + m1->m[i][1] * m2->m[1][j] + m1->m[i][2] * m2->m[2][j] +
                  m1->m[i][3] * m2->m[3][j];
    }
  }
  *out = r;
  return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  // Built apart from out, since writing in place would overwrite elements still to be read when
  // out is m.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
  }
  *out = r;
  return out;
}

// The inverse is the transposed cofactor matrix divided by the determinant. For a scaling by (2,
// 4, 5), s0 = 8 and c5 = 5 give det = 40, and r.m[0][0] = 4 · 5 / 40 = 0.5.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  const auto& a = m->m;
  // 2×2 minors of the upper two rows (s) and the lower two rows (c); the 4×4 cofactors are sums of
  // their products (Laplace expansion by complementary minors).
  const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  // The digits number the column pairs 01, 02, 03, 12, 13, 23, for s and c alike. In det each s
  // therefore meets the c of the two columns it leaves out: s0 (01) with c5 (23), s1 (02) with c4
  // (13).
  const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

  const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Stored before the singular test, so that the caller gets the 0 along with the null result.
  if (determinant != nullptr) *determinant = det;
  // An exact comparison: a nearly singular matrix is still inverted, with a very large k.
  if (det == 0.0f) return nullptr;
  const float k = 1.0f / det;

  D3DXMATRIX r;
  // Element [i][j] is the cofactor of a[j][i]. Columns 0 and 1 strike out an upper row and so use
  // the lower minors c; columns 2 and 3 strike out a lower row and use s.
  r.m[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k;
  r.m[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k;
  r.m[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k;
  r.m[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k;

  r.m[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k;
  r.m[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k;
  r.m[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k;
  r.m[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k;

  r.m[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k;
  r.m[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k;
  r.m[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k;
  r.m[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k;

  r.m[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k;
  r.m[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k;
  r.m[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k;
  r.m[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k;
  *out = r;
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  *out = Identity();
  // A point's w of 1 picks up row 3 and is moved; a direction's w of 0 is not.
  out->m[3][0] = x;
  out->m[3][1] = y;
  out->m[3][2] = z;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  *out = Identity();
  out->m[0][0] = sx;
  out->m[1][1] = sy;
  out->m[2][2] = sz;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = Identity();
  out->m[1][1] = c;
  // With row vectors, row 1 is where the y axis lands: at 90° it is (0, 0, 1), so y turns to z.
  out->m[1][2] = s;
  out->m[2][1] = -s;
  out->m[2][2] = c;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = Identity();
  out->m[0][0] = c;
  // The signs are mirrored against the X and Z rotations because the cyclic order here runs from z
  // to x: at 90° z lands on x, and x on −z.
  out->m[0][2] = -s;
  out->m[2][0] = s;
  out->m[2][2] = c;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = Identity();
  out->m[0][0] = c;
  out->m[0][1] = s;
  out->m[1][0] = -s;
  out->m[1][1] = c;
  return out;
}

// [SECTION] Cameras and projections

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  // The order matters: x is built from z, and y from both. If eye equals at, or up is parallel to
  // the view direction, the cross product is zero, Normalize keeps it zero, and the matrix is
  // singular.
  D3DXVECTOR3 zaxis = *at - *eye, xaxis, yaxis;
  D3DXVec3Normalize(&zaxis, &zaxis);
  D3DXVec3Cross(&xaxis, up, &zaxis);
  // up need not be perpendicular to z, so this product can be shorter than 1. The next one crosses
  // two perpendicular unit vectors and needs no normalising.
  D3DXVec3Normalize(&xaxis, &xaxis);
  D3DXVec3Cross(&yaxis, &zaxis, &xaxis);

  // The rows of the camera rotation are the axes' transposes; the last row moves the eye to the origin.
  *out = Identity();
  out->m[0][0] = xaxis.x, out->m[0][1] = yaxis.x, out->m[0][2] = zaxis.x;
  out->m[1][0] = xaxis.y, out->m[1][1] = yaxis.y, out->m[1][2] = zaxis.y;
  out->m[2][0] = xaxis.z, out->m[2][1] = yaxis.z, out->m[2][2] = zaxis.z;
  out->m[3][0] = -D3DXVec3Dot(&xaxis, eye);
  out->m[3][1] = -D3DXVec3Dot(&yaxis, eye);
  // An eye at (0, 0, −5) looking at the origin gets 5 here, which puts the origin at camera depth
  // 5.
  out->m[3][2] = -D3DXVec3Dot(&zaxis, eye);
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zn, float zf) {
  *out = Identity();
  out->m[0][0] = 2.0f / width;
  out->m[1][1] = 2.0f / height;
  out->m[2][2] = 1.0f / (zf - zn);
  // Shifts the near plane to depth 0: with zn = 1 and zf = 101 the scale is 0.01 and this is
  // −0.01, so z = 1 gives 0 and z = 101 gives 1.
  out->m[3][2] = zn / (zn - zf);
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                       float zn, float zf) {
  *out = Identity();
  out->m[0][0] = 2.0f / (right - left);
  out->m[1][1] = 2.0f / (top - bottom);
  out->m[2][2] = 1.0f / (zf - zn);
  // Moves the box's centre to 0. With left = 0 and right = 800 the scale is 0.0025 and this is −1,
  // so x = 0 maps to −1 and x = 800 to 1. A bottom greater than top turns y over in the same way.
  out->m[3][0] = (left + right) / (left - right);
  out->m[3][1] = (top + bottom) / (bottom - top);
  out->m[3][2] = zn / (zn - zf);
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                       float zn, float zf) {
  D3DXMatrixOrthoOffCenterLH(out, left, right, bottom, top, zn, zf);
  // Only the sign of the z scale differs from the LH form; the shift in m[3][2] serves both.
  out->m[2][2] = 1.0f / (zn - zf);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
  // The cotangent of half the angle: at 90° it is 1, so a point as high as it is far away lands on
  // the top edge.
  const float y_scale = 1.0f / std::tan(fovy / 2.0f);
  *out = D3DXMATRIX{};
  out->m[0][0] = y_scale / aspect;
  out->m[1][1] = y_scale;
  out->m[2][2] = zf / (zf - zn);
  // Copies the view-space z into w for the later divide. The matrix starts from zeros, not the
  // identity, because m[3][3] must be 0 for w to be z alone.
  out->m[2][3] = 1.0f;
  // With zn = 1 and zf = 101 this is −1.01 and m[2][2] is 1.01: z = 1 gives 0 / 1 = 0, and z = 101
  // gives 101 / 101 = 1.
  out->m[3][2] = -zn * zf / (zf - zn);
  return out;
}

// [SECTION] Vectors

float D3DXVec2Length(const D3DXVECTOR2* v) { return std::sqrt(v->x * v->x + v->y * v->y); }

float D3DXVec2Dot(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->x + a->y * b->y; }

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
  // Taken before out is written, so v may be the same vector. The zero test below avoids 0 / 0,
  // which would give NaN.
  const float length = D3DXVec2Length(v);
  *out = length == 0.0f ? D3DXVECTOR2{} : *v / length;
  return out;
}

float D3DXVec3LengthSq(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3LengthSq(v)); }

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// All three components are computed before the assignment, so out may be a or b.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const float length = D3DXVec3Length(v);
  *out = length == 0.0f ? D3DXVECTOR3{} : *v / length;
  return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  const auto& a = m->m;
  *out = D3DXVECTOR4{v->x * a[0][0] + v->y * a[1][0] + v->z * a[2][0] + v->w * a[3][0],
                     v->x * a[0][1] + v->y * a[1][1] + v->z * a[2][1] + v->w * a[3][1],
                     v->x * a[0][2] + v->y * a[1][2] + v->z * a[2][2] + v->w * a[3][2],
                     v->x * a[0][3] + v->y * a[1][3] + v->z * a[2][3] + v->w * a[3][3]};
  return out;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const D3DXVECTOR4 p{v->x, v->y, v->z, 1.0f};
  return D3DXVec4Transform(out, &p, m);
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 r;
  // Under an affine matrix w stays 1 and the divide changes nothing; under
  // D3DXMatrixPerspectiveFovLH w is the view depth, and the divide gives the foreshortening.
  D3DXVec3Transform(&r, v, m);
  *out = D3DXVECTOR3{r.x / r.w, r.y / r.w, r.z / r.w};
  return out;
}

// The result is not normalised again, so a scaling in m changes its length. Under uneven scaling a
// surface normal stays perpendicular only with the inverse transpose of m.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const D3DXVECTOR4 d{v->x, v->y, v->z, 0.0f};
  D3DXVECTOR4 r;
  D3DXVec4Transform(&r, &d, m);
  *out = D3DXVECTOR3{r.x, r.y, r.z};
  return out;
}
