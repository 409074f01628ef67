// The program's icon, written at build time as an SVG and as a 256 × 256 PNG from one description:
// a rounded dark tile woven from triangles in sunset colours, two per cell of a 4 × 4 grid, the
// diagonals of neighbouring cells alternating like the threads of a loom.
//
//   make_icon OUT.svg OUT.png
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image/image_encoder.h"

namespace {

constexpr int kSize = 256;
constexpr double kCorner = 48.0;  // the tile's corner radius, pixels
// The inset applies on both sides, leaving 256 − 2 × 36 = 184 pixels for the woven square, or 46
// for each cell.
constexpr double kInset = 36.0;   // where the woven square starts
constexpr int kCells = 4;

struct Rgb {
  std::uint8_t r, g, b;
};
struct Point {
  double x, y;
};
struct Triangle {
  std::array<Point, 3> p;
  Rgb color;
};

const Rgb kTile{0x1b, 0x1f, 0x3a};
const std::array<Rgb, 6> kPalette = {{{0xf2, 0x6b, 0x3a}, {0xf7, 0xb2, 0x3b}, {0xe8, 0x4a, 0x5f},
                                      {0x7a, 0x4e, 0xc2}, {0x2f, 0xa4, 0xc9}, {0x5d, 0xd3, 0x9e}}};

// Builds the triangles row by row; Svg and Paint both take this list, so the two icons share one
// geometry. Row 1, column 2 starts at (128, 82) with shade 3, giving palette entries 3 and 0.
std::vector<Triangle> Weave() {
  std::vector<Triangle> out;
  const double cell = (kSize - 2 * kInset) / kCells;
  for (int row = 0; row < kCells; ++row) {
    for (int col = 0; col < kCells; ++col) {
      const double x0 = kInset + col * cell, y0 = kInset + row * cell, x1 = x0 + cell, y1 = y0 + cell;
      const Point a{x0, y0}, b{x1, y0}, c{x1, y1}, d{x0, y1};
      const std::size_t shade = static_cast<std::size_t>(row + col);
      // An offset of half the palette's six entries keeps the two colours of a cell different.
      // Changing the palette's size changes that relation.
      const Rgb first = kPalette[shade % kPalette.size()], second = kPalette[(shade + 3) % kPalette.size()];
      // Cells that share a side differ in the parity of row + col, which is what makes their
      // diagonals alternate.
      if ((row + col) % 2 == 0) {
        out.push_back({{a, b, c}, first});
        out.push_back({{a, c, d}, second});
      } else {
        out.push_back({{a, b, d}, first});
        out.push_back({{b, c, d}, second});
      }
    }
  }
  return out;
}

// Clamping finds the nearest point of the inner square from 48 to 208, and the sample must lie
// within the corner radius of it. (10, 10) is 38 off on both axes, 2888 > 2304, so it is outside;
// (10, 100) is off on one axis only, 1444, and inside.
bool InTile(double x, double y) {
  const double cx = std::clamp(x, kCorner, kSize - kCorner), cy = std::clamp(y, kCorner, kSize - kCorner);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= kCorner * kCorner && x >= 0 && y >= 0 && x <= kSize && y <= kSize;
}

// The three cross products must agree in sign, so either winding works. Zero counts as inside, so
// a point on a shared edge belongs to both triangles.
bool InTriangle(const Triangle& t, double x, double y) {
  auto side = [&](const Point& p, const Point& q) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
  const double s0 = side(t.p[0], t.p[1]), s1 = side(t.p[1], t.p[2]), s2 = side(t.p[2], t.p[0]);
  return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
}

std::string Hex(Rgb c) {
  // Exactly a hash, six digits and the terminating null; the two-digit padding keeps small
  // components such as 0x0a from shortening the colour.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

std::string Svg(const std::vector<Triangle>& weave) {
  // The sizes and the radius 48 in these strings repeat kSize and kCorner as text, so they have to
  // be changed together with the constants.
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" "
                    "height=\"256\" viewBox=\"0 0 256 256\">\n";
  svg += "  <rect width=\"256\" height=\"256\" rx=\"48\" ry=\"48\" fill=\"" + Hex(kTile) + "\"/>\n";
  for (const Triangle& t : weave) {
    char points[128];
    std::snprintf(points, sizeof points, "%g,%g %g,%g %g,%g", t.p[0].x, t.p[0].y, t.p[1].x, t.p[1].y, t.p[2].x, t.p[2].y);
    svg += "  <polygon points=\"" + std::string(points) + "\" fill=\"" + Hex(t.color) + "\"/>\n";
  }
  return svg + "</svg>\n";
}

// 4 × 4 samples a pixel: the tile's edge and the triangles' edges are smooth.
std::vector<std::uint8_t> Paint(const std::vector<Triangle>& weave) {
  std::vector<std::uint8_t> rgba(std::size_t{kSize} * kSize * 4, 0);
  constexpr int kSamples = 4;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit at the centres of the sub-cells, at offsets 0.125, 0.375, 0.625 and 0.875
          // in the pixel.
          const double px = x + (sx + 0.5) / kSamples, py = y + (sy + 0.5) / kSamples;
          if (!InTile(px, py)) continue;
          Rgb c = kTile;
          for (const Triangle& t : weave) {
            if (InTriangle(t, px, py)) {
              c = t.color;
              // The first triangle in weave order wins, which settles samples lying exactly on a
              // shared diagonal.
              break;
            }
          }
          r += c.r;
          g += c.g;
          b += c.b;
          a += 1;
        }
      }
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4];
      // Colour is averaged over the samples inside the tile only, so edge pixels don't darken;
      // coverage goes into alpha alone. With 4 of 16 samples inside, alpha is 64 and the colour
      // stays at full strength. Without any, the division is skipped and the pixel stays
      // transparent black.
      if (a > 0) {
        p[0] = static_cast<std::uint8_t>(std::lround(r / a));
        p[1] = static_cast<std::uint8_t>(std::lround(g / a));
        p[2] = static_cast<std::uint8_t>(std::lround(b / a));
      }
      p[3] = static_cast<std::uint8_t>(std::lround(255.0 * a / (kSamples * kSamples)));
    }
  }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_icon OUT.svg OUT.png\n", stderr);
    return 2;
  }
  const std::vector<Triangle> weave = Weave();
  std::ofstream(argv[1]) << Svg(weave);
  const std::vector<std::uint8_t> png = EncodePng(Paint(weave), kSize, kSize, 4);
  // Binary mode keeps the PNG bytes from newline translation on platforms that do it.
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return png.empty() || !out ? 1 : 0;
}
