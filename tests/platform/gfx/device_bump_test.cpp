// Bump environment mapping: stage 0's signed texel (du, dv) moves stage 1's lookups by the bump matrix,
// and stage 1 may take its coordinates from the camera-space position through the texture matrix.
#include "tests/platform/gfx/gl_test_util.h"

#include <bit>

namespace {

constexpr UINT kCells = 4;

// Cell (column, row) of a 4 × 4 grid picture, each cell its own colour.
D3DCOLOR CellColor(UINT column, UINT row) { return D3DCOLOR_ARGB(255, column * 80, row * 80, 40); }

class BumpTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    std::vector<std::uint32_t> grid;
    for (UINT row = 0; row < kCells; ++row) {
      for (UINT column = 0; column < kCells; ++column) grid.push_back(CellColor(column, row));
    }
    grid_ = MakeArgbTexture(*device_, kCells, kCells, grid);
    SetScreenCamera(*device_, kWidth, kHeight);
    SetPictureStates();
    // The glass ball's stages: stage 0 bumps, stage 1 shows its texture.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    device_->SetTexture(1, grid_);
  }

  void SetBumpMatrix(float m00, float m01, float m10, float m11) {
    device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, std::bit_cast<DWORD>(m00));
    device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, std::bit_cast<DWORD>(m01));
    device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, std::bit_cast<DWORD>(m10));
    device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, std::bit_cast<DWORD>(m11));
  }

  // The whole screen, stage 1 coordinates 0..1 from the second pair (or as given).
  void DrawScreen(float u1Scale = 1.0f) {
    const std::vector<VertexXyzTex2> quad = {{0, 0, 0, 0, 0, 0, 0},
                                             {kWidth, 0, 0, 1, 0, u1Scale, 0},
                                             {0, kHeight, 0, 0, 1, 0, u1Scale},
                                             {kWidth, kHeight, 0, 1, 1, u1Scale, u1Scale}};
    buffer_ = MakeVertices(*device_, quad, kFvfXyzTex2);
    DrawStrip<VertexXyzTex2>(*device_, buffer_, kFvfXyzTex2, 4);
  }

  // The screen shows the grid cell (column + dc, row + dr), wrapped, in the middle of every cell.
  void ExpectGridShiftedBy(int dc, int dr) {
    const FramePixels frame = Frame();
    for (UINT row = 0; row < kCells; ++row) {
      for (UINT column = 0; column < kCells; ++column) {
        const UINT shownColumn = static_cast<UINT>(static_cast<int>(column + kCells) + dc) % kCells;
        const UINT shownRow = static_cast<UINT>(static_cast<int>(row + kCells) + dr) % kCells;
        const UINT x = column * (kWidth / kCells) + kWidth / kCells / 2;
        const UINT y = row * (kHeight / kCells) + kHeight / kCells / 2;
        EXPECT_TRUE(ColorNear(frame.At(x, y), CellColor(shownColumn, shownRow))) << "cell " << column << ", " << row;
      }
    }
  }

  TexturePtr grid_;
  VertexBufferPtr buffer_;
};

TEST_F(BumpTest, LookupsMoveByTheMatrixTimesTheBumpTexel) {
  // V8U8 +64 reads as 0.504 and V16U16 +16384 as 0.5; times 0.5 that is a shift of about a quarter: one
  // cell of the 4 × 4 grid. U is the first byte (word) of a texel.
  const std::vector<std::uint8_t> v8u8Right = {64, 0}, v8u8Down = {0, 64}, v8u8Both = {64, 64};
  const std::vector<std::uint8_t> v16u16Right = {0x00, 0x40, 0x00, 0x00};
  struct Case {
    const char* what;
    D3DFORMAT format;
    const std::vector<std::uint8_t>* texel;
    float m00, m01, m10, m11;
    int dc, dr;
  };
  const Case cases[] = {
      {"M00 moves u by du", D3DFMT_V8U8, &v8u8Right, 0.5f, 0, 0, 0, 1, 0},
      {"M01 moves v by du", D3DFMT_V8U8, &v8u8Right, 0, 0.5f, 0, 0, 0, 1},
      {"M10 moves u by dv", D3DFMT_V8U8, &v8u8Down, 0, 0, 0.5f, 0, 1, 0},
      {"M11 moves v by dv", D3DFMT_V8U8, &v8u8Down, 0, 0, 0, 0.5f, 0, 1},
      {"negative entries move back and wrap", D3DFMT_V8U8, &v8u8Both, -0.5f, 0, 0, -0.5f, -1, -1},
      {"a zero matrix leaves the lookups alone", D3DFMT_V8U8, &v8u8Both, 0, 0, 0, 0, 0, 0},
      {"V16U16 bumps the same way", D3DFMT_V16U16, &v16u16Right, 0.5f, 0, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device_->SetTexture(0, MakeTexture(*device_, 1, 1, c.format, *c.texel));
    SetBumpMatrix(c.m00, c.m01, c.m10, c.m11);
    DrawScreen();
    ExpectGridShiftedBy(c.dc, c.dr);
  }
}

TEST_F(BumpTest, WithoutABumpTextureStageOneIsNotMoved) {
  device_->SetTexture(0, nullptr);
  SetBumpMatrix(0.5f, 0.5f, 0.5f, 0.5f);
  DrawScreen();
  ExpectGridShiftedBy(0, 0);
}

TEST_F(BumpTest, CameraSpaceCoordinatesGoThroughTheTextureMatrixWithoutADivide) {
  // The glass ball's stage 1: coordinates from the camera-space position (here the pixel position, as
  // the screen camera only moves z) times TEXTURE1. The vertices' own second pair is all zeros and must
  // not matter. T maps x 0..W and y 0..H to 0..1 and moves u on by one cell; its w column is not 0, and
  // there is no projective divide by it.
  device_->SetTexture(0, MakeTexture(*device_, 1, 1, D3DFMT_V8U8, std::vector<std::uint8_t>{0, 0}));
  SetBumpMatrix(0, 0, 0, 0);
  device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 1);
  device_->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  D3DXMATRIX t;
  D3DXMatrixScaling(&t, 1.0f / kWidth, 1.0f / kHeight, 1.0f);
  t.m[3][0] = 0.25f;
  t.m[0][3] = 3.0f;
  t.m[3][3] = 7.0f;
  device_->SetTransform(D3DTS_TEXTURE1, &t);
  DrawScreen(0.0f);
  ExpectGridShiftedBy(1, 0);
}

}  // namespace
