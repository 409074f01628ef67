/*
 * Implements two mask-confined brushes. The light brush hands its effect one brightness multiplier
 * per frame and leaves the draw to CommonDraw; the fire brush draws a grid of its own and sets its
 * effect's parameters itself. Both take their animation from the base class's clock: Update moves
 * it, and Render reads it through Phase. The fire brush must have gone through BindResources
 * before Render, since its textures and grid are made there.
 */
#include "brushes/ds_light_fire.h"

#include <cmath>
#include <cstring>

#include "brushes/noise.h"
#include "document/current.h"
#include "layers/ds_2d_light.h"

namespace {

constexpr std::uint32_t kLightVersion = 1;
constexpr std::uint32_t kFireVersion = 2;

// Uses just the first frame of a picture that has several; a link without frames gives null.
TexturePtr FirstFrame(const DS_ImageFileLink& link) {
  const FrameSet& set = link.GetImage();
  return set.frames.empty() ? nullptr : set.frames.front();
}

// Byte 0 is the lowest: for 0x00FF8040, bytes 0, 1 and 2 give 64/255 = 0.251, 128/255 = 0.502 and
// 1.0.
float Channel(std::uint32_t colour, int byte) { return static_cast<float>((colour >> (8 * byte)) & 0xFF) / 255.0f; }

}  // namespace

// [SECTION] Light

DS_LightFX::DS_LightFX() : DS_FX_Constructor(40, 1.0f, 76) {}

DS_LightFX::DS_LightFX(const DS_LightFX& other)
    : DS_FX_Constructor(other),
      intensity(other.intensity),
      lightMode(other.lightMode.Get()) {}

void DS_LightFX::Read(DS_IOF_Virtual& ar, std::uint32_t) {
  intensity.Read(ar);
  lightMode.Read(ar);
  ReadFxSection(ar);
}

// The fields must keep the order in which Read takes them, the brush's own first and the base
// section last.
void DS_LightFX::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_LightFX", kLightVersion);
  intensity.Write(ar);
  lightMode.Write(ar);
  WriteFxSection(ar);
}

std::unique_ptr<DS_FX_Constructor> DS_LightFX::Clone() const {
  return std::unique_ptr<DS_FX_Constructor>(new DS_LightFX(*this));
}

// Modes 2 and up flicker with noise, moved from -1..1 to 0..1. Mode 1 switches a slow sine fully
// on or off, and lower modes use the sine itself, with a period of about 31.4 units of phase. At
// phase 0 the sine gives w = 0.5, so mode 0 starts at half the intensity and mode 1 starts dark,
// as 0.5 is not above the threshold.
float DS_LightFX::Multiplier() const {
  const float phase = Phase();
  float factor = 0.0f;
  if (lightMode.Get() >= 2) {
    factor = (Noise(10.0f * phase, 75.0f, 0.5f, 2) + 1.0f) * 0.5f;
  } else {
    const float w = (std::sin(0.2f * phase) + 1.0f) * 0.5f;
    factor = lightMode.Get() == 1 ? (w > 0.5f ? 1.0f : 0.0f) : w;
  }
  return intensity.Result() * factor;
}

void DS_LightFX::Render(DS_2D_Light& layer) {
  // Set again before each draw, because brushes with the same effect file share one effect.
  if (effect) effect->SetFloat("multiplier", Multiplier());
  CommonDraw(layer);
}

// [SECTION] Fire

DS_FireFX::DS_FireFX() : DS_FX_Constructor(50, 0.02f, 92) {}

DS_FireFX::DS_FireFX(const DS_FireFX& other)
    : DS_FX_Constructor(other),
      color1(other.color1.Get()),
      color2(other.color2.Get()),
      reservedMode(other.reservedMode.Get()),
      pattern(other.pattern.Name(), other.pattern.Number()),
      noise(other.noise.Name(), other.noise.Number()),
      reservedValue(other.reservedValue.Get()),
      density(other.density),
      brightness(other.brightness),
      patternRepeat(other.patternRepeat),
      patternTexture(other.patternTexture),
      noiseTexture(other.noiseTexture) {
  for (int i = 0; i < 4; ++i) fireQuad.corners[i].Set(other.fireQuad.corners[i].Get());
  // Buffers are rebuilt, not shared, so the copy owns its grid. A source that was never bound has
  // none, and its copy gets one in BindResources.
  if (other.fireGrid.vertexBuffer) BuildGrid();
}

void DS_FireFX::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
  // Version 1 holds only the base section, so the fire's own fields keep their defaults.
  if (version >= 2) {
    fireQuad.Read(ar);
    color1.Read(ar);
    color2.Read(ar);
    reservedMode.Read(ar);
    pattern.Read(ar);
    noise.Read(ar);
    reservedValue.Read(ar);
    density.Read(ar);
    brightness.Read(ar);
    patternRepeat.Read(ar);
  }
  ReadFxSection(ar);
}

void DS_FireFX::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_FireFX", kFireVersion);
  fireQuad.Write(ar);
  color1.Write(ar);
  color2.Write(ar);
  reservedMode.Write(ar);
  pattern.Write(ar);
  noise.Write(ar);
  reservedValue.Write(ar);
  density.Write(ar);
  brightness.Write(ar);
  patternRepeat.Write(ar);
  WriteFxSection(ar);
}

std::unique_ptr<DS_FX_Constructor> DS_FireFX::Clone() const {
  return std::unique_ptr<DS_FX_Constructor>(new DS_FireFX(*this));
}

void DS_FireFX::BindTextures() {
  patternTexture = FirstFrame(pattern);
  noiseTexture = FirstFrame(noise);
}

// The base binds effect and mask first. Corners and pattern repeat are baked into the vertices
// here, so a later change to them needs another BuildGrid.
void DS_FireFX::BindResources(TexturePtr& entry) {
  DS_FX_Constructor::BindResources(entry);
  BindTextures();
  BuildGrid();
}

void DS_FireFX::BuildGrid() {
  Device* device = CurrentDevice();
  if (device == nullptr) return;
  fireGrid.primitiveType = D3DPT_TRIANGLELIST;
  fireGrid.CreateVertices(*device, 81);
  fireGrid.indexBuffer = device->CreateIndexBuffer(2048, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED);
  void* data = nullptr;
  if (!fireGrid.vertexBuffer || !fireGrid.indexBuffer || FAILED(fireGrid.indexBuffer->Lock(0, 0, &data, 0))) {
    // Dropping both buffers lets Render test the vertex buffer alone to know that the grid is
    // complete.
    fireGrid.vertexBuffer.reset();
    fireGrid.indexBuffer.reset();
    return;
  }
  auto* indices = static_cast<std::uint16_t*>(data);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const auto a = static_cast<std::uint16_t>(9 * r + c);
      // Two triangles with the same winding share the edge a + 1 to a + 9. For r = 1, c = 2, a is
      // 11 and the cell is 11, 12, 20 and 20, 12, 21, written from index 60.
      const std::uint16_t cell[6] = {a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 9),
                                     static_cast<std::uint16_t>(a + 9), static_cast<std::uint16_t>(a + 1),
                                     static_cast<std::uint16_t>(a + 10)};
      std::memcpy(indices + 6 * (8 * r + c), cell, sizeof cell);
    }
  }
  fireGrid.indexBuffer->Unlock();
  // 8 × 8 cells of two triangles, from 384 indices.
  fireGrid.indexedPrimitiveCount = 128;
  // A repeat of 0 would stretch the pattern without end; it counts as 1.
  const float repeat = patternRepeat.Result() != 0.0f ? patternRepeat.Result() : 1.0f;
  const float s = 1.0f / repeat;
  std::array<DX_V::PT, 4> corner;
  const float uv[4][2] = {{0, 0}, {0, 1}, {s, 0}, {s, 1}};
  for (int k = 0; k < 4; ++k) {
    const D3DXVECTOR3 p = fireQuad.corners[k].Get();
    corner[static_cast<std::size_t>(k)] = {p.x, p.y, p.z, uv[k][0], uv[k][1]};
  }
  const auto lerp = [](const DX_V::PT& a, const DX_V::PT& b, float t) {
    return DX_V::PT{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.u + t * (b.u - a.u),
                    a.v + t * (b.v - a.v)};
  };
  std::array<DX_V::PT, 81> vertices;
  // Row i runs from corner 0 to 2 (u), column j across to corners 1 and 3 (v). With a repeat of 2,
  // s is 0.5, so i = 4, j = 2 is vertex 38 with u = 0.25 and v = 0.25.
  for (int i = 0; i <= 8; ++i) {
    const float fi = static_cast<float>(i) / 8.0f;
    const DX_V::PT l = lerp(corner[0], corner[2], fi), r = lerp(corner[1], corner[3], fi);
    for (int j = 0; j <= 8; ++j) vertices[static_cast<std::size_t>(9 * i + j)] = lerp(l, r, static_cast<float>(j) / 8.0f);
  }
  fireGrid.WriteVertices(vertices);
}

void DS_FireFX::SetFireParameters(DS_2D_Light& layer, const D3DXMATRIX& node, Effect& target) const {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const D3DXMATRIX worldViewProj = layer.View().WorldViewProjection(node);
  const D3DXMATRIX viewProj = layer.View().WorldViewProjection(identity);
  target.SetMatrix("WorldViewProj", &worldViewProj);
  target.SetMatrix("ViewProj", &viewProj);
  target.SetTexture("Noise", noiseTexture);
  target.SetTexture("Pattern", patternTexture);
  const float phase = Phase();
  // Only the second components move, at three different rates: phase 0.5 gives 0.65, 1.05 and
  // 1.15.
  target.SetFloatArray("c11", {0.0f, 1.3f * phase});
  target.SetFloatArray("c12", {0.0f, 2.1f * phase});
  target.SetFloatArray("c13", {0.0f, 2.3f * phase});
}

void DS_FireFX::Render(DS_2D_Light& layer) {
  // CanDraw also guards the dereference of the effect below.
  if (!CanDraw() || !fireGrid.vertexBuffer) return;
  SetFireParameters(layer, fireGrid.world, *effect);
  const ScreenView& view = layer.View();
  const bool capture = view.mode == kPictureCapture;
  effect->SetFloatArray("bg_scale_factor", {capture ? 1.0f : view.backgroundScale.x, capture ? 1.0f : view.backgroundScale.y});
  const std::uint32_t c1 = color1.Get(), c2 = color2.Get();
  // ColorK1 is color2 and ColorK2 the signed step from it to color1, so their sum is color1;
  // components of ColorK2 may be negative.
  effect->SetFloatArray("ColorK1", {Channel(c2, 0), Channel(c2, 1), Channel(c2, 2)});
  effect->SetFloatArray("ColorK2", {Channel(c1, 0) - Channel(c2, 0), Channel(c1, 1) - Channel(c2, 1),
            Channel(c1, 2) - Channel(c2, 2)});
  effect->SetTexture("Mask", mask);
  effect->SetTexture("Background", layer.GetBackground());
  effect->SetFloat("Brightness", brightness.Result());
  effect->SetFloat("Density", density.Result());
  // The flame coordinate u at the quad's far side, so the flames can die down towards both sides.
  effect->SetFloat("USpan", patternRepeat.Result() != 0.0f ? 1.0f / patternRepeat.Result() : 1.0f);
  effect->SetTechnique("Main");
  layer.SetWorld(fireGrid.world);
  layer.DrawIndexedWithEffect(fireGrid, *effect);
}
