// The D3DX-named helpers against values worked out by hand.
#include "platform/math/d3dx_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kTol = 1e-5f;

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, kTol) << what;
  EXPECT_NEAR(actual.y, expected.y, kTol) << what;
  EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

void ExpectNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, const std::string& what) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(actual(i, j), expected(i, j), kTol) << what << " at " << i << j;
  }
}

D3DXMATRIX Rows(std::initializer_list<float> values) {
  D3DXMATRIX m;
  int k = 0;
  for (float v : values) m.m[k / 4][k % 4] = v, ++k;
  return m;
}

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  return *D3DXMatrixIdentity(&m);
}
D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m;
  return *D3DXMatrixTranslation(&m, x, y, z);
}
D3DXMATRIX Scaling(float x, float y, float z) {
  D3DXMATRIX m;
  return *D3DXMatrixScaling(&m, x, y, z);
}
D3DXMATRIX RotationX(float a) {
  D3DXMATRIX m;
  return *D3DXMatrixRotationX(&m, a);
}
D3DXMATRIX RotationY(float a) {
  D3DXMATRIX m;
  return *D3DXMatrixRotationY(&m, a);
}
D3DXMATRIX RotationZ(float a) {
  D3DXMATRIX m;
  return *D3DXMatrixRotationZ(&m, a);
}

D3DXVECTOR3 Coord(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  D3DXVECTOR3 r;
  return *D3DXVec3TransformCoord(&r, &v, &m);
}

constexpr float kHalfPi = D3DX_PI / 2.0f;

}  // namespace

TEST(D3dxMath, LayoutKeepsTranslationInTheFourthRow) {
  const D3DXMATRIX t = Translation(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(t, Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
  EXPECT_EQ(Scaling(2, 3, 4), Rows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Identity(), Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  // RotationZ(a) = [c s; −s c]: the spelled-out row-vector form of a z rotation.
  ExpectNear(RotationZ(0.5f), Rows({std::cos(0.5f), std::sin(0.5f), 0, 0, -std::sin(0.5f), std::cos(0.5f), 0, 0,
                                    0, 0, 1, 0, 0, 0, 0, 1}),
             "RotationZ(0.5)");
}

TEST(D3dxMath, BasicTransformsMovePointsAsWorkedOut) {
  struct Case {
    const char* name;
    D3DXMATRIX m;
    D3DXVECTOR3 in, out;
  };
  const std::vector<Case> cases = {
      {"identity", Identity(), {1, 2, 3}, {1, 2, 3}},
      {"translation", Translation(1, -2, 3), {1, 1, 1}, {2, -1, 4}},
      {"scaling", Scaling(2, 3, -1), {1, 1, 1}, {2, 3, -1}},
      {"rotation x: +y to +z", RotationX(kHalfPi), {0, 1, 0}, {0, 0, 1}},
      {"rotation x: +z to -y", RotationX(kHalfPi), {0, 0, 1}, {0, -1, 0}},
      {"rotation y: +z to +x", RotationY(kHalfPi), {0, 0, 1}, {1, 0, 0}},
      {"rotation y: +x to -z", RotationY(kHalfPi), {1, 0, 0}, {0, 0, -1}},
      {"rotation z: +x to +y", RotationZ(kHalfPi), {1, 0, 0}, {0, 1, 0}},
      {"rotation z: +y to -x", RotationZ(kHalfPi), {0, 1, 0}, {-1, 0, 0}},
      // (x cos a − y sin a, x sin a + y cos a) with a = 270°: (2, 1) → (1, −2)
      {"rotation z by 270 degrees", RotationZ(4.712389f), {2, 1, 5}, {1, -2, 5}},
  };
  for (const Case& c : cases) ExpectNear(Coord(c.in, c.m), c.out, c.name);
}

TEST(D3dxMath, MultiplyAppliesTheLeftMatrixFirst) {
  const D3DXMATRIX s = Scaling(2, 2, 2), t = Translation(1, 0, 0);
  ExpectNear(Coord({1, 0, 0}, s * t), {3, 0, 0}, "scale then translate");
  ExpectNear(Coord({1, 0, 0}, t * s), {4, 0, 0}, "translate then scale");

  // A general product, element by element: rows of A times columns of B.
  const D3DXMATRIX a = Rows({1, 2, 0, 0, 0, 1, 0, 0, 3, 0, 1, 0, 0, 0, 2, 1});
  const D3DXMATRIX b = Rows({1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1});
  const D3DXMATRIX ab = Rows({3, 2, 0, 0, 1, 1, 0, 0, 3, 0, 2, 0, 5, 6, 11, 1});
  EXPECT_EQ(a * b, ab);

  // The output may alias either input.
  D3DXMATRIX m = a;
  D3DXMatrixMultiply(&m, &m, &b);
  EXPECT_EQ(m, ab);
  m = b;
  D3DXMatrixMultiply(&m, &a, &m);
  EXPECT_EQ(m, ab);
  m = a;
  m *= b;
  EXPECT_EQ(m, ab);
}

TEST(D3dxMath, TransposeSwapsRowsAndColumns) {
  const D3DXMATRIX a = Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  D3DXMATRIX t = a;
  D3DXMatrixTranspose(&t, &t);
  EXPECT_EQ(t, Rows({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
}

TEST(D3dxMath, InverseMatchesHandWorkedInverses) {
  struct Case {
    const char* name;
    D3DXMATRIX m;
    float det;
    D3DXMATRIX inverse;
  };
  const std::vector<Case> cases = {
      {"translation", Translation(1, 2, 3), 1.0f, Translation(-1, -2, -3)},
      {"scaling", Scaling(2, 4, 8), 64.0f, Scaling(0.5f, 0.25f, 0.125f)},
      {"rotation", RotationZ(kHalfPi), 1.0f, RotationZ(-kHalfPi)},
      // Unit lower-triangular: solving r × M = e₄ row by row gives the last row (5, −4, −5, 1).
      {"shear", Rows({1, 0, 0, 0, 2, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1}), 1.0f,
       Rows({1, 0, 0, 0, -2, 1, 0, 0, 0, 0, 1, 0, 5, -4, -5, 1})},
      // Block form: [[2 1] [1 3]]⁻¹ = [[3 −1] [−1 2]] / 5, z scaled by 4, then the translation row
      // −(1, 2, 3) × the upper 3×3 inverse = (−0.2, −0.6, −0.75).
      {"block", Rows({2, 1, 0, 0, 1, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}), 20.0f,
       Rows({0.6f, -0.2f, 0, 0, -0.2f, 0.4f, 0, 0, 0, 0, 0.25f, 0, -0.2f, -0.6f, -0.75f, 1})},
  };
  for (const Case& c : cases) {
    D3DXMATRIX inverse;
    float det = 0.0f;
    ASSERT_EQ(D3DXMatrixInverse(&inverse, &det, &c.m), &inverse) << c.name;
    EXPECT_NEAR(det, c.det, 1e-4f) << c.name;
    ExpectNear(inverse, c.inverse, c.name);
    ExpectNear(c.m * inverse, Identity(), std::string(c.name) + " times its inverse");
  }

  // The view of a camera turned by −π/2 about x and lifted to (0, 120, 0) brings the eye to the origin.
  const D3DXMATRIX camera = RotationX(-1.5707964f) * Translation(0, 120, 0);
  D3DXMATRIX view;
  ASSERT_NE(D3DXMatrixInverse(&view, nullptr, &camera), nullptr);
  ExpectNear(Coord({0, 120, 0}, view), {0, 0, 0}, "eye in its own view");
  // Camera +z turned by −π/2 about x points up the world y axis, so the ground lies along camera −z,
  // the direction a right-handed projection looks.
  ExpectNear(Coord({0, 0, 0}, view), {0, 0, -120}, "ground 120 below the eye");
}

TEST(D3dxMath, InverseOfASingularMatrixFailsAndLeavesTheOutput) {
  const D3DXMATRIX flat = Scaling(1, 0, 1);
  D3DXMATRIX out = Translation(7, 7, 7);
  float det = 99.0f;
  EXPECT_EQ(D3DXMatrixInverse(&out, &det, &flat), nullptr);
  EXPECT_EQ(det, 0.0f);
  EXPECT_EQ(out, Translation(7, 7, 7));
}

TEST(D3dxMath, LookAtLhPutsTheTargetStraightAhead) {
  struct Case {
    const char* name;
    D3DXVECTOR3 eye, at, up, world, camera;
  };
  const std::vector<Case> cases = {
      {"image layer camera", {0, 0, -1}, {0, 0, 0}, {0, 1, 0}, {3, 4, 0}, {3, 4, 1}},
      {"glass ball camera", {0, 0, -2001}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 2001}},
      // Looking along −x from x = 5: z = cross(up, forward) is the right-hand side of the view.
      {"looking along -x", {5, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 2, 1}, {1, 2, 5}},
      // A tilted up vector is made perpendicular to the view direction.
      {"up is orthogonalised", {0, 0, 0}, {0, 0, 10}, {0, 1, -1}, {0, 1, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &c.eye, &c.at, &c.up);
    ExpectNear(Coord(c.world, view), c.camera, c.name);
  }
}

TEST(D3dxMath, ProjectionsMapTheirVolumeToDirect3dClipSpace) {
  D3DXMATRIX target, ortho, water, persp;
  // The image layer's projection: target pixels with y down, depth −5000..5000.
  D3DXMatrixOrthoOffCenterLH(&target, 0, 640, 360, 0, -5000, 5000);
  D3DXMatrixOrthoLH(&ortho, 4, 2, 1, 11);
  // Right-handed: the camera looks down −z, so z = −near is depth 0 and z = −far is depth 1.
  D3DXMatrixOrthoOffCenterRH(&water, -4, 4, -2, 2, -1, 2000);
  // fov 90° gives y scale 1; aspect 2 gives x scale 0.5.
  D3DXMatrixPerspectiveFovLH(&persp, kHalfPi, 2.0f, 1.0f, 3.0f);

  struct Case {
    const char* name;
    const D3DXMATRIX* m;
    D3DXVECTOR3 in, clip;
  };
  const std::vector<Case> cases = {
      {"target top left", &target, {0, 0, 0}, {-1, 1, 0.5f}},
      {"target bottom right", &target, {640, 360, 0}, {1, -1, 0.5f}},
      {"target centre at near", &target, {320, 180, -5000}, {0, 0, 0}},
      {"target at far", &target, {0, 360, 5000}, {-1, -1, 1}},
      {"ortho corner at near", &ortho, {2, 1, 1}, {1, 1, 0}},
      {"ortho middle depth", &ortho, {-2, -1, 6}, {-1, -1, 0.5f}},
      {"ortho rh corner at near", &water, {4, 2, 1}, {1, 1, 0}},
      {"ortho rh at far", &water, {-4, -2, -2000}, {-1, -1, 1}},
      {"perspective near corner", &persp, {2, 1, 1}, {1, 1, 0}},
      {"perspective far centre", &persp, {0, 0, 3}, {0, 0, 1}},
      // w = z = 2: x = 0.5·4/2, y = 2/2, depth = (1.5·2 − 1.5) / 2.
      {"perspective mid depth", &persp, {4, 2, 2}, {1, 1, 0.75f}},
  };
  for (const Case& c : cases) ExpectNear(Coord(c.in, *c.m), c.clip, c.name);

  // The perspective keeps view z in w, which the fixed-function pipeline divides by.
  D3DXVECTOR4 h;
  const D3DXVECTOR3 p{0, 0, 2};
  D3DXVec3Transform(&h, &p, &persp);
  EXPECT_NEAR(h.w, 2.0f, kTol);
}

TEST(D3dxMath, VectorTransformsTreatPointsAndDirectionsApart) {
  const D3DXMATRIX m = Scaling(2, 2, 2) * Translation(10, 20, 30);
  const D3DXVECTOR3 v{1, 2, 3};
  D3DXVECTOR3 n;
  D3DXVec3TransformNormal(&n, &v, &m);
  ExpectNear(n, {2, 4, 6}, "a direction ignores the translation");
  ExpectNear(Coord(v, m), {12, 24, 36}, "a point is translated");

  D3DXVECTOR4 h;
  D3DXVec3Transform(&h, &v, &m);
  EXPECT_EQ(h, (D3DXVECTOR4{12, 24, 36, 1}));
  const D3DXVECTOR4 d{1, 0, 0, 0};
  D3DXVec4Transform(&h, &d, &m);
  EXPECT_EQ(h, (D3DXVECTOR4{2, 0, 0, 0}));

  // TransformCoord divides by w: a matrix whose last column doubles w halves the point.
  const D3DXMATRIX halve = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2});
  ExpectNear(Coord({4, 6, 8}, halve), {2, 3, 4}, "divided by w");
}

TEST(D3dxMath, VectorHelpersGiveHandWorkedValues) {
  const D3DXVECTOR3 a{3, 4, 0}, x{1, 0, 0}, y{0, 1, 0}, zero{};
  D3DXVECTOR3 r;
  EXPECT_FLOAT_EQ(D3DXVec3Length(&a), 5.0f);
  EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&a), 25.0f);
  const D3DXVECTOR3 b{2, -1, 7};
  EXPECT_FLOAT_EQ(D3DXVec3Dot(&a, &b), 2.0f);
  ExpectNear(*D3DXVec3Normalize(&r, &a), {0.6f, 0.8f, 0}, "normalise (3, 4, 0)");
  ExpectNear(*D3DXVec3Normalize(&r, &zero), {0, 0, 0}, "zero stays zero");
  ExpectNear(*D3DXVec3Cross(&r, &x, &y), {0, 0, 1}, "x cross y");
  ExpectNear(*D3DXVec3Cross(&r, &y, &x), {0, 0, -1}, "y cross x");
  ExpectNear(*D3DXVec3Cross(&r, &a, &b), {28, -21, -11}, "(3,4,0) cross (2,-1,7)");

  const D3DXVECTOR2 p{-6, 8}, q{0.5f, 2}, z2{};
  D3DXVECTOR2 r2;
  EXPECT_FLOAT_EQ(D3DXVec2Length(&p), 10.0f);
  EXPECT_FLOAT_EQ(D3DXVec2Dot(&p, &q), 13.0f);
  EXPECT_EQ(*D3DXVec2Normalize(&r2, &p), (D3DXVECTOR2{-0.6f, 0.8f}));
  EXPECT_EQ(*D3DXVec2Normalize(&r2, &z2), (D3DXVECTOR2{}));

  EXPECT_EQ(a + b, (D3DXVECTOR3{5, 3, 7}));
  EXPECT_EQ(a - b, (D3DXVECTOR3{1, 5, -7}));
  EXPECT_EQ(2.0f * b, (D3DXVECTOR3{4, -2, 14}));
  EXPECT_EQ(-p / 2.0f, (D3DXVECTOR2{3, -4}));
  EXPECT_FLOAT_EQ(D3DXToRadian(180.0f), D3DX_PI);
}
