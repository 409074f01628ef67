// What the device's pixel tests share: a headless device with a small back buffer, vertex layouts,
// textures made from texel lists, the screen camera of the image layer, and colour comparison with a
// tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/egl_context.h"
#include "platform/math/d3dx_math.h"

struct VertexXyzTex {  // D3DFVF_XYZ | D3DFVF_TEX1
  float x, y, z, u, v;
};
struct VertexXyzTex2 {  // D3DFVF_XYZ | D3DFVF_TEX2
  float x, y, z, u0, v0, u1, v1;
};
struct VertexRhwDiffuse {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE
  float x, y, z, rhw;
  D3DCOLOR color;
};
struct VertexRhwDiffuseTex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
struct VertexXyzNormalDiffuseTex {  // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z, nx, ny, nz;
  D3DCOLOR color;
  float u, v;
};

inline constexpr DWORD kFvfXyzTex = D3DFVF_XYZ | D3DFVF_TEX1;
inline constexpr DWORD kFvfXyzTex2 = D3DFVF_XYZ | D3DFVF_TEX2;
inline constexpr DWORD kFvfRhwDiffuse = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
inline constexpr DWORD kFvfRhwDiffuseTex = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
inline constexpr DWORD kFvfXyzNormalDiffuseTex = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Colours as Direct3D writes them, 0xAARRGGBB.
inline constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
inline constexpr D3DCOLOR kBlack = 0xFF000000, kYellow = 0xFFFFFF00;

// Every channel (alpha included) within `tolerance` of the expected one.
inline ::testing::AssertionResult ColorNear(std::uint32_t actual, std::uint32_t expected, int tolerance = 2) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance) {
      char text[96];
      std::snprintf(text, sizeof text, "got 0x%08X, expected 0x%08X (±%d)", actual, expected, tolerance);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

// A texture filled row by row from 32-bit texels (A8R8G8B8 / X8R8G8B8) or bytes (anything else), through
// LockRect as a picture loader does.
inline TexturePtr MakeTexture(Device& device, UINT width, UINT height, D3DFORMAT format,
                              std::span<const std::uint8_t> texels, D3DPOOL pool = D3DPOOL_MANAGED) {
  TexturePtr texture = device.CreateTexture(width, height, 1, 0, format, pool);
  if (!texture) return nullptr;
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return nullptr;
  const std::size_t rows = (format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5) ? (height + 3) / 4 : height;
  const std::size_t rowBytes = texels.size() / rows;
  for (std::size_t row = 0; row < rows; ++row) {
    std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + row * static_cast<std::size_t>(locked.Pitch),
                texels.data() + row * rowBytes, rowBytes);
  }
  texture->UnlockRect(0);
  return texture;
}

inline TexturePtr MakeArgbTexture(Device& device, UINT width, UINT height, const std::vector<std::uint32_t>& argb,
                                  D3DFORMAT format = D3DFMT_A8R8G8B8) {
  std::vector<std::uint8_t> bytes(argb.size() * 4);
  std::memcpy(bytes.data(), argb.data(), bytes.size());  // little-endian: B, G, R, A
  return MakeTexture(device, width, height, format, bytes);
}

template <class Vertex>
VertexBufferPtr MakeVertices(Device& device, const std::vector<Vertex>& vertices, DWORD fvf,
                             D3DPOOL pool = D3DPOOL_MANAGED) {
  const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
  VertexBufferPtr buffer = device.CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, pool);
  if (!buffer) return nullptr;
  void* data = nullptr;
  if (FAILED(buffer->Lock(0, 0, &data, 0))) return nullptr;
  std::memcpy(data, vertices.data(), bytes);
  buffer->Unlock();
  return buffer;
}

// Binds the buffer as stream 0 with its format and draws it as a strip of `vertices - 2` triangles.
template <class Vertex>
void DrawStrip(Device& device, const VertexBufferPtr& buffer, DWORD fvf, UINT vertices) {
  device.SetFVF(fvf);
  device.SetStreamSource(0, buffer, 0, sizeof(Vertex));
  ASSERT_EQ(device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, vertices - 2), D3D_OK);
}

// A pre-transformed quad covering pixels [x0, x1) × [y0, y1) in one colour, with coordinates 0..1.
inline std::vector<VertexRhwDiffuseTex> PixelQuad(float x0, float y0, float x1, float y1, D3DCOLOR color) {
  return {{x0, y0, 0.5f, 1.0f, color, 0.0f, 0.0f},
          {x1, y0, 0.5f, 1.0f, color, 1.0f, 0.0f},
          {x0, y1, 0.5f, 1.0f, color, 0.0f, 1.0f},
          {x1, y1, 0.5f, 1.0f, color, 1.0f, 1.0f}};
}

inline D3DXMATRIX IdentityMatrix() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// The image layer's screen view: world identity, an eye at z = -1 looking at the origin, and an
// orthographic projection in pixels with y growing downwards (left 0, right W, bottom H, top 0).
inline void SetScreenCamera(Device& device, float width, float height) {
  const D3DXMATRIX world = IdentityMatrix();
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye{0.0f, 0.0f, -1.0f}, at{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, width, height, 0.0f, -5000.0f, 5000.0f);
  device.SetTransform(D3DTS_WORLD, &world);
  device.SetTransform(D3DTS_VIEW, &view);
  device.SetTransform(D3DTS_PROJECTION, &projection);
}

// A headless device whose back buffer is kWidth × kHeight, cleared to black inside a scene.
class GlTest : public ::testing::Test {
 protected:
  static constexpr UINT kWidth = 128, kHeight = 96;

  void SetUp() override {
    std::string error;
    context_ = CreateHeadlessContext(&error);
    ASSERT_TRUE(context_) << error;
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    device_ = Device::Create(*context_, params);
    ASSERT_TRUE(device_);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
  }

  // The back buffer as it is now.
  FramePixels Frame() {
    FramePixels frame;
    EXPECT_EQ(device_->ReadSurface(device_->GetBackBuffer(), &frame), D3D_OK);
    return frame;
  }

  // The states the image layer draws its pictures with: no lighting, no culling, linear filtering.
  void SetPictureStates() {
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  }

  // Declared before the device so that the device goes first.
  std::unique_ptr<GlContext> context_;
  std::unique_ptr<Device> device_;
};
