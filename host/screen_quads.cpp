/*
 * Draws rectangles in pixel coordinates by building four vertices and sending them through
 * DrawQuad as a triangle strip. The two public drawing functions differ in how they set texture
 * stage 0: one takes colour and alpha from the vertices, the other from the texture.
 * TextureFromText supplies textures for the second. Callers must have begun a scene and must save
 * any state they want back, as nothing is restored here.
 */
#include "host/screen_quads.h"

#include <cstring>

namespace {

// Field order must match the FVF code passed to DrawQuad, since the device reads the vertices by
// that layout. XYZRHW positions are already in screen space and skip the transforms.
struct ColoredVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
struct TexturedVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

// Makes a fresh vertex buffer per call and draws nothing, without a report, if it cannot be made
// or locked. Four vertices in a strip form two triangles.
template <class Vertex>
void DrawQuad(Device& device, DWORD fvf, const Vertex (&quad)[4]) {
  VertexBufferPtr vb = device.CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED);
  void* data = nullptr;
  if (!vb || FAILED(vb->Lock(0, 0, &data, 0))) return;
  std::memcpy(data, quad, sizeof quad);
  vb->Unlock();
  device.SetFVF(fvf);
  device.SetStreamSource(0, vb, 0, sizeof(Vertex));
  device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

}  // namespace

void FillScreenRect(Device& device, float l, float t, float r, float b, D3DCOLOR color) {
  // Top left, top right, bottom left, bottom right: the strip order in which the two triangles
  // share a diagonal. Another order would leave part of the rectangle uncovered.
  const ColoredVertex quad[4] = {{l, t, 0, 1, color}, {r, t, 0, 1, color}, {l, b, 0, 1, color}, {r, b, 0, 1, color}};
  device.SetTexture(0, nullptr);
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  DrawQuad(device, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, quad);
}

void DrawScreenTexture(Device& device, const TexturePtr& texture, float x, float y, float w, float h, float u0,
                       float u1) {
  const D3DCOLOR white = D3DCOLOR_XRGB(255, 255, 255);
  const TexturedVertex quad[4] = {{x, y, 0, 1, white, u0, 0},
                                  {x + w, y, 0, 1, white, u1, 0},
                                  {x, y + h, 0, 1, white, u0, 1},
                                  {x + w, y + h, 0, 1, white, u1, 1}};
  device.SetTexture(0, texture);
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // Blending stays switched on afterwards; FillScreenRect, by contrast, uses whatever blending it
  // finds.
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  DrawQuad(device, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, quad);
  device.SetTexture(0, nullptr);
}

TexturePtr TextureFromText(Device& device, const TextImage& image) {
  if (image.width == 0 || image.height == 0) return nullptr;
  TexturePtr texture = device.CreateTexture(image.width, image.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  D3DLOCKED_RECT locked;
  if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, 0))) return nullptr;
  for (UINT y = 0; y < image.height; ++y) {
    // Copied row by row because the texture's pitch may exceed the image's row: 100 pixels take
    // 400 bytes, but the next row starts Pitch bytes on.
    std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * static_cast<std::size_t>(locked.Pitch),
                &image.bgra[std::size_t{y} * image.width * 4], std::size_t{image.width} * 4);
  }
  texture->UnlockRect(0);
  return texture;
}
