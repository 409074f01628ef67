// Writes the shared resource library, common_res.dll: every picture and mesh is drawn or modelled here,
// so the repository holds no binary art for it.
//
//   make_library OUTPUT [EFFECTS]
//
// Pictures are uncompressed 32-bit TGA (top row first), bump maps V8U8 DDS, meshes text .x files.
// Effects are the text files in the folder EFFECTS, stored unchanged as RCDATA under the number their
// name starts with ("90_water.fx" is effect 90). The output is written to OUTPUT.tmp and renamed, so a failed run leaves no half-written library.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/library_file.h"
#include "resources/library/glow_effect.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr double kPi = std::numbers::pi;

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;  // 0 … 1
};

std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

void Put(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 32-bit TGA with alpha, rows top first; `pixel(x, y)` gives each pixel.
Bytes Tga(int width, int height, const std::function<Rgba(int, int)>& pixel) {
  Bytes out(12, 0);
  out[2] = 2;  // uncompressed true colour
  Put(out, static_cast<std::uint32_t>(width), 2);
  Put(out, static_cast<std::uint32_t>(height), 2);
  out.push_back(32);
  out.push_back(0x28);  // 8 alpha bits, top-left origin
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba c = pixel(x, y);
      out.insert(out.end(), {Byte(c.b), Byte(c.g), Byte(c.r), Byte(c.a)});
    }
  }
  return out;
}

// A V8U8 DDS bump map (one level): `offset(x, y)` gives du, dv in −1 … 1.
Bytes V8U8Dds(int width, int height, const std::function<std::array<double, 2>(int, int)>& offset) {
  Bytes out{'D', 'D', 'S', ' '};
  Put(out, 124, 4);
  Put(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000, 4);  // caps, height, width, pitch, pixel format
  Put(out, static_cast<std::uint32_t>(height), 4);
  Put(out, static_cast<std::uint32_t>(width), 4);
  Put(out, static_cast<std::uint32_t>(width * 2), 4);
  Put(out, 0, 4);  // depth
  Put(out, 0, 4);  // mip count
  for (int i = 0; i < 11; ++i) Put(out, 0, 4);
  Put(out, 32, 4);        // pixel format size
  Put(out, 0x80000, 4);   // bump du/dv
  Put(out, 0, 4);         // FourCC
  Put(out, 16, 4);        // bits
  Put(out, 0x00FF, 4);    // u mask
  Put(out, 0xFF00, 4);    // v mask
  Put(out, 0, 4);
  Put(out, 0, 4);
  Put(out, 0x1000, 4);  // texture
  for (int i = 0; i < 4; ++i) Put(out, 0, 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto [du, dv] = offset(x, y);
      out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(std::clamp(du, -1.0, 1.0) * 127))));
      out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(std::clamp(dv, -1.0, 1.0) * 127))));
    }
  }
  return out;
}

// Smooth value noise that tiles with period `period` (lattice cells), 0 … 1.
double Hash(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double Noise(double x, double y, int period, int seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  const auto s = [](double t) { return t * t * (3 - 2 * t); };
  const auto at = [&](int i, int j) { return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed); };
  const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * s(fx);
  const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * s(fx);
  return a + (b - a) * s(fy);
}

// Four octaves of tiling noise over a `size`-pixel square, 0 … 1.
double Fractal(int x, int y, int size, int seed) {
  double sum = 0, weight = 0, amplitude = 1;
  for (int octave = 0, period = 4; octave < 4; ++octave, period *= 2, amplitude *= 0.5) {
    sum += amplitude * Noise(x * period / static_cast<double>(size), y * period / static_cast<double>(size), period, seed + octave);
    weight += amplitude;
  }
  return sum / weight;
}

Rgba Mix(Rgba a, Rgba b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Black → deep red → orange → yellow → white, the colours of a flame by heat 0 … 1.
Rgba Heat(double t) {
  t = std::clamp(t, 0.0, 1.0);
  const Rgba stops[] = {{0, 0, 0, 0}, {0.5, 0.05, 0, 0.6}, {1, 0.45, 0.05, 0.9}, {1, 0.85, 0.3, 1}, {1, 1, 0.9, 1}};
  const double p = t * 4;
  const int i = std::min(3, static_cast<int>(p));
  return Mix(stops[i], stops[i + 1], p - i);
}

// --- pictures ---------------------------------------------------------------------------------------

// 5: an evening landscape: sky gradient, a low sun, two ranges of hills.
Bytes Landscape() {
  constexpr int kW = 512, kH = 384;
  return Tga(kW, kH, [](int x, int y) {
    const double u = x / double(kW), v = y / double(kH);
    Rgba c = Mix({0.12, 0.16, 0.42, 1}, {0.98, 0.62, 0.38, 1}, std::pow(v / 0.7, 1.4));
    const double sun = std::hypot(u - 0.62, v - 0.55);
    c = Mix(c, {1, 0.93, 0.7, 1}, std::clamp(1.0 - sun / 0.07, 0.0, 1.0) + 0.25 * std::exp(-sun * 9));
    const double far = 0.62 + 0.05 * std::sin(u * 7 + 1) + 0.03 * std::sin(u * 17);
    const double near = 0.74 + 0.06 * std::sin(u * 4.5 + 2.2) + 0.02 * std::sin(u * 23);
    if (v > far) c = Mix(c, {0.28, 0.2, 0.36, 1}, 0.85);
    if (v > near) c = {0.1 + 0.05 * Fractal(x, y, 512, 3), 0.08, 0.16, 1};
    return c;
  });
}

// 6: the butterfly body: dark fur, banded.
Bytes ButterflyBody() {
  return Tga(64, 64, [](int x, int y) {
    const double band = 0.5 + 0.5 * std::sin(y * 0.6);
    const double fur = Fractal(x, y, 64, 11);
    return Rgba{0.18 + 0.15 * band * fur, 0.12 + 0.08 * band, 0.08, 1};
  });
}

// 7 and 93: a fire pattern, flames rising from the bottom edge; tiles across.
Bytes FirePattern(int seed) {
  constexpr int kS = 256;
  return Tga(kS, kS, [seed](int x, int y) {
    const double v = y / double(kS);
    const double n = Fractal(x, y, kS, seed);
    return Heat(v * 1.15 - 0.45 + 0.6 * (n - 0.5) + 0.1);
  });
}

// 8: grey tiling noise that the fire scrolls through itself.
Bytes FireNoise() {
  constexpr int kS = 256;
  return Tga(kS, kS, [](int x, int y) {
    const double n = Fractal(x, y, kS, 21);
    return Rgba{n, n, n, 1};
  });
}

// 40: glyphs stacked vertically, white on transparent: digits and invented signs drawn from a 5 × 7 dot
// matrix, each with a faint glow around its strokes. The falling code counts the glyphs of a strip as its
// height over its width plus two, so the 26 glyphs sit in cells of 32 × 30 pixels (a strip 780 high).
Bytes GlyphStrip() {
  static const char* const kGlyphs[][7] = {
      {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},  // 0
      {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},  // 1
      {".###.", "#...#", "....#", "..##.", ".#...", "#....", "#####"},  // 2
      {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},  // 3
      {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},  // 4
      {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},  // 5
      {".###.", "#....", "####.", "#...#", "#...#", "#...#", ".###."},  // 6
      {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},  // 7
      {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},  // 8
      {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."},  // 9
      {"#####", "..#..", "..#..", "#####", "..#..", ".#...", "#...."},
      {"....#", "...#.", "#####", "..#..", ".##..", "#.#..", "..#.."},
      {"#####", "....#", "...#.", ".##..", "...#.", "....#", "....#"},
      {"#...#", "#...#", ".#.#.", "#####", "..#..", "..#..", "..#.."},
      {".#...", "#####", ".#..#", ".#..#", ".#..#", ".#.#.", "#.#.."},
      {"#.#.#", "#.#.#", "....#", "...#.", "..#..", ".#...", "#...."},
      {"..#..", "#####", "..#..", ".###.", "#.#.#", "..#..", "..#.."},
      {"#####", "#...#", "#...#", "#####", "....#", "...#.", "..#.."},
      {"#....", "#....", "####.", "#...#", "#....", "#....", ".####"},
      {"..#..", "..#..", "#####", "..#..", "..#..", "..#..", "##..."},
      {".####", ".#...", "#####", ".#..#", ".#..#", "....#", "..##."},
      {"#####", "#...#", "....#", "..##.", "..#..", "..#..", "..#.."},
      {"#...#", ".#.#.", "..#..", ".#.#.", "#...#", "....#", "...#."},
      {"...#.", "#####", "...#.", ".#.#.", "#..#.", "...#.", "..##."},
      {"#####", "#...#", "#####", "#...#", "#####", "..#..", "..#.."},
      {"..#..", ".#.#.", "#...#", "..#..", "..#..", ".#.#.", "#...#"},
  };
  constexpr int kWidth = 32, kCell = 30;
  const int count = static_cast<int>(std::size(kGlyphs));
  return Tga(kWidth, kCell * count, [](int x, int y) {
    const auto& glyph = kGlyphs[y / kCell];
    // Dots 5 pixels apart across and 3.8 down, centred in the cell, with a soft edge and a glow that fades
    // out before the cell's edge, so that neighbouring glyphs never bleed into each other.
    const int cy = y % kCell;
    const double gx = (x - 3.5) / 5.0, gy = (cy - 1.7) / 3.8;
    double core = 0, glow = 0;
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        if (glyph[row][col] != '#') continue;
        const double dx = gx - col - 0.5, dy = gy - row - 0.5;
        core = std::max(core, std::clamp((0.6 - std::max(std::abs(dx), std::abs(dy))) * 3.0, 0.0, 1.0));
        glow = std::max(glow, std::exp(-(dx * dx + dy * dy) * 1.6));
      }
    }
    const double edge = std::min({x, kWidth - 1 - x, cy, kCell - 1 - cy}) / 3.0;
    glow *= std::clamp(edge, 0.0, 1.0);
    return Rgba{1, 1, 1, std::max(core, 0.3 * glow)};
  });
}

// 58, 59, 60: the glass ball: its shading (dark rim, clear middle), its gloss (a highlight up left and
// a faint rim light) and its base (a round stand seen from the side, under the ball).
Bytes BallShade() {
  constexpr int kS = 256;
  return Tga(kS, kS, [](int x, int y) {
    const double r = std::hypot(x + 0.5 - kS / 2.0, y + 0.5 - kS / 2.0) / (kS / 2.0);
    if (r >= 1) return Rgba{0, 0, 0, 0};
    const double rim = std::pow(r, 6);
    return Rgba{0.05, 0.08, 0.12, std::clamp(0.15 + 0.8 * rim, 0.0, 1.0) * std::clamp((1 - r) * 60, 0.0, 1.0)};
  });
}

Bytes BallGloss() {
  constexpr int kS = 256;
  return Tga(kS, kS, [](int x, int y) {
    const double cx = x + 0.5 - kS / 2.0, cy = y + 0.5 - kS / 2.0;
    const double r = std::hypot(cx, cy) / (kS / 2.0);
    if (r >= 1) return Rgba{1, 1, 1, 0};
    const double spot = std::exp(-std::pow(std::hypot(cx + 40, cy + 48) / 26.0, 2));
    const double rimLight = std::exp(-std::pow((r - 0.93) / 0.04, 2)) * std::clamp(cy / (kS / 2.0), 0.0, 1.0);
    return Rgba{1, 1, 1, std::clamp(0.9 * spot + 0.5 * rimLight, 0.0, 1.0)};
  });
}

Bytes BallBase() {
  constexpr int kW = 256, kH = 128;
  return Tga(kW, kH, [](int x, int y) {
    const double u = (x + 0.5) / kW - 0.5, v = (y + 0.5) / kH;
    // A stand narrowing to the top, brass coloured, lit from the left.
    const double halfWidth = 0.22 + 0.2 * v * v;
    if (std::abs(u) > halfWidth || v < 0.1) return Rgba{0, 0, 0, 0};
    const double shade = 0.55 + 0.45 * std::cos((u / halfWidth + 0.35) * kPi / 2);
    const double groove = (std::fmod(v * 10, 1.0) < 0.08) ? 0.6 : 1.0;
    return Rgba{0.72 * shade * groove, 0.52 * shade * groove, 0.22 * shade * groove, 1};
  });
}

// 62: haze: a soft, slowly varying offset field, the gradient of tiling noise.
Bytes HazeBump() {
  constexpr int kS = 128;
  return V8U8Dds(kS, kS, [](int x, int y) {
    const double dx = Fractal(x + 1, y, kS, 31) - Fractal(x - 1, y, kS, 31);
    const double dy = Fractal(x, y + 1, kS, 31) - Fractal(x, y - 1, kS, 31);
    return std::array<double, 2>{dx * 12, dy * 12};
  });
}

// 89: water: the slopes of overlapping ripples that tile.
Bytes WaterBump() {
  constexpr int kS = 256;
  return V8U8Dds(kS, kS, [](int x, int y) {
    const double u = 2 * kPi * x / kS, v = 2 * kPi * y / kS;
    // Partial derivatives of a sum of waves whose whole-number frequencies keep the map tiling.
    double du = 0, dv = 0;
    const int waves[][2] = {{3, 1}, {-2, 4}, {5, -3}, {1, 6}, {-7, -2}};
    double amplitude = 0.35;
    for (const auto& w : waves) {
      const double phase = w[0] * u + w[1] * v;
      du += amplitude * std::cos(phase) * w[0] / 4.0;
      dv += amplitude * std::cos(phase) * w[1] / 4.0;
      amplitude *= 0.75;
    }
    return std::array<double, 2>{du, dv};
  });
}

// 71: the clock face: a cream dial with hour marks and a dark ring, transparent outside the dial.
Bytes ClockFace() {
  constexpr int kS = 256;
  return Tga(kS, kS, [](int x, int y) {
    const double cx = x + 0.5 - kS / 2.0, cy = y + 0.5 - kS / 2.0;
    const double r = std::hypot(cx, cy) / (kS / 2.0);
    if (r > 1) return Rgba{0, 0, 0, 0};
    if (r > 0.93) return Rgba{0.15, 0.12, 0.1, 1};
    Rgba c{0.95, 0.92, 0.82, 1};
    const double angle = std::atan2(cy, cx);
    const double nearest = std::round(angle / (kPi / 6)) * (kPi / 6);
    const double across = std::abs(std::sin(angle - nearest)) * r;
    const bool quarter = std::lround(nearest / (kPi / 6)) % 3 == 0;
    if (r > (quarter ? 0.72 : 0.78) && r < 0.88 && across < (quarter ? 0.035 : 0.018)) c = {0.1, 0.1, 0.12, 1};
    return c;
  });
}

// 72: the hands: the clock mesh is squeezed into thin bars, so the texture is a dark bar with a lighter
// edge, opaque everywhere.
Bytes ClockHands() {
  return Tga(64, 64, [](int x, int y) {
    const double edge = std::min({x, y, 63 - x, 63 - y}) / 8.0;
    const double t = std::clamp(edge, 0.0, 1.0);
    return Mix({0.45, 0.4, 0.35, 1}, {0.08, 0.07, 0.07, 1}, t);
  });
}

// 95 and 98: discharge bolts, a jagged glowing line across the picture in its upper half and another in
// its lower half (the particles show one half or the other). 95 is blue-white, 98 violet.
Bytes Bolt(Rgba colour, int seed) {
  constexpr int kW = 256, kH = 64;
  return Tga(kW, kH, [colour, seed](int x, int y) {
    const int half = y / (kH / 2);
    const double v = (y % (kH / 2) + 0.5) / (kH / 2.0);
    // The bolt's path: a centre line that wanders by noise, pinned at both ends.
    const double u = (x + 0.5) / kW;
    const double pin = std::sin(u * kPi);
    const double wander = (Fractal(x, half * 64, kW, seed) - 0.5) * 1.6 * pin;
    const double d = std::abs(v - 0.5 - wander * 0.5) * (kH / 2.0);
    const double core = std::exp(-d * d / 1.5);
    const double glow = std::exp(-d / 4.0) * 0.6;
    const Rgba c = Mix(colour, {1, 1, 1, 1}, core);
    return Rgba{c.r, c.g, c.b, std::clamp(core + glow, 0.0, 1.0)};
  });
}

// --- meshes -----------------------------------------------------------------------------------------

struct Vertex {
  double x, y, z, u, v;
};

// A text .x file of one mesh: positions, faces, per-vertex normals and texture coordinates.
Bytes XFile(const std::vector<Vertex>& vertices, const std::vector<std::array<int, 3>>& faces) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(6);
  out << "xof 0303txt 0032\n\nMesh {\n  " << vertices.size() << ";\n";
  for (std::size_t i = 0; i < vertices.size(); ++i)
    out << "  " << vertices[i].x << ";" << vertices[i].y << ";" << vertices[i].z << ";"
        << (i + 1 < vertices.size() ? "," : ";") << "\n";
  out << "  " << faces.size() << ";\n";
  for (std::size_t i = 0; i < faces.size(); ++i)
    out << "  3;" << faces[i][0] << "," << faces[i][1] << "," << faces[i][2] << ";" << (i + 1 < faces.size() ? "," : ";")
        << "\n";
  out << "  MeshTextureCoords {\n    " << vertices.size() << ";\n";
  for (std::size_t i = 0; i < vertices.size(); ++i)
    out << "    " << vertices[i].u << ";" << vertices[i].v << ";" << (i + 1 < vertices.size() ? "," : ";") << "\n";
  out << "  }\n}\n";
  const std::string text = out.str();
  return {text.begin(), text.end()};
}

// Mesh units: the butterfly's instance scales by size / 100 × 0.5, so at the default size one unit is
// half a picture pixel; the clock's by size × 0.01 with a face of radius 50, so the face fills the
// clock's square.

// 68: the body, an ellipsoid along z (head at +z), 8 thick and 60 long.
Bytes ButterflyBodyMesh() {
  constexpr int kRings = 12, kSegments = 10;
  std::vector<Vertex> vertices;
  std::vector<std::array<int, 3>> faces;
  for (int i = 0; i <= kRings; ++i) {
    const double theta = kPi * i / kRings;
    for (int j = 0; j <= kSegments; ++j) {
      const double phi = 2 * kPi * j / kSegments;
      vertices.push_back({4 * std::sin(theta) * std::cos(phi), 4 * std::sin(theta) * std::sin(phi),
                          30 * std::cos(theta), j / double(kSegments), i / double(kRings)});
    }
  }
  for (int i = 0; i < kRings; ++i) {
    for (int j = 0; j < kSegments; ++j) {
      const int a = i * (kSegments + 1) + j, b = a + kSegments + 1;
      faces.push_back({a, a + 1, b});
      faces.push_back({a + 1, b + 1, b});
    }
  }
  return XFile(vertices, faces);
}

// 69: one wing, flat in the xz plane, from its hinge on the z axis out along +x: a fan of a fore wing
// and a hind wing, texture coordinates from the wing's outline box.
Bytes ButterflyWingMesh() {
  // The outline, hinge first, going round from the front.
  const double outline[][2] = {{0, 0.22},  {0.25, 0.42}, {0.55, 0.5},  {0.8, 0.42}, {0.9, 0.25}, {0.7, 0.05},
                               {0.55, -0.02}, {0.62, -0.18}, {0.55, -0.38}, {0.35, -0.48}, {0.15, -0.4}, {0, -0.2}};
  std::vector<Vertex> vertices{{0, 0, 0, 0, 0.5}};
  for (const auto& p : outline) vertices.push_back({100 * p[0], 0, 100 * p[1], p[0] / 0.9, 0.5 - p[1]});
  std::vector<std::array<int, 3>> faces;
  const int n = static_cast<int>(std::size(outline));
  for (int i = 1; i < n; ++i) faces.push_back({0, i, i + 1});
  return XFile(vertices, faces);
}

// 70: the clock, a flat disc of radius 50 in the xz plane, centred on the origin, 48 segments; its
// texture coordinates map the disc onto the face picture.
Bytes ClockMesh() {
  constexpr int kSegments = 48;
  std::vector<Vertex> vertices{{0, 0, 0, 0.5, 0.5}};
  for (int i = 0; i < kSegments; ++i) {
    const double a = 2 * kPi * i / kSegments;
    vertices.push_back({50 * std::cos(a), 0, 50 * std::sin(a), 0.5 + 0.5 * std::cos(a), 0.5 - 0.5 * std::sin(a)});
  }
  std::vector<std::array<int, 3>> faces;
  for (int i = 0; i < kSegments; ++i) faces.push_back({0, 1 + (i + 1) % kSegments, 1 + i});
  return XFile(vertices, faces);
}

// --- effects ----------------------------------------------------------------------------------------

// The effect files of `folder` as RCDATA entries, in the order of their ids. A .fx file whose name does
// not start with an id from 1 to 65535, or two files with one id, stop the build.
std::vector<LibraryEntry> Effects(const std::filesystem::path& folder) {
  std::vector<LibraryEntry> entries;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (file.path().extension() != ".fx") continue;
    const std::string name = file.path().filename().string();
    std::size_t digits = 0;
    while (digits < name.size() && digits < 6 && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
    const unsigned long id = digits ? std::stoul(name.substr(0, digits)) : 0;
    if (id == 0 || id > 65535) throw std::runtime_error("effect file without an id: " + name);
    std::ifstream in(file.path(), std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) throw std::runtime_error("cannot read " + file.path().string());
    entries.push_back({"RCDATA", static_cast<std::uint16_t>(id), std::move(bytes)});
  }
  std::sort(entries.begin(), entries.end(), [](const LibraryEntry& a, const LibraryEntry& b) { return a.id < b.id; });
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].id == entries[i - 1].id) throw std::runtime_error("two effect files for id " + std::to_string(entries[i].id));
  }
  return entries;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_library OUTPUT [EFFECTS]\n");
    return 2;
  }
  try {
    std::vector<LibraryEntry> entries{
        {"DDS", 5, Landscape()},
        {"DDS", 6, ButterflyBody()},
        {"DDS", 7, FirePattern(1)},
        {"DDS", 8, FireNoise()},
        {"DDS", 40, GlyphStrip()},
        {"DDS", 58, BallShade()},
        {"DDS", 59, BallGloss()},
        {"DDS", 60, BallBase()},
        {"DDS", 62, HazeBump()},
        {"DDS", 68, ButterflyBodyMesh()},
        {"DDS", 69, ButterflyWingMesh()},
        {"DDS", 70, ClockMesh()},
        {"DDS", 71, ClockFace()},
        {"DDS", 72, ClockHands()},
        {"DDS", 89, WaterBump()},
        {"DDS", 93, FirePattern(2)},
        {"DDS", 95, Bolt({0.55, 0.75, 1, 1}, 41)},
        {"DDS", 98, Bolt({0.75, 0.45, 1, 1}, 47)},
        // The glow effect is generated rather than kept as an .fx file like the others: its halo is 32
        // passes that differ only in their shift (four rings of eight directions), written out from one
        // table in glow_effect.cpp that the glowing objects share (they read the halo's reach from it).
        {"RCDATA", 97, Bytes(GlowEffectText().begin(), GlowEffectText().end())},
    };
    if (argc == 3) {
      for (LibraryEntry& effect : Effects(argv[2])) entries.push_back(std::move(effect));
    }
    const Bytes library = WriteResourceLibrary(entries);
    const std::filesystem::path output = argv[1];
    const std::filesystem::path temporary = output.string() + ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(library.data()), static_cast<std::streamsize>(library.size()));
      if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, output);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_library: %s\n", e.what());
    return 1;
  }
  return 0;
}
