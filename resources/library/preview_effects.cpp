// A developer's preview of the library's brush and flame effects: draws a painted lakeside evening
// through each effect, with a brush mask over part of it and the parameters the brushes compute from
// their defaults, at a few moments 0.5 s apart, and writes the frames as PNG files to look at. With
// --bench it instead times one full-screen draw of each effect at 1920 × 1080.
//
//   preview_effects LIBRARY OUTDIR [--bench]
//
// Not installed; built beside make_library so that it keeps compiling.
#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "document/library_file.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/egl_context.h"
#include "platform/gfx/frame_pixels.h"
#include "platform/image/picture_texture.h"
#include "platform/math/d3dx_math.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Vertex {  // D3DFVF_XYZ | D3DFVF_TEX1
  float x, y, z, u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_TEX1;

// --- painting ---------------------------------------------------------------------------------------

float Hash(int x, int y) {
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float Noise(float x, float y) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = Hash(x0, y0) + (Hash(x0 + 1, y0) - Hash(x0, y0)) * sx;
  const float b = Hash(x0, y0 + 1) + (Hash(x0 + 1, y0 + 1) - Hash(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

float Fbm(float x, float y) {
  float sum = 0, amplitude = 0.5f;
  for (int i = 0; i < 5; ++i, x *= 2.03f, y *= 2.03f, amplitude *= 0.5f) sum += amplitude * Noise(x, y);
  return sum;
}

struct Rgb {
  float r, g, b;
};
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
float Smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The scene above the water line at picture uv (u, v).
Rgb Land(float u, float v) {
  const float horizon = 0.56f;
  Rgb c = Mix(Rgb{0.10f, 0.16f, 0.38f}, Rgb{0.95f, 0.55f, 0.28f}, Smooth(0.0f, horizon, v));
  const float sun = std::hypot((u - 0.7f) * 16.0f / 9.0f, v - 0.40f);
  c = Mix(c, Rgb{1.0f, 0.92f, 0.7f}, Smooth(0.05f, 0.035f, sun) + 0.35f * Smooth(0.3f, 0.0f, sun));
  const float cloud = Smooth(0.55f, 0.75f, Fbm(u * 6.0f, v * 18.0f)) * Smooth(0.35f, 0.1f, v);
  c = Mix(c, Rgb{0.85f, 0.6f, 0.55f}, cloud * 0.7f);
  const float far = 0.44f - 0.07f * Fbm(u * 4.0f, 1.3f);
  if (v > far) c = Mix(Rgb{0.30f, 0.25f, 0.42f}, c, 0.25f);
  const float near = 0.50f - 0.06f * Fbm(u * 7.0f + 5.0f, 2.1f);
  if (v > near) c = Rgb{0.12f, 0.16f, 0.14f};
  // Firs on the left shore.
  for (int i = 0; i < 7; ++i) {
    const float x = 0.04f + 0.045f * static_cast<float>(i) + 0.01f * Hash(i, 3), top = 0.36f + 0.05f * Hash(i, 7);
    const float half = 0.025f * (v - top) / (horizon - top);
    if (v > top && v < horizon && std::abs(u - x) < half) c = Rgb{0.05f, 0.10f, 0.07f};
  }
  // A cabin with a lit window.
  if (u > 0.33f && u < 0.43f && v > 0.47f && v < horizon) c = Rgb{0.28f, 0.18f, 0.12f};
  if (v > 0.43f && v <= 0.47f && std::abs(u - 0.38f) < 0.06f * (v - 0.43f) / 0.04f) c = Rgb{0.20f, 0.10f, 0.08f};
  if (u > 0.36f && u < 0.40f && v > 0.49f && v < 0.53f) c = Rgb{1.0f, 0.80f, 0.35f};
  return c;
}

// 1280 × 720-like picture: evening sky, hills, a cabin, and a lake mirroring them in the lower part.
std::vector<std::uint32_t> PaintPicture(int w, int h) {
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
      Rgb c;
      if (v < 0.56f) {
        c = Land(u, v);
      } else {
        const float depth = (v - 0.56f) / 0.44f;
        const float streak = 0.01f * (Noise(u * 3.0f, v * 90.0f) - 0.5f);
        c = Land(u + streak, 0.56f - (v - 0.56f) * 1.2f);
        c = Mix(c, Rgb{0.05f, 0.12f, 0.18f}, 0.3f + 0.45f * depth);
      }
      const auto byte = [](float f) { return static_cast<std::uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
      argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          0xFF000000u | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
    }
  }
  return argb;
}

// A 64 × 64 tile: terracotta tiles with light grout and a transparent hole, for the pattern effect.
std::vector<std::uint32_t> PaintTile() {
  std::vector<std::uint32_t> argb(64 * 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool grout = (x % 32) < 2 || (y % 32) < 2;
      const bool hole = std::hypot(static_cast<float>(x % 32) - 17.0f, static_cast<float>(y % 32) - 17.0f) < 5.0f;
      const std::uint32_t shade = static_cast<std::uint32_t>(150 + 60 * Hash(x / 4, y / 4));
      argb[static_cast<std::size_t>(y * 64 + x)] = hole ? 0u : grout ? 0xFFE8E0D0u : (0xFF000000u | (shade << 16) | ((shade / 2) << 8) | (shade / 4));
    }
  }
  return argb;
}

// A 512 × 512 brush mask with soft edges: `inside(u, v)` gives 0 … 1.
TexturePtr MakeMask(Device& device, const std::function<float(float, float)>& inside) {
  TexturePtr mask = device.CreateTexture(512, 512, 1, 0, D3DFMT_A8, D3DPOOL_MANAGED);
  D3DLOCKED_RECT locked;
  if (!mask || FAILED(mask->LockRect(0, &locked, nullptr, 0))) return nullptr;
  for (int y = 0; y < 512; ++y) {
    auto* row = static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch;
    for (int x = 0; x < 512; ++x) {
      const float a = inside((static_cast<float>(x) + 0.5f) / 512.0f, (static_cast<float>(y) + 0.5f) / 512.0f);
      row[x] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
    }
  }
  mask->UnlockRect(0);
  return mask;
}

TexturePtr MakeArgb(Device& device, int w, int h, const std::vector<std::uint32_t>& argb) {
  TexturePtr texture = device.CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  D3DLOCKED_RECT locked;
  if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, 0))) return nullptr;
  for (int y = 0; y < h; ++y) {
    std::copy_n(&argb[static_cast<std::size_t>(y * w)], w,
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch));
  }
  texture->UnlockRect(0);
  return texture;
}

// --- drawing ----------------------------------------------------------------------------------------

struct Scene {
  Device& device;
  const ResourceLibrary& library;
  float w, h;  // picture and target size in pixels
  TexturePtr picture;
  D3DXMATRIX viewProj;

  EffectPtr Effect(std::uint16_t id) {
    std::string errors;
    EffectPtr effect = CreateEffect(device, library.Find(kResourceTypeRcData, id), &errors);
    if (!effect) std::fprintf(stderr, "effect %u: %s\n", id, errors.c_str());
    return effect;
  }
  TexturePtr LibraryTexture(std::uint16_t id) { return OwnTextureFromMemory(device, library.Find(kResourceTypeDds, id)); }

  void Draw(const std::vector<Vertex>& vertices, const std::vector<std::uint16_t>& indices, ::Effect* effect) {
    const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
    VertexBufferPtr buffer = device.CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED);
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices.data(), bytes);
    buffer->Unlock();
    IndexBufferPtr indexBuffer;
    if (!indices.empty()) {
      const UINT indexBytes = static_cast<UINT>(indices.size() * sizeof(std::uint16_t));
      indexBuffer = device.CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED);
      indexBuffer->Lock(0, 0, &data, 0);
      std::memcpy(data, indices.data(), indexBytes);
      indexBuffer->Unlock();
      device.SetIndices(indexBuffer);
    }
    device.SetFVF(kFvf);
    device.SetStreamSource(0, buffer, 0, sizeof(Vertex));
    const auto drawOnce = [&] {
      if (indices.empty()) {
        device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
      } else {
        device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(vertices.size()), 0,
                                    static_cast<UINT>(indices.size() / 3));
      }
    };
    if (!effect) {
      drawOnce();
      return;
    }
    UINT passes = 0;
    effect->Begin(&passes, 0);
    for (UINT pass = 0; pass < passes; ++pass) {
      effect->BeginPass(pass);
      drawOnce();
      effect->EndPass();
    }
    effect->End();
  }

  // The picture quad (v = 0 at the top), plain or through an effect.
  void DrawPicture(::Effect* effect) {
    device.SetTexture(0, picture);
    Draw({{0, 0, 0, 0, 0}, {w, 0, 0, 1, 0}, {0, h, 0, 0, 1}, {w, h, 0, 1, 1}}, {}, effect);
  }

  void SetBrush(::Effect& effect, const TexturePtr& mask, float scale, bool fx) {
    effect.SetTechnique(fx ? "MainFX" : "Main");
    const float s[2] = {(w / h) / scale, 1.0f / scale};
    effect.SetFloatArray("Scale", s, 2);
    effect.SetTexture("Mask", mask);
    effect.SetTexture("Background", picture);
  }
};

void Set2(::Effect& effect, const char* name, float x, float y) {
  const float v[2] = {x, y};
  effect.SetFloatArray(name, v, 2);
}
void Set3(::Effect& effect, const char* name, float x, float y, float z) {
  const float v[3] = {x, y, z};
  effect.SetFloatArray(name, v, 3);
}
void Set4(::Effect& effect, const char* name, float x, float y, float z, float w) {
  const float v[4] = {x, y, z, w};
  effect.SetFloatArray(name, v, 4);
}

// The water brush's parameters at time t from its stored values.
void SetWater(::Effect& e, float t, unsigned lens, unsigned drift, unsigned ripple, unsigned direction,
              unsigned shadows, std::uint32_t colour) {
  const float phase = t;  // speed 1.0
  const float a = 4.5f * phase, m = 20 * 0.001f;
  Set4(e, "BampTrans", m * std::cos(a), -m * std::sin(a), m * std::sin(a), m * std::cos(a));
  const float p = static_cast<float>(lens) * 0.0001f, q = 2 / p - 1, r = (std::sqrt(q) + q) / (q - 1);
  Set3(e, "P1", p - 1, -1, p - 1);
  Set3(e, "P2", 1, r, 1);
  e.SetFloat("Time", phase * 2);
  const float angle = static_cast<float>(direction) * kPi / 180, dx = std::cos(angle), dy = std::sin(angle);
  const float rippleLength = static_cast<float>(ripple) * 0.0005f + 0.001f, driftScaled = static_cast<float>(drift) * 0.00025f;
  Set2(e, "Direction1", -dx * 0.5f / rippleLength, -dy * 0.5f / rippleLength);
  Set2(e, "Direction2", -dx * 0.5f * driftScaled, -dy * 0.5f * driftScaled);
  e.SetFloat("Shadows", static_cast<float>(shadows) * 0.01f);
  const D3DXVECTOR3 half = [] {
    D3DXVECTOR3 v{1, 2, 0};
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return D3DXVECTOR3{v.x / length, v.y / length, v.z / length};
  }();
  Set3(e, "Vhalf", half.x, half.y, half.z);
  Set3(e, "Color", static_cast<float>(colour & 0xFF) / 255, static_cast<float>((colour >> 8) & 0xFF) / 255,
       static_cast<float>((colour >> 16) & 0xFF) / 255);
}

void SetWaves(::Effect& e, float t, unsigned amplitude, unsigned wavelength, unsigned direction, bool reverse) {
  const float a = static_cast<float>(360 - static_cast<int>(direction)) * kPi / 180;
  Set2(e, "direction", -std::cos(a), -std::sin(a));
  if (reverse) {
    Set2(e, "direction_n", -std::cos(a), -std::sin(a));
  } else {
    Set2(e, "direction_n", -std::sin(a), std::cos(a));
  }
  e.SetFloat("frequency", 1 / (static_cast<float>(wavelength) * 0.0005f + 0.001f));
  e.SetFloat("amplitude", static_cast<float>(amplitude) * 0.00025f);
  e.SetFloat("time", 0.08f * 25 * t);
}

// The fire grid over the corners (top left, bottom left, top right, bottom right), 9 × 9 vertices.
void FireGrid(const float corners[4][2], std::vector<Vertex>* vertices, std::vector<std::uint16_t>* indices) {
  const float uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (int i = 0; i <= 8; ++i) {
    for (int j = 0; j <= 8; ++j) {
      const float fi = static_cast<float>(i) / 8, fj = static_cast<float>(j) / 8;
      float out[4];
      for (int k = 0; k < 4; ++k) {
        const auto at = [&](int c) { return k < 2 ? corners[c][k] : uv[c][k - 2]; };
        const float l = at(0) + fi * (at(2) - at(0)), r = at(1) + fi * (at(3) - at(1));
        out[k] = l + fj * (r - l);
      }
      vertices->push_back({out[0], out[1], 0, out[2], out[3]});
    }
  }
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const auto a = static_cast<std::uint16_t>(9 * r + c);
      indices->insert(indices->end(), {a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 9), static_cast<std::uint16_t>(a + 9),
                                       static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 10)});
    }
  }
}

void SetFireStep(Scene& scene, ::Effect& e, const TexturePtr& pattern, const TexturePtr& noise, float t) {
  e.SetMatrix("WorldViewProj", &scene.viewProj);
  e.SetMatrix("ViewProj", &scene.viewProj);
  e.SetTexture("Pattern", pattern);
  e.SetTexture("Noise", noise);
  Set2(e, "c11", 0, 1.3f * t);
  Set2(e, "c12", 0, 2.1f * t);
  Set2(e, "c13", 0, 2.3f * t);
}

// One preview: its file name and how it draws at time t onto a target showing the picture, as a brush
// draws onto the frame beneath it (MainFX reads a copy of that frame; the water's blends over it).
struct Preview {
  std::string name;
  std::function<void(Scene&, float)> draw;
  bool benchOnly = false;  // a whole-screen draw for the timings, no frames
};

std::vector<Preview> Previews(Scene& scene) {
  Device& device = scene.device;
  const float w = scene.w, h = scene.h;
  const auto ellipse = [](float cu, float cv, float ru, float rv) {
    return [=](float u, float v) { return Smooth(1.0f, 0.7f, std::hypot((u - cu) / ru, (v - cv) / rv)); };
  };
  const TexturePtr lakeMask = MakeMask(device, [](float u, float v) { return Smooth(0.57f, 0.62f, v) * Smooth(0.0f, 0.04f, u) * Smooth(1.0f, 0.96f, u); });
  const TexturePtr windowMask = MakeMask(device, ellipse(0.38f, 0.51f, 0.09f, 0.12f));
  const TexturePtr sunMask = MakeMask(device, ellipse(0.7f, 0.35f, 0.16f, 0.2f));
  const TexturePtr leftMask = MakeMask(device, [](float u, float) { return Smooth(0.52f, 0.48f, u); });
  const TexturePtr copyMask = MakeMask(device, ellipse(0.25f, 0.78f, 0.1f, 0.16f));
  // A campfire: wide at the base, narrower at the top, soft all round.
  const TexturePtr campMask = MakeMask(device, [](float u, float v) {
    const float half = 0.1f * (0.35f + 0.65f * Smooth(0.3f, 0.66f, v));
    return Smooth(half, half * 0.6f, std::abs(u - 0.8f)) * Smooth(0.67f, 0.63f, v);
  });

  EffectPtr water = scene.Effect(90), waves = scene.Effect(77), light = scene.Effect(76), move = scene.Effect(91);
  EffectPtr under = scene.Effect(88), pattern = scene.Effect(78), copy = scene.Effect(75), fire = scene.Effect(92);
  EffectPtr haze = scene.Effect(63);
  const TexturePtr waterBump = scene.LibraryTexture(89), hazeBump = scene.LibraryTexture(62);
  const TexturePtr firePattern = scene.LibraryTexture(93), flamePattern = scene.LibraryTexture(7);
  const TexturePtr fireNoise = scene.LibraryTexture(8);
  const TexturePtr tile = MakeArgb(device, 64, 64, PaintTile());
  // The haze reads a capture of the slide with its flames.
  const TexturePtr capture = device.CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), 1, D3DUSAGE_RENDERTARGET,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);

  std::vector<Preview> previews;
  for (const bool fx : {false, true}) {
    const std::string suffix = fx ? "_mainfx" : "";
    previews.push_back({"90_water" + suffix, [=](Scene& s, float t) {
      s.SetBrush(*water, lakeMask, 30 * 0.02f, fx);
      water->SetTexture("BumpMap", waterBump);
      SetWater(*water, t, 20, 20, 20, 40, 0, 0xFFFFFF);
      s.DrawPicture(water.get());
    }});
    previews.push_back({"77_waves" + suffix, [=](Scene& s, float t) {
      s.SetBrush(*waves, lakeMask, 1, fx);
      SetWaves(*waves, t, 50, 50, 0, false);
      s.DrawPicture(waves.get());
    }});
    previews.push_back({"76_light" + suffix, [=](Scene& s, float t) {
      s.SetBrush(*light, windowMask, 1, fx);
      light->SetFloat("multiplier", 0.4f * (std::sin(0.2f * 40 * t) + 1) * 0.5f);
      s.DrawPicture(light.get());
    }});
    previews.push_back({"91_move" + suffix, [=](Scene& s, float t) {
      s.SetBrush(*move, sunMask, 1, fx);
      Set2(*move, "Direction", 0.01f * std::sin(t * 3), 0);  // amount 0.01, a phase of 3 s per s to show the swing
      s.DrawPicture(move.get());
    }});
    previews.push_back({"88_underwater" + suffix, [=](Scene& s, float t) {
      s.SetBrush(*under, lakeMask, 1, fx);
      const float f = 1 / (50 * 0.002f + 0.001f);
      Set2(*under, "frequency", f * w / h, f);
      under->SetFloat("amplitude", 50 * 0.000125f);
      under->SetFloat("time", 0.08f * 25 * t);
      s.DrawPicture(under.get());
    }});
    previews.push_back({"78_pattern" + suffix, [=](Scene& s, float t) {
      s.SetBrush(*pattern, leftMask, 1, fx);
      pattern->SetTexture("Pattern", tile);
      Set2(*pattern, "scale", 1, 1);
      Set2(*pattern, "offset", -0.1f * t, 0);
      D3DXMATRIX scaling, rotation;
      D3DXMatrixScaling(&scaling, w / 64, h / 64, 1);
      D3DXMatrixRotationZ(&rotation, 30 * kPi / 180);
      const D3DXMATRIX m = scaling * rotation;
      Set4(*pattern, "coord_transf", m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1]);
      s.DrawPicture(pattern.get());
    }});
    previews.push_back({"75_background_copy" + suffix, [=](Scene& s, float) {
      s.SetBrush(*copy, copyMask, 1, fx);
      Set2(*copy, "offset", 0.7f, 0.35f);  // the sun's centre, copied into the lake
      s.DrawPicture(copy.get());
    }});
  }
  // The stored values of the shipped scene's water and wave brushes.
  previews.push_back({"90_water_stored_a", [=](Scene& s, float t) {
    s.SetBrush(*water, lakeMask, 44 * 0.02f, false);
    water->SetTexture("BumpMap", waterBump);
    SetWater(*water, t, 100, 19, 100, 93, 100, 0xCC);
    s.DrawPicture(water.get());
  }});
  previews.push_back({"90_water_stored_b", [=](Scene& s, float t) {
    s.SetBrush(*water, lakeMask, 50 * 0.02f, false);
    water->SetTexture("BumpMap", waterBump);
    SetWater(*water, t, 54, 52, 56, 104, 0, 0xFFFFFF);
    s.DrawPicture(water.get());
  }});
  previews.push_back({"77_waves_stored", [=](Scene& s, float t) {
    s.SetBrush(*waves, lakeMask, 1, false);
    SetWaves(*waves, t, 12, 31, 159, true);
    s.DrawPicture(waves.get());
  }});
  // The fire brush's grid over the corners (top left, bottom left, top right, bottom right).
  const auto fireBrush = [=](Scene& s, float t, const float (&corners)[4][2]) {
    SetFireStep(s, *fire, firePattern, fireNoise, t);
    Set2(*fire, "bg_scale_factor", 1, 1);
    Set3(*fire, "ColorK1", 1, 0, 0);
    Set3(*fire, "ColorK2", 0, 1, 0);
    fire->SetFloat("Brightness", 0.3f);
    fire->SetFloat("Density", 0);
    fire->SetTexture("Mask", campMask);
    fire->SetTexture("Background", s.picture);
    fire->SetTechnique("Main");
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
    FireGrid(corners, &vertices, &indices);
    s.Draw(vertices, indices, fire.get());
  };
  previews.push_back({"92_fire_brush", [=](Scene& s, float t) {
    fireBrush(s, t, {{0.70f * w, 0.30f * h}, {0.70f * w, 0.66f * h}, {0.90f * w, 0.30f * h}, {0.90f * w, 0.66f * h}});
  }});
  previews.push_back({"92_fire_brush_whole", [=](Scene& s, float t) {
    fireBrush(s, t, {{0, 0}, {0, h}, {w, 0}, {w, h}});
  }, true});
  // The flame layer's quad from `top` down to the bottom of the picture.
  const auto flameQuad = [=](Scene& s, float t, float top) {
    SetFireStep(s, *fire, flamePattern, fireNoise, t);
    fire->SetTechnique("AsEffect");
    s.Draw({{0, top, 0, 0, 0}, {w, top, 0, 1, 0}, {0, h, 0, 0, 0.95f}, {w, h, 0, 1, 0.95f}}, {}, fire.get());
  };
  const auto flames = [=](Scene& s, float t) { flameQuad(s, t, 0.35f * h); };
  previews.push_back({"92_fire_flames", flames});
  previews.push_back({"92_fire_flames_whole", [=](Scene& s, float t) { flameQuad(s, t, 0); }, true});
  const auto drawHaze = [=](Scene& s, float t) {
    haze->SetTexture("SceneTex", capture);
    haze->SetTexture("Bumpmap", hazeBump);
    haze->SetFloat("stenght", 25 * 0.002f * 0.05f);
    const float p = 0.05f * t;
    Set2(*haze, "Offset", p, -p);
    const float b = 1.0f - 88 * 0.009f;
    Set2(*haze, "bump_scale", b, b * h / w);
    s.DrawPicture(haze.get());
  };
  previews.push_back({"63_haze", [=](Scene& s, float t) {
    // The slide with its flames goes into the capture, then comes back through the haze.
    s.device.PushRenderTarget(capture->GetSurfaceLevel(0));
    s.DrawPicture(nullptr);
    flames(s, t);
    s.device.PopRenderTarget();
    drawHaze(s, t);
  }});
  // The haze draw alone, over a capture made before.
  previews.push_back({"63_haze_alone", drawHaze, true});
  return previews;
}

void SetCamera(Scene& scene) {
  D3DXMATRIX world, view, projection;
  D3DXMatrixIdentity(&world);
  const D3DXVECTOR3 eye{0, 0, -1}, at{0, 0, 0}, up{0, 1, 0};
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixOrthoOffCenterLH(&projection, 0, scene.w, scene.h, 0, -5000, 5000);
  scene.device.SetTransform(D3DTS_WORLD, &world);
  scene.device.SetTransform(D3DTS_VIEW, &view);
  scene.device.SetTransform(D3DTS_PROJECTION, &projection);
  scene.viewProj = view * projection;
  scene.device.SetRenderState(D3DRS_LIGHTING, FALSE);
  scene.device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  scene.device.SetRenderState(D3DRS_ZENABLE, FALSE);
  scene.device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  scene.device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
}

int Run(const ResourceLibrary& library, const std::filesystem::path& outdir, bool bench) {
  const UINT width = bench ? 1920 : 1280, height = bench ? 1080 : 720;
  std::string error;
  std::unique_ptr<GlContext> context = CreateHeadlessContext(&error);
  if (!context) {
    std::fprintf(stderr, "preview_effects: %s\n", error.c_str());
    return 1;
  }
  D3DPRESENT_PARAMETERS params;
  params.BackBufferWidth = width;
  params.BackBufferHeight = height;
  std::unique_ptr<Device> device = Device::Create(*context, params);
  if (!device) return 1;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  Scene scene{*device, library, static_cast<float>(w), static_cast<float>(h), MakeArgb(*device, w, h, PaintPicture(w, h)), {}};
  SetCamera(scene);
  std::vector<Preview> previews = Previews(scene);
  device->BeginScene();
  FramePixels frame;
  if (bench) {
    // Processor time (every thread of the process), the least of several tries: the machine is shared,
    // and time on the processor does not count the time other programs held it. Each draw is read back
    // on its own: an opaque draw over the whole target lets the rasterizer drop the draws queued before
    // it, so timing a batch of them would count only the last. The read-back alone is subtracted.
    constexpr int kTries = 7;
    const auto cpuMs = [] {
      timespec t{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
      return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    };
    const auto best = [&](const std::function<void()>& draw) {
      draw();
      device->ReadSurface(device->GetBackBuffer(), &frame);
      double least = 1e9;
      for (int i = 0; i < kTries; ++i) {
        const double start = cpuMs();
        draw();
        device->ReadSurface(device->GetBackBuffer(), &frame);
        least = std::min(least, cpuMs() - start);
      }
      return least;
    };
    const double readBack = best([] {});
    const auto time = [&](const std::function<void()>& draw) { return best(draw) - readBack; };
    std::printf("%-26s %8.2f ms\n", "plain picture", time([&] { scene.DrawPicture(nullptr); }));
    // What blending itself costs, for comparison with the "Main" techniques, which blend.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    std::printf("%-26s %8.2f ms\n", "plain picture, blended", time([&] { scene.DrawPicture(nullptr); }));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    for (Preview& p : previews) std::printf("%-26s %8.2f ms\n", p.name.c_str(), time([&] { p.draw(scene, 1.25f); }));
    return 0;
  }
  std::filesystem::create_directories(outdir);
  for (Preview& p : previews) {
    if (p.benchOnly) continue;
    for (const float t : {0.0f, 0.5f, 1.0f, 1.5f}) {
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FF, 1, 0);
      scene.DrawPicture(nullptr);
      p.draw(scene, t);
      device->ReadSurface(device->GetBackBuffer(), &frame);
      char name[64];
      std::snprintf(name, sizeof name, "%s_%04d.png", p.name.c_str(), static_cast<int>(t * 1000));
      if (!WritePng((outdir / name).string(), frame)) std::fprintf(stderr, "cannot write %s\n", name);
    }
  }
  device->ReadSurface(device->GetBackBuffer(), &frame);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
  scene.DrawPicture(nullptr);
  device->ReadSurface(device->GetBackBuffer(), &frame);
  WritePng((outdir / "picture.png").string(), frame);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: preview_effects LIBRARY OUTDIR [--bench]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const std::optional<ResourceLibrary> library = ResourceLibrary::FromBytes(std::move(bytes), &error);
  if (!library) {
    std::fprintf(stderr, "preview_effects: %s\n", error.c_str());
    return 1;
  }
  return Run(*library, argv[2], argc > 3 && std::string(argv[3]) == "--bench");
}
