// The one directional light: Lambert diffuse from the vertex colour, global ambient, and Blinn-Phong
// specular added after the texture stages, with the eye point local or at infinity.
#include "tests/platform/gfx/gl_test_util.h"

namespace {

class LightingTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // Camera space is world space; x -64..64 and y -48..48 (up) fill the screen.
    const D3DXMATRIX identity = IdentityMatrix();
    D3DXMATRIX projection;
    D3DXMatrixOrthoLH(&projection, kWidth, kHeight, 0.0f, 100.0f);
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetTransform(D3DTS_VIEW, &identity);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  }

  // A 9 × 9 vertex grid over the screen at z = 10, facing the camera (normal -z), as an indexed list.
  void DrawGrid(D3DCOLOR color) {
    std::vector<VertexXyzNormalDiffuseTex> vertices;
    for (int row = 0; row <= 8; ++row) {
      for (int column = 0; column <= 8; ++column) {
        const float x = -64.0f + 16.0f * static_cast<float>(column), y = 48.0f - 12.0f * static_cast<float>(row);
        vertices.push_back({x, y, 10.0f, 0.0f, 0.0f, -1.0f, color, 0.0f, 0.0f});
      }
    }
    std::vector<std::uint16_t> indices;
    for (std::uint16_t row = 0; row < 8; ++row) {
      for (std::uint16_t column = 0; column < 8; ++column) {
        const auto a = static_cast<std::uint16_t>(row * 9 + column);
        const std::uint16_t quad[6] = {a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 9),
                                       static_cast<std::uint16_t>(a + 9), static_cast<std::uint16_t>(a + 1),
                                       static_cast<std::uint16_t>(a + 10)};
        indices.insert(indices.end(), quad, quad + 6);
      }
    }
    vertexBuffer_ = MakeVertices(*device_, vertices, kFvfXyzNormalDiffuseTex);
    indexBuffer_ = device_->CreateIndexBuffer(static_cast<UINT>(indices.size() * 2), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED);
    void* data = nullptr;
    indexBuffer_->Lock(0, 0, &data, 0);
    std::memcpy(data, indices.data(), indices.size() * 2);
    indexBuffer_->Unlock();
    device_->SetFVF(kFvfXyzNormalDiffuseTex);
    device_->SetStreamSource(0, vertexBuffer_, 0, sizeof(VertexXyzNormalDiffuseTex));
    device_->SetIndices(indexBuffer_);
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 81, 0, 128), D3D_OK);
  }

  void SetLight(D3DVECTOR direction) {
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Specular = {1, 1, 1, 0};
    light.Direction = direction;
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
  }

  VertexBufferPtr vertexBuffer_;
  IndexBufferPtr indexBuffer_;
};

TEST_F(LightingTest, UnderTheDefaultLightingAVertexWithoutLightsIsBlack) {
  // Direct3D starts with lighting on, no light and a black material: scene code that forgets to turn
  // lighting off gets black, not its vertex colours.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
  DrawGrid(kWhite);
  EXPECT_EQ(Frame().At(64, 48), kBlack);
}

TEST_F(LightingTest, DiffuseFollowsTheAngleToTheLight) {
  struct Case {
    const char* what;
    D3DVECTOR direction;  // where the light travels, in world space
    D3DCOLOR ambient;
    D3DCOLOR expected;
  };
  const Case cases[] = {
      {"head on", {0, 0, 1}, 0, kWhite},
      {"at 60 degrees: half", {0, -0.8660254f, 0.5f}, 0, 0xFF808080},
      {"from behind: dark", {0, 0, -1}, 0, kBlack},
      {"from behind with ambient light", {0, 0, -1}, 0xFF404040, 0xFF404040},
      {"direction need not be unit length", {0, 0, 5}, 0, kWhite},
  };
  D3DMATERIAL9 material;
  material.Ambient = {1, 1, 1, 1};
  device_->SetMaterial(&material);
  device_->SetTexture(0, MakeArgbTexture(*device_, 1, 1, {kWhite}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLight(c.direction);
    device_->SetRenderState(D3DRS_AMBIENT, c.ambient);
    DrawGrid(kWhite);  // the material's diffuse colour comes from the vertices (COLOR1)
    EXPECT_TRUE(ColorNear(Frame().At(64, 48), c.expected));
  }
}

TEST_F(LightingTest, SpecularAddsAHighlightWhereTheHalfVectorMeetsTheNormal) {
  // The water ring's setup: black vertices, a material with only specular (0.5, power 20), the picture
  // selected by stage 0 and the specular term added on top. With a local viewer only the middle of the
  // sheet (straight in front of the eye) reflects the head-on light into the eye; with the eye at
  // infinity every vertex does.
  struct Case {
    const char* what;
    BOOL specular, localViewer;
    D3DCOLOR middle, corner;
    int middleTolerance;
  };
  const Case cases[] = {
      {"specular off", FALSE, TRUE, 0xFF404040, 0xFF404040, 2},
      {"local viewer: a highlight in the middle", TRUE, TRUE, 0xFFBCBCBC, 0xFF404040, 8},
      {"eye at infinity: the highlight everywhere", TRUE, FALSE, 0xFFC0C0C0, 0xFFC0C0C0, 2},
  };
  D3DMATERIAL9 material;
  material.Diffuse = {0, 0, 0, 1};
  material.Specular = {0.5f, 0.5f, 0.5f, 0};
  material.Power = 20.0f;
  device_->SetMaterial(&material);
  SetLight({0, 0, 1});
  device_->SetTexture(0, MakeArgbTexture(*device_, 1, 1, {0xFF404040}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device_->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
    device_->SetRenderState(D3DRS_LOCALVIEWER, c.localViewer);
    DrawGrid(kBlack);
    const FramePixels frame = Frame();
    EXPECT_TRUE(ColorNear(frame.At(64, 48), c.middle, c.middleTolerance));
    EXPECT_TRUE(ColorNear(frame.At(1, 1), c.corner, 3));
  }
}

}  // namespace
