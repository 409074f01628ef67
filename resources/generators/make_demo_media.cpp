// Paints the pictures and writes the music of the demo document (resources/demo/demo.json):
//
//   make_demo_media DIR    DIR/sunset.jpg, peaks.jpg, aurora.jpg, clouds.jpg, dunes.jpg, lagoon.jpg,
//                          snowfall.jpg, storm.jpg, hearth.jpg, meadow.jpg, tower.jpg, city_night.jpg, pond.jpg,
//                          mountain_lake.jpg, reef.jpg, the sprites snowflake.png,
//                          raindrop.png and wing.png (RGBA)
//                          and DIR/music.wav
//
// Everything is procedural and deterministic: value noise with a fixed hash, layered into skies, water,
// mountain ridges and sand, and a slow four-chord pad with a plucked arpeggio and an echo, rendered
// around a circular buffer so that the track loops without a seam.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/image/image_encoder.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 900;
constexpr double kPi = std::numbers::pi;

// [SECTION] Colour and noise

struct Rgb {
  double r = 0, g = 0, b = 0;
  Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
  Rgb operator*(double k) const { return {r * k, g * k, b * k}; }
  Rgb operator*(const Rgb& o) const { return {r * o.r, g * o.g, b * o.b}; }
};

Rgb Mix(const Rgb& a, const Rgb& b, double t) { return a * (1 - t) + b * t; }
double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double Smooth(double e0, double e1, double x) {
  const double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
Rgb Hex(std::uint32_t v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

// A colour ramp through evenly spaced stops.
Rgb Ramp(std::initializer_list<Rgb> stops, double t) {
  const std::vector<Rgb> s(stops);
  t = Clamp01(t) * static_cast<double>(s.size() - 1);
  const auto i = std::min(static_cast<std::size_t>(t), s.size() - 2);
  return Mix(s[i], s[i + 1], Smooth(0, 1, t - static_cast<double>(i)));
}

std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}
double Random01(std::int32_t x, std::int32_t y, std::uint32_t seed) { return (Hash(x, y, seed) & 0xffffff) / 16777216.0; }

double Noise(double x, double y, std::uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
  const double tx = x - fx, ty = y - fy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double a = Random01(ix, iy, seed), b = Random01(ix + 1, iy, seed);
  const double c = Random01(ix, iy + 1, seed), d = Random01(ix + 1, iy + 1, seed);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

double Fbm(double x, double y, std::uint32_t seed, int octaves = 6, double gain = 0.5) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
    norm += amp;
    amp *= gain;
    const double nx = x * 1.97 + y * 0.31, ny = y * 1.97 - x * 0.31;  // turned a little each octave
    x = nx + 17.3;
    y = ny + 9.1;
  }
  return sum / norm;
}

// Sharp-crested noise for mountain ridges.
double Ridged(double x, std::uint32_t seed, int octaves = 7) {
  double sum = 0, amp = 0.5, norm = 0, f = 1;
  for (int i = 0; i < octaves; ++i) {
    const double n = 1 - std::abs(2 * Noise(x * f, 0.5, seed + static_cast<std::uint32_t>(i) * 31u) - 1);
    sum += amp * n * n;
    norm += amp;
    amp *= 0.5;
    f *= 2.03;
  }
  return sum / norm;
}

// [SECTION] Pictures

using Painter = std::function<Rgb(double u, double v, int x, int y)>;  // u across 0..1, v down 0..1

bool Paint(const std::filesystem::path& path, const Painter& painter) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Rgb c = painter((x + 0.5) / kWidth, (y + 0.5) / kHeight, x, y);
      // Filmic shoulder, then a whisper of dither so gradients do not band.
      const double dither = (Random01(x, y, 7) - 0.5) / 255.0;
      const auto put = [&](double v, std::size_t k) {
        v = 1 - std::exp(-1.6 * std::max(v, 0.0));
        v = std::pow(Clamp01(v / (1 - std::exp(-1.6))), 1 / 1.1) + dither;
        rgb[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 3 + k] =
            static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255));
      };
      put(c.r, 0);
      put(c.g, 1);
      put(c.b, 2);
    }
  }
  const std::vector<std::uint8_t> bytes = EncodeJpeg(rgb, kWidth, kHeight, 92);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return !bytes.empty() && static_cast<bool>(out);
}

const double kAspect = static_cast<double>(kWidth) / kHeight;

// The sun going down into a calm sea: violet above, gold at the horizon, wind-streaked clouds lit from
// below, and a path of glitter on the water.
Rgb Sunset(double u, double v, int, int) {
  const double horizon = 0.60;
  const double sunX = 0.5, sunY = 0.535;
  const auto sky = [&](double su, double sv) {
    const double t = Clamp01(sv / horizon);
    Rgb c = Ramp({Hex(0x1b1f4a), Hex(0x3f3270), Hex(0x9a4a7c), Hex(0xe8795a), Hex(0xffb060), Hex(0xffd890)}, t);
    const double dx = (su - sunX) * kAspect, dy = sv - sunY;
    const double d = std::sqrt(dx * dx + dy * dy);
    c = c + Rgb{1.0, 0.62, 0.30} * (0.55 * std::exp(-d * 7.0)) + Rgb{1.0, 0.85, 0.55} * (0.6 * std::exp(-d * 28.0));
    if (d < 0.038) c = Mix(c, Rgb{1.25, 1.12, 0.9}, Smooth(0.038, 0.033, d));
    // Long thin clouds, brighter near the sun, dark violet at the top of the sky.
    const double n = Fbm(su * 3.0, sv * 22.0, 11);
    const double cover = Smooth(0.55, 0.75, n) * Smooth(0.05, 0.25, sv) * Smooth(horizon + 0.01, horizon - 0.12, sv);
    const Rgb lit = Mix(Hex(0x5a2f5e), Hex(0xffa070), Clamp01(std::exp(-d * 3.0) * 1.2 + t * 0.4));
    return Mix(c, lit, cover * 0.85);
  };
  if (v < horizon) return sky(u, v);
  // The sea: the sky mirrored, rippled, darker, glitter under the sun.
  const double depth = (v - horizon) / (1 - horizon);  // 0 at the horizon
  const double scale = 1.0 / (depth + 0.03);
  const double wave = Fbm(u * 6.0 * scale * 0.35, v * 60.0 * scale * 0.3, 23, 5);
  const double mirror = horizon - (v - horizon) * 0.9 + (wave - 0.5) * 0.05 * (0.3 + depth);
  Rgb c = sky(u + (wave - 0.5) * 0.01, std::max(mirror, 0.0)) * 0.55;
  c = Mix(c, Hex(0x141833), Smooth(0.0, 1.0, depth) * 0.6);
  const double column = std::exp(-std::pow((u - sunX) * kAspect / (0.02 + depth * 0.18), 2));
  const double glitter = Smooth(0.62, 0.78, wave) * column;
  c = c + Rgb{1.0, 0.75, 0.45} * (glitter * 1.1 + column * 0.12 * (1 - depth));
  return c;
}

// Ranges of mountains at dawn, each further one paler in the haze, with mist lying in the valleys.
Rgb Peaks(double u, double v, int, int) {
  const double sunX = 0.28, sunY = 0.42;
  const double dx = (u - sunX) * kAspect, dy = v - sunY;
  const double d = std::sqrt(dx * dx + dy * dy);
  Rgb c = Ramp({Hex(0x4d6b9e), Hex(0x8ea3c8), Hex(0xe9b9a8), Hex(0xffd7a8)}, Clamp01(v / 0.55));
  c = c + Rgb{1.0, 0.8, 0.55} * (0.5 * std::exp(-d * 6.0)) + Rgb{1.0, 0.95, 0.8} * (0.7 * std::exp(-d * 40.0));
  const double haze = Fbm(u * 4, v * 16, 5);
  c = Mix(c, Hex(0xf6d2c0), Smooth(0.6, 0.8, haze) * 0.25 * Smooth(0.1, 0.45, v));
  const std::array<Rgb, 5> tones{Hex(0xb7a3c0), Hex(0x8d7fa8), Hex(0x615c88), Hex(0x3c3d63), Hex(0x1d2138)};
  for (std::size_t i = 0; i < tones.size(); ++i) {
    const double k = static_cast<double>(i);
    const double base = 0.40 + k * 0.095;
    const double ridge = base - 0.22 * (Ridged(u * (1.6 + k * 0.7) + k * 3.7, 40 + static_cast<std::uint32_t>(i)) - 0.35) * (1.0 - k * 0.1);
    if (v >= ridge) {
      // Lit a little on the sun's side of each slope; darker with depth below the crest.
      // The slope of the broad shape only, measured wide, so the shading follows the big faces.
      const double f = 1.6 + k * 0.7;
      const double slope = Ridged((u + 0.01) * f + k * 3.7, 40 + static_cast<std::uint32_t>(i), 3) -
                           Ridged((u - 0.01) * f + k * 3.7, 40 + static_cast<std::uint32_t>(i), 3);
      Rgb m = tones[i] * (1.0 + std::clamp(-slope * 1.5, -0.15, 0.15) * Smooth(0.15, 0, v - ridge));
      m = Mix(m, tones[i] * 0.75, Smooth(0, 0.25, v - ridge));
      c = m;
    }
    // Mist in front of this range, thickest at its foot.
    const double mistTop = base + 0.04;
    const double mist = Smooth(mistTop - 0.08, mistTop + 0.03, v) * Smooth(mistTop + 0.12, mistTop + 0.02, v);
    const double wisp = Fbm(u * 5 + k, v * 25, 60 + static_cast<std::uint32_t>(i), 5);
    c = Mix(c, Mix(Hex(0xf3c9b9), Hex(0xffe3c8), std::exp(-d * 3)), mist * Smooth(0.35, 0.7, wisp) * (0.65 - k * 0.08));
  }
  return c;
}

// Curtains of aurora above dark hills, doubled in a still lake, under a sky full of stars.
Rgb Aurora(double u, double v, int x, int y) {
  const double horizon = 0.66;
  const auto sky = [&](double su, double sv, int px, int py) {
    Rgb c = Ramp({Hex(0x02040c), Hex(0x050e20), Hex(0x09203a), Hex(0x143848)}, Clamp01(sv / horizon));
    // Stars: a few in every cell, brighter ones rarer, fewer near the horizon.
    const double star = Random01(px, py, 91);
    if (star > 0.9985) c = c + Rgb{0.85, 0.9, 1.0} * ((star - 0.9985) / 0.0015 * (1 - sv / horizon * 0.8));
    const double cx = std::floor(su * 160), cy = std::floor(sv * 90);
    const double big = Random01(static_cast<int>(cx), static_cast<int>(cy), 92);
    if (big > 0.93) {
      const double sx = (cx + Random01(static_cast<int>(cx), static_cast<int>(cy), 93)) / 160;
      const double sy = (cy + Random01(static_cast<int>(cx), static_cast<int>(cy), 94)) / 90;
      const double dd = std::hypot((su - sx) * kWidth, (sv - sy) * kHeight);
      c = c + Rgb{0.9, 0.95, 1.0} * (std::exp(-dd * dd * 0.5) * (big - 0.93) / 0.07 * 1.4);
    }
    // Two curtains: a bright green fold low down and a fainter one higher, violet at the top.
    for (int k = 0; k < 2; ++k) {
      const double kk = k;
      const double curve = 0.42 - kk * 0.14 + 0.07 * std::sin(su * (5.0 + kk * 2) + kk * 2) + 0.08 * (Fbm(su * 2.5, kk * 5, 70 + static_cast<std::uint32_t>(k), 4) - 0.5);
      const double above = curve - sv;  // > 0 above the lower edge
      if (above > -0.02) {
        const double rays = 0.55 + 0.45 * Fbm(su * 60 + std::sin(su * 9) * 3, sv * 1.5, 80 + static_cast<std::uint32_t>(k), 4);
        const double edge = Smooth(-0.02, 0.01, above);
        const double fall = std::exp(-std::max(above, 0.0) * (9 - kk * 3));
        const double intensity = edge * fall * rays * (1.0 - kk * 0.45);
        const Rgb green{0.2, 1.0, 0.55}, violet{0.55, 0.25, 0.8};
        c = c + Mix(green, violet, Smooth(0.03, 0.2, above)) * (intensity * 0.95);
      }
    }
    return c;
  };
  const auto hills = [&](double hu) { return horizon - 0.03 - 0.06 * Fbm(hu * 4, 3.3, 120, 6) - 0.04 * std::exp(-std::pow((hu - 0.78) * 5, 2)); };
  if (v < horizon) {
    if (v > hills(u)) return Hex(0x03070b) + Rgb{0.0, 0.02, 0.015} * Fbm(u * 40, v * 40, 130);
    return sky(u, v, x, y);
  }
  // The lake: mirror, slight ripples, darker.
  const double depth = (v - horizon) / (1 - horizon);
  const double ripple = (Fbm(u * 8, v * 140, 140, 4) - 0.5) * 0.012 * (0.2 + depth);
  const double mu = u + ripple;
  const double mv = horizon - (v - horizon);
  const int my = std::clamp(static_cast<int>(mv * kHeight), 0, kHeight - 1);
  Rgb c = (mv > hills(mu)) ? Hex(0x03070b) : sky(mu, mv, x, my) * 0.6;
  return Mix(c, Hex(0x01030a), depth * 0.5);
}

// Towering clouds in a blue afternoon sky, lit from the upper right.
Rgb Clouds(double u, double v, int, int) {
  const double sunX = 0.82, sunY = 0.12;
  const double dx = (u - sunX) * kAspect, dy = v - sunY;
  const double d = std::sqrt(dx * dx + dy * dy);
  Rgb c = Ramp({Hex(0x1f5fb0), Hex(0x3f86d0), Hex(0x8cbfe8), Hex(0xd6e9f5)}, Clamp01(v / 0.95));
  c = c + Rgb{1.0, 0.95, 0.85} * (0.35 * std::exp(-d * 4.0)) + Rgb{1, 1, 0.95} * (0.9 * std::exp(-d * 60.0));
  // Cloud density: fbm shaped to billow upward from a flat-ish base, thinner higher up.
  const auto density = [&](double du, double dv) {
    const double n = Fbm(du * 3.2, dv * 5.0, 200, 7, 0.52);
    const double base = 0.25 + 0.5 * (1 - dv);  // more cloud low in the sky
    return Smooth(0.52 + base * 0.12, 0.72 + base * 0.1, n + 0.18 * (dv - 0.35));
  };
  const double dens = density(u, v);
  if (dens > 0) {
    // Light: how much thinner the cloud is towards the sun.
    const double towards = density(u + 0.012, v - 0.016);
    const double light = Clamp01(0.55 + (dens - towards) * 2.2);
    const Rgb shade = Mix(Hex(0x6f83a8), Hex(0xb9c6da), Clamp01(1 - v));
    const Rgb cloud = Mix(shade, Rgb{1.08, 1.05, 1.0}, light);
    const double rim = Smooth(0.0, 0.25, dens) * Smooth(0.6, 0.2, dens) * std::exp(-d * 1.5);
    c = Mix(c, cloud + Rgb{1, 0.95, 0.85} * (rim * 0.3), Smooth(0.0, 0.5, dens));
  }
  return c;
}

// Rolling dunes in the last light: crests lit gold on the sun's side, violet shadow behind, fine
// ripples in the sand and a pale sky.
Rgb Dunes(double u, double v, int, int) {
  const double sunX = 0.12, sunY = 0.38;
  const double dx = (u - sunX) * kAspect, dy = v - sunY;
  const double d = std::sqrt(dx * dx + dy * dy);
  Rgb c = Ramp({Hex(0x4a5f9a), Hex(0xa88cb4), Hex(0xf0b49a), Hex(0xffd49a)}, Clamp01(v / 0.45));
  c = c + Rgb{1.0, 0.78, 0.5} * (0.6 * std::exp(-d * 5.0)) + Rgb{1, 0.92, 0.75} * (0.9 * std::exp(-d * 45.0));
  for (int k = 0; k < 6; ++k) {
    const double kk = k;
    const double base = 0.44 + kk * 0.1;
    const double freq = 1.5 + kk * 0.8;
    const auto crest = [&](double cu) {
      const double p = cu * freq + kk * 1.7 + 0.3 * Fbm(cu * 2, kk, 300 + static_cast<std::uint32_t>(k), 3);
      const double saw = p - std::floor(p);
      // Gentle windward rise, steep lee fall.
      const double shape = saw < 0.7 ? Smooth(0, 0.7, saw) : Smooth(1.0, 0.7, saw);
      return base - (0.05 + kk * 0.012) * shape - 0.02 * Fbm(cu * 6, kk, 310, 3);
    };
    const double top = crest(u);
    if (v >= top) {
      // The face below a crest leans back, so light and shadow part along a slanted line.
      const double lean = u + (v - top) * 0.6;
      const double slope = crest(lean + 0.002) - crest(lean - 0.002);  // > 0: falling away to the right
      const double lit = Clamp01(0.5 + slope * 45);
      const Rgb sunSide = Mix(Hex(0xf2a25e), Hex(0xffc98a), 1 - kk / 6);
      const Rgb shadow = Mix(Hex(0x8a5a78), Hex(0x5b3e63), kk / 6);
      Rgb sand = Mix(shadow, sunSide, Smooth(0.35, 0.65, lit));
      const double ripple = 0.5 + 0.5 * std::sin((v - top) * (500 + kk * 150) + Fbm(u * 30, v * 30, 320, 3) * 9);
      sand = sand * (0.94 + 0.06 * ripple);
      sand = sand * (1.0 - Smooth(0, 0.2, v - top) * 0.25);
      // The far dunes fade into the sky's haze.
      c = Mix(sand, Hex(0xf2bfa0), std::max(0.0, 0.5 - kk * 0.1));
    }
  }
  return c;
}

// A tropical lagoon from above the beach: turquoise shallows over pale sand, deep blue beyond the reef,
// lines of surf and a soft warm sky with small clouds.
Rgb Lagoon(double u, double v, int, int) {
  const double horizon = 0.34;
  if (v < horizon) {
    Rgb c = Ramp({Hex(0x3d7fc4), Hex(0x7fb5e0), Hex(0xd8ecf4)}, v / horizon);
    const double n = Fbm(u * 5, v * 14, 400, 6);
    c = Mix(c, Rgb{1.05, 1.03, 1.0}, Smooth(0.58, 0.75, n) * Smooth(0.02, 0.12, v) * 0.9);
    return c;
  }
  const double depth = (v - horizon) / (1 - horizon);  // 0 far, 1 near
  const double z = 1.0 / (depth + 0.08);
  const double shore = 0.62 + 0.08 * std::sin(u * 5.5 + 1) + 0.05 * (Fbm(u * 3, 1.0, 410, 4) - 0.5);
  const double reef = 0.18 + 0.05 * (Fbm(u * 4, 2.0, 420, 4) - 0.5);
  const double wave = Fbm(u * 4 * z, v * 28 * z * 0.4, 430, 5);
  Rgb water = Mix(Hex(0x0e3f7a), Hex(0x13a3b5), Smooth(reef - 0.04, reef + 0.15, depth));
  water = Mix(water, Hex(0x6fe0d2), Smooth(shore - 0.25, shore, depth));
  water = water + Rgb{0.8, 0.95, 1.0} * (Smooth(0.66, 0.8, wave) * 0.25 * (1 - depth * 0.5));
  // Caustic shimmer over the sand in the shallows.
  const double caustic = std::pow(1 - std::abs(2 * Fbm(u * 40, v * 60, 440, 3) - 1), 6);
  water = water + Rgb{0.6, 1.0, 0.95} * (caustic * Smooth(shore - 0.25, shore, depth) * 0.35);
  // Surf at the reef and at the water's edge.
  const double surfReef = std::exp(-std::pow((depth - reef) / 0.01, 2)) * Smooth(0.4, 0.7, Fbm(u * 30, 3, 450, 4));
  water = Mix(water, Rgb{1, 1, 1}, surfReef * 0.8);
  if (depth > shore) {
    const double edge = Smooth(shore + 0.025, shore, depth) * (0.6 + 0.4 * Fbm(u * 50, v * 20, 460, 3));
    Rgb sand = Mix(Hex(0xf0dcb4), Hex(0xe6c894), Fbm(u * 60, v * 80, 470, 4));
    sand = sand * (0.9 + 0.1 * Smooth(shore, 1.0, depth));
    return Mix(sand, Rgb{1.05, 1.05, 1.02}, edge);
  }
  // The sky's brightness on the far water.
  return Mix(water, Hex(0xa8d4ea), std::pow(1 - depth, 6) * 0.6);
}

// A snowy hillside at dusk: a pale violet sky with a low band of rose, snow-covered slopes in blue
// shadow, dark firs standing on them, lit windows of a cabin far off and a campfire in the snow.
Rgb Snowfall(double u, double v, int, int) {
  Rgb c = Ramp({Hex(0x27335a), Hex(0x4f5d8c), Hex(0x9c92b8), Hex(0xe6b4b8)}, Clamp01(v / 0.5));
  c = Mix(c, Hex(0x8d94b8), Smooth(0.55, 0.75, Fbm(u * 3, v * 9, 500, 5)) * 0.35 * Smooth(0.55, 0.1, v));
  const auto hill = [](double hu, double base, double amp, std::uint32_t seed) {
    return base - amp * Fbm(hu * 2.2, 0.5, seed, 5);
  };
  const std::array<double, 3> bases{0.55, 0.66, 0.8};
  for (std::size_t i = 0; i < bases.size(); ++i) {
    const double k = static_cast<double>(i);
    const std::uint32_t seed = 510 + static_cast<std::uint32_t>(i);
    const double top = hill(u, bases[i], 0.18 - k * 0.03, seed);
    // Firs: dark cones in tiers standing on the crest, denser on the nearer hills. A fir may reach into
    // the cells beside its own, so the two neighbours are looked at too.
    const double cells = 26 + k * 16;
    bool onFir = false;
    for (int dc = -1; dc <= 1 && !onFir; ++dc) {
      const double cell = std::floor(u * cells) + dc;
      const int ci = static_cast<int>(cell);
      if (Random01(ci, static_cast<int>(i), 530) < 0.35 + k * 0.1) continue;
      const double cx = (cell + 0.2 + 0.6 * Random01(ci, static_cast<int>(i), 533)) / cells;
      const double h = (0.05 + 0.05 * Random01(ci, static_cast<int>(i), 531)) * (0.8 + k * 0.5);
      const double foot = hill(cx, bases[i], 0.18 - k * 0.03, seed) + 0.012;
      const double rise = (foot - v) / h;  // 0 at the foot, 1 at the tip
      if (rise <= 0 || rise >= 1) continue;
      const double tier = rise * 4 - std::floor(rise * 4);
      const double half = h * 0.3 * (1 - rise) * (0.7 + 0.3 * (1 - tier));
      if (std::abs(u - cx) * kAspect >= half) continue;
      const Rgb fir = Mix(Hex(0x1c2a33), Hex(0x0d1519), k / 2);
      // Snow lying on the tiers' upper edges.
      const double snow = Smooth(0.75, 0.95, 1 - tier) * Smooth(0.45, 0.7, Fbm(u * 300, v * 200, 532 + static_cast<std::uint32_t>(i), 3));
      c = Mix(fir, Hex(0xc9cde6), snow * 0.7);
      c = Mix(c, Hex(0x9c92b8), (2 - k) * 0.2);  // the far firs fade in the dusk
      onFir = true;
    }
    if (onFir) continue;
    if (v >= top) {
      const double shade = Smooth(0, 0.12, v - top);
      Rgb snow = Mix(Hex(0xdfe2f4), Hex(0x8e9cc8), shade * 0.7);
      snow = snow * (0.96 + 0.04 * Fbm(u * 90, v * 120, 540, 3));
      c = Mix(snow, Hex(0x9c92b8), (2 - k) * 0.22);
    }
  }
  // A campfire in the snow below the firs: a ring of stones and crossed logs, and the warm light it
  // throws on the snow around it.
  {
    const double fx = 0.28, fy = 0.855;
    const double dx = (u - fx) * kAspect, dy = (v - fy) * 1.0;
    const double glow = std::exp(-(dx * dx * 30 + dy * dy * 110));
    c = Mix(c, c * Rgb{1.0, 0.62, 0.38} + Rgb{0.35, 0.12, 0.02}, glow * 0.8);
    const double ring = std::hypot(dx / 0.075, dy / 0.026);
    if (ring < 1.0 && ring > 0.6) {
      const double stone = Fbm(u * 400, v * 400, 560, 3);
      c = Mix(Hex(0x3a3538), Hex(0x6c6468), stone) + Rgb{0.5, 0.25, 0.1} * (glow * 0.6);
    } else if (ring <= 0.6) {
      // Two logs crossing, dark with a glowing edge, on a bed of embers.
      const double log1 = std::abs(dy * 1.0 - dx * 0.25), log2 = std::abs(dy * 1.0 + dx * 0.25);
      const double embers = Fbm(u * 300, v * 300, 561, 3);
      c = Mix(Hex(0x2a1108), Hex(0xff7a20), Smooth(0.45, 0.75, embers));
      if (std::min(log1, log2) < 0.006) c = Mix(Hex(0x2b1a12), Hex(0x6b3a1e), Smooth(0.0, 0.006, std::min(log1, log2)));
    }
  }
  // A cabin's two windows glowing on the middle hill.
  for (const double wx : {0.705, 0.715}) {
    const double d = std::hypot((u - wx) * kAspect * 900, (v - 0.535) * 900);
    c = Mix(c, Rgb{1.0, 0.62, 0.25}, std::exp(-d * d * 0.08) * 0.9) + Rgb{0.5, 0.3, 0.1} * (std::exp(-d * 0.25) * 0.2);
  }
  return c;
}

// A summer storm over farmland: heavy slate clouds with a paler tear near the horizon, wet green fields
// in rows under the dull light, and a line of trees.
Rgb Storm(double u, double v, int, int) {
  const double horizon = 0.56;
  if (v < horizon) {
    Rgb c = Ramp({Hex(0x252a33), Hex(0x3a424e), Hex(0x6a7480), Hex(0xb5bcc0)}, Clamp01(v / horizon));
    const double n = Fbm(u * 2.6, v * 5.5, 600, 7, 0.55);
    const double dark = Smooth(0.42, 0.7, n + 0.25 * (0.5 - v));
    c = Mix(c, Hex(0x1c2028), dark * 0.75);
    // Curtains of rain hanging from the cloud base, slanted.
    const double curtain = Fbm((u + v * 0.25) * 14, 0.3, 610, 4);
    c = Mix(c, Hex(0x59616d), Smooth(0.5, 0.7, curtain) * Smooth(0.2, 0.5, v) * 0.5);
    const double trees = horizon - 0.015 - 0.025 * Fbm(u * 30, 1.0, 620, 4) - 0.02 * Smooth(0.3, 0.7, Fbm(u * 6, 2.0, 621, 3));
    if (v > trees) return Mix(Hex(0x1d2a20), Hex(0x2c3a2e), Fbm(u * 80, v * 40, 622, 3));
    return c;
  }
  const double depth = (v - horizon) / (1 - horizon);
  const double z = 1.0 / (depth + 0.05);
  const double rows = 0.5 + 0.5 * std::sin((u - 0.5) * z * 28 + Fbm(u * 3, v * 3, 630, 3) * 2);
  Rgb field = Mix(Hex(0x182816), Hex(0x2c4220), Fbm(u * 5, v * 9, 631, 5));
  field = field * (0.8 + 0.2 * rows * Smooth(0.0, 0.3, depth));
  // Water standing in the furrows catches the pale sky in thin streaks.
  const double furrow = Smooth(0.95, 0.995, rows) * Smooth(0.5, 0.75, Fbm(u * 12, v * 40, 632, 4)) * Smooth(0.1, 0.5, depth);
  field = Mix(field, Hex(0x6d777f), furrow * 0.3);
  return Mix(field, Hex(0x59616d), std::pow(1 - depth, 5) * 0.7);
}

// The inside of a hearth, close up: a back wall of soot-dark bricks lit orange from below, glowing
// cracks in a row of logs across the bottom, and embers in the ash.
Rgb Hearth(double u, double v, int, int) {
  // Bricks: staggered rows with mortar, darker and sootier towards the top.
  const double row = v * 14;
  const double shift = (static_cast<int>(std::floor(row)) % 2) * 0.5;
  const double col = u * 7 * kAspect / 1.78 + shift;
  const double bu = col - std::floor(col), bv = row - std::floor(row);
  const double mortar = Smooth(0.0, 0.04, std::min(bu, 1 - bu)) * Smooth(0.0, 0.08, std::min(bv, 1 - bv));
  const double brickTone = Random01(static_cast<int>(std::floor(col)), static_cast<int>(std::floor(row)), 700);
  Rgb c = Mix(Hex(0x0c0908), Mix(Hex(0x24160f), Hex(0x3a2116), brickTone), mortar);
  c = c * (0.45 + 0.55 * Fbm(u * 30, v * 30, 701, 4));
  // Firelight from below, strongest in the middle, fading into soot towards the top.
  const double light = std::exp(-std::pow((u - 0.5) * 1.8, 2)) * std::pow(Smooth(0.15, 0.95, v), 2.0);
  c = c * (0.35 + 1.6 * light) + Rgb{0.5, 0.18, 0.04} * (light * 0.35);
  c = Mix(c, Hex(0x050404), Smooth(0.55, 0.0, v) * 0.75);  // soot
  // Logs across the bottom: dark round shapes with glowing cracks.
  for (int k = 0; k < 3; ++k) {
    const double kk = k;
    const double cy = 0.86 + kk * 0.035 - 0.02 * std::sin(u * 5 + kk);
    const double radius = 0.05 + 0.01 * kk;
    const double d = std::abs(v - cy);
    const double left = 0.05 + kk * 0.08, right = 0.95 - kk * 0.05;
    // Rounded ends: the band narrows over the last few hundredths.
    const double end = std::min(u - left, right - u);
    const double r = radius * std::sqrt(Clamp01(end / 0.03));
    if (d < r && end > 0) {
      const double across = (v - cy) / r;  // −1 top … 1 bottom
      const double bark = Fbm(u * 90, v * 40 + kk * 3, 711 + static_cast<std::uint32_t>(k), 4);
      const Rgb wood = Mix(Hex(0x120a07), Hex(0x3b2416), (1 - across * across) * 0.7 * (0.6 + 0.4 * bark));
      const double crack = std::pow(1 - std::abs(2 * Fbm(u * 60, v * 25 + kk, 710 + static_cast<std::uint32_t>(k), 4) - 1), 10);
      c = wood + Rgb{1.0, 0.45, 0.08} * (crack * 1.1 * Smooth(0.2, -0.6, across));
    }
  }
  // Embers in the ash below the logs.
  if (v > 0.935) {
    const double ember = Smooth(0.62, 0.85, Fbm(u * 120, v * 120, 720, 3));
    c = Mix(Hex(0x15110f), Hex(0xff5a08), ember * 0.9);
  }
  return c;
}

// A summer meadow: a soft blue sky with fair-weather clouds, a far line of trees and hedges, and the
// meadow rising to the viewer, its grass thick with poppies, daisies, buttercups and cornflowers that
// grow larger and sparser towards the front.
Rgb Meadow(double u, double v, int, int) {
  const double horizon = 0.42;
  if (v < horizon) {
    Rgb c = Ramp({Hex(0x3f77c4), Hex(0x6c9ddc), Hex(0xa9c9ec), Hex(0xdce9f2)}, Clamp01(v / horizon));
    const double n = Fbm(u * 3.2, v * 7.5, 700, 6, 0.55);
    const double cloud = Smooth(0.52, 0.68, n + 0.12 * (v / horizon));
    c = Mix(c, Mix(Hex(0xffffff), Hex(0xc3cedc), Smooth(0.6, 0.85, n)), cloud * 0.85);
    // The far trees and hedges on the horizon, a little bluer in the distance.
    const double trees = horizon - 0.012 - 0.05 * Fbm(u * 14, 1.0, 710, 4) * Smooth(0.35, 0.65, Fbm(u * 3, 2.0, 711, 3));
    if (v > trees) return Mix(Hex(0x35553a), Hex(0x5d7a68), 0.35 + 0.3 * Fbm(u * 60, v * 60, 712, 3));
    return c;
  }
  const double depth = (v - horizon) / (1 - horizon);  // 0 far, 1 at the bottom edge
  Rgb grass = Mix(Hex(0x6f9a3c), Hex(0x3d6a22), Fbm(u * 8, v * 14, 720, 5));
  grass = Mix(grass, Hex(0xa7b85a), Smooth(0.5, 0.0, depth) * 0.35);  // sunlit, hazy far grass
  // Blades: fine vertical streaks, longer near the front.
  const double blade = Fbm(u * (120 + depth * 260), v * 6, 721, 3);
  grass = grass * (0.78 + 0.35 * blade);
  // Flowers in a jittered grid on the ground: cells of equal size in the meadow's own plane, so they
  // shrink and flatten with distance.
  const double z = 1.0 / (depth + 0.08);
  const double gu = (u - 0.5) * kAspect * z * 36, gv = z * 45;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const auto cx = static_cast<std::int32_t>(std::floor(gu)) + dx;
      const auto cy = static_cast<std::int32_t>(std::floor(gv)) + dy;
      if (Random01(cx, cy, 730) < 0.45) continue;
      const double fx = cx + 0.15 + 0.7 * Random01(cx, cy, 731), fy = cy + 0.15 + 0.7 * Random01(cx, cy, 732);
      const double r = 0.16 + 0.18 * Random01(cx, cy, 733);
      const double d = std::hypot(gu - fx, gv - fy) / r;
      if (d >= 1) continue;
      const double kind = Random01(cx, cy, 734);
      Rgb petal = kind < 0.35 ? Hex(0xd8261c) : kind < 0.6 ? Hex(0xf4f1e6) : kind < 0.85 ? Hex(0xf2c81e) : Hex(0x4a68d8);
      petal = petal * (0.8 + 0.25 * Random01(cx, cy, 735));
      const Rgb heart = kind < 0.35 ? Hex(0x1a1410) : Hex(0xe0a21a);
      grass = Mix(petal, heart, Smooth(0.35, 0.2, d));
    }
  }
  // The far meadow melts into the haze.
  return Mix(grass, Hex(0xb6c6a8), std::pow(1 - depth, 8) * 0.6);
}

// A town-hall tower in the afternoon sun: a tall stone face with courses and a cornice, a round stone
// frame at the upper centre where the clock hangs, arched windows below it, and sky to either side.
Rgb Tower(double u, double v, int, int) {
  const double x = (u - 0.5) * kAspect;  // 0 on the tower's axis, in picture heights
  Rgb c = Ramp({Hex(0x4b7fc0), Hex(0x86b2de), Hex(0xd2e2ee)}, Clamp01(v / 0.9));
  c = Mix(c, Hex(0xf6f7f8), Smooth(0.55, 0.7, Fbm(u * 3, v * 6, 800, 5)) * 0.6);
  const double half = 0.42;
  // The pointed roof above the tower.
  if (v < 0.12) {
    if (std::abs(x) >= half + 0.03 - (0.12 - v) * 3.2) return c;
    return Mix(Hex(0x3a4a52), Hex(0x56666d), Fbm(u * 80, v * 20, 801, 3)) * (x < 0 ? 0.85 : 1.0);
  }
  if (std::abs(x) > half) {
    // A roofline of lower houses on both sides, at the bottom.
    const double roof = 0.72 + 0.06 * Random01(static_cast<int>(std::floor(u * 9)), 0, 802);
    if (v > roof) return Mix(Hex(0x8a4a34), Hex(0xb0684a), Fbm(u * 40, v * 40, 803, 3)) * (0.7 + 0.3 * (v - roof) / (1 - roof));
    return c;
  }
  // Stone: warm sandstone in courses, each block a little different, lit from the left.
  const double course = v * 26;
  const double row = std::floor(course);
  const double block = std::floor(x * 9 + (static_cast<int>(row) % 2) * 0.5);
  Rgb stone = Mix(Hex(0xcdb089), Hex(0xb8946a), Random01(static_cast<int>(block), static_cast<int>(row), 810));
  stone = stone * (0.9 + 0.12 * Fbm(u * 90, v * 90, 811, 3));
  const double joint = std::min({course - row, 1 - (course - row), std::abs(x * 9 + (static_cast<int>(row) % 2) * 0.5 - block), std::abs(block + 1 - (x * 9 + (static_cast<int>(row) % 2) * 0.5))});
  stone = Mix(Hex(0x7c6650), stone, Smooth(0.0, 0.08, joint));
  stone = stone * (1.05 - 0.25 * Smooth(-half, half, x));
  // A cornice band near the top.
  if (v > 0.12 && v < 0.16) stone = Mix(Hex(0x9c7e5c), Hex(0xe2cba4), Smooth(0.12, 0.16, v));
  // The clock's round frame: a moulded ring of darker stone around a plain recess.
  const double cy = 0.40, ring = std::hypot(x, v - cy);
  if (ring < 0.2) {
    const double t = (ring - 0.17) / 0.03;
    if (t > 0) return Mix(Hex(0x8e7254), Hex(0xe0c59c), 0.5 + 0.5 * std::sin(t * 3.1 + x * 4)) * (1.05 - 0.2 * (x + 0.2) / 0.4);
    return Mix(Hex(0x6f5a44), Hex(0x8d765c), Fbm(u * 60, v * 60, 812, 3));
  }
  // Two arched windows below the clock, dark glass with a glint.
  for (const double wx : {-0.16, 0.16}) {
    const double ax = std::abs(x - wx);
    if (ax < 0.07 && v > 0.7 && v < 0.95) {
      const double top = 0.7 + 0.07 - std::sqrt(std::max(0.0, 0.07 * 0.07 - ax * ax));
      if (v > top) {
        if (ax > 0.058 || v > 0.935) return Hex(0x8e7254);
        return Mix(Hex(0x1d2630), Hex(0x4d6276), Smooth(0.9, 0.7, v) * Smooth(0.05, 0.0, ax - 0.02));
      }
    }
  }
  return stone;
}

// A city at night for the falling code: towers of many heights against a dark sky that glows orange over
// the streets, their windows lit here and there in warm and cold light, a paler skyline in the haze
// behind, and a street of lamps along the bottom.
Rgb CityNight(double u, double v, int x, int y) {
  Rgb c = Ramp({Hex(0x02040b), Hex(0x080d22), Hex(0x191a36), Hex(0x44283a), Hex(0x7a4030)}, Clamp01(v / 0.78));
  const double star = Random01(x / 2, y / 2, 801);
  if (star > 0.999 && v < 0.35) c = c + Rgb{0.7, 0.75, 0.9} * ((star - 0.999) / 0.001);
  // A row of towers: in a slot `width` pixels wide, a tower whose top lies between `low` and `high`.
  const auto tower = [&](int width, std::uint32_t seed, double low, double high, int& slot, int& left, double& top) {
    slot = x / width;
    left = slot * width;
    top = low + (high - low) * std::pow(Random01(slot, 0, seed), 1.5);
    return Random01(slot, 1, seed) > 0.15;  // some slots are gaps
  };
  int slot = 0, left = 0;
  double top = 0;
  // The far skyline: flat and hazy, a few windows.
  if (tower(38, 810, 0.42, 0.58, slot, left, top) && v > top) {
    c = Mix(Hex(0x1a1830), Hex(0x2a2035), Smooth(top, 0.9, v));
    if ((x - left) % 7 < 3 && y % 9 < 4 && Random01(x / 7, y / 9, 811) > 0.8) c = Mix(c, Hex(0xd8b070), 0.5);
  }
  // The near towers, each with its own window pattern and a share of its windows lit.
  const int width = 64;
  if (tower(width, 820, 0.12, 0.55, slot, left, top) && v > top) {
    const int inset = 4 + static_cast<int>(Random01(slot, 3, 821) * 6);
    const int lx = x - left, ly = static_cast<int>((v - top) * kHeight);
    Rgb wall = Mix(Hex(0x07080e), Hex(0x12141e), Random01(slot, 4, 822));
    wall = wall * (0.85 + 0.3 * Fbm(u * 60, v * 40, 823, 3));
    c = wall;
    const int pitchX = 9 + static_cast<int>(Random01(slot, 5, 824) * 4), pitchY = 13;
    const bool inWindow = lx >= inset && lx < width - inset && ly > 6 && (lx - inset) % pitchX < pitchX - 4 && ly % pitchY < 7;
    if (inWindow) {
      const int wx = (lx - inset) / pitchX, wy = ly / pitchY;
      const double lit = Random01(slot * 31 + wx, wy, 825);
      const double share = 0.25 + 0.45 * Random01(slot, 6, 826);
      if (lit < share) {
        const Rgb warm = Mix(Hex(0xffc060), Hex(0xfff0c0), Random01(wx, wy + slot, 827));
        c = Mix(warm, Hex(0xa8d8ff), Random01(slot, wy, 828) > 0.85 ? 1.0 : 0.0) * (0.9 + 0.6 * lit / share);
      } else {
        c = Hex(0x151a26);
      }
    }
    // A red light on every tall roof.
    if (top < 0.3 && std::hypot(lx - width / 2.0, ly - 3.0) < 3.0) c = Rgb{1.6, 0.15, 0.1};
  }
  // The street: lamps in a row and their pools of light.
  if (v > 0.9) {
    c = Mix(Hex(0x0c0b0e), Hex(0x1a1512), Fbm(u * 80, v * 20, 830, 3));
    const double lamp = std::fmod(u * 14.0, 1.0) - 0.5;
    c = c + Hex(0xffa040) * (0.5 * std::exp(-lamp * lamp * 60) * Smooth(0.9, 1.0, v));
  }
  if (v > 0.86 && v < 0.9) {
    const double lamp = std::fmod(u * 14.0, 1.0) - 0.5;
    c = c + Hex(0xffc070) * (2.5 * std::exp(-(lamp * lamp * 4000 + std::pow((v - 0.875) * 300, 2))));
  }
  // The glow over the streets.
  return c + Hex(0x5a2a18) * (0.25 * Smooth(0.5, 0.95, v));
}

// The pictures of the water layers.

// Clear shallow water over a bed of pebbles, seen from above: rounded stones in greys, ochres and
// browns lying on dark silt, a few lily pads floating, and the pond deepening to green-black at one side.
Rgb Pond(double u, double v, int, int) {
  const double x = u * kAspect * 17.0 + 0.3 * Fbm(u * 8, v * 8, 899, 3), y = v * 17.0;
  // The nearest pebble centre of a jittered grid; each pebble an ellipse of its own size and turn.
  double best = 9;
  std::int32_t cx = 0, cy = 0;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const auto gx = static_cast<std::int32_t>(std::floor(x)) + i, gy = static_cast<std::int32_t>(std::floor(y)) + j;
      const double px = gx + 0.2 + 0.6 * Random01(gx, gy, 900), py = gy + 0.2 + 0.6 * Random01(gx, gy, 901);
      const double turn = Random01(gx, gy, 902) * kPi, size = 0.32 + 0.2 * Random01(gx, gy, 909);
      const double dx = x - px, dy = y - py;
      const double a = (dx * std::cos(turn) + dy * std::sin(turn)) / (size * 1.3), b = (dy * std::cos(turn) - dx * std::sin(turn)) / size;
      const double d = std::hypot(a, b);
      if (d < best) best = d, cx = gx, cy = gy;
    }
  }
  Rgb c = Hex(0x2a2a1e) * (0.7 + 0.5 * Fbm(x * 2, y * 2, 910, 4));  // silt between the stones
  if (best < 1.0) {
    const double tone = Random01(cx, cy, 903);
    Rgb stone = Ramp({Hex(0x5d5a52), Hex(0x8c7a5c), Hex(0xa8a498), Hex(0x6e5440), Hex(0xc2b69a), Hex(0x4f5660)}, tone);
    stone = stone * (0.85 + 0.3 * Fbm(x * 6, y * 6, 904 + static_cast<std::uint32_t>(cx & 7), 4));
    stone = stone * (0.75 - 0.4 * best * best);  // rounded: lit on top, darker at the rim
    c = Mix(c, stone, Smooth(1.0, 0.85, best));
  }
  // Seen through water: greener and darker with depth, deepest towards the right.
  const double deep = Clamp01(0.25 + 0.55 * u + 0.3 * (Fbm(u * 2.5, v * 2.0, 905, 3) - 0.5));
  c = Mix(c * Rgb{0.62, 0.8, 0.74}, Hex(0x08201c), Smooth(0.2, 1.0, deep) * 0.85);
  // Lily pads: green discs with a notch, a little lighter at their rims, faint veins.
  for (int k = 0; k < 7; ++k) {
    const double lu = 0.08 + 0.84 * Random01(k, 1, 906), lv = 0.1 + 0.8 * Random01(k, 2, 906);
    const double r = 0.035 + 0.03 * Random01(k, 3, 906);
    const double dx = (u - lu) * kAspect, dy = v - lv, d = std::hypot(dx, dy);
    const double angle = std::atan2(dy, dx) - Random01(k, 4, 906) * 2 * kPi;
    if (d < r && std::abs(std::remainder(angle, 2 * kPi)) > 0.22) {
      Rgb pad = Mix(Hex(0x2c5e22), Hex(0x4f8a30), Fbm(u * 60, v * 60, 907, 3));
      pad = pad * (0.8 + 0.3 * Smooth(r * 0.5, r, d)) * (0.95 + 0.05 * std::sin(angle * 16));
      c = Mix(c, pad, Smooth(r, r * 0.94, d));
    }
  }
  // The sky's light lying on the surface, in broad soft patches.
  return c + Hex(0x8fb4c4) * (0.03 + 0.06 * Smooth(0.45, 0.8, Fbm(u * 2, v * 3, 908, 3)));
}

// Mountains under a clear morning sky above a dark band of pines along a shore; the lower part, which
// the lake covers, is the shore's dark foot.
Rgb MountainLake(double u, double v, int, int) {
  Rgb c = Ramp({Hex(0x3f6fb0), Hex(0x86aedb), Hex(0xd8e6f0)}, Clamp01(v / 0.45));
  const double cloud = Fbm(u * 3, v * 10, 920, 6);
  c = Mix(c, Rgb{1.0, 1.0, 1.0}, Smooth(0.58, 0.78, cloud) * Smooth(0.05, 0.2, v) * Smooth(0.3, 0.18, v) * 0.8);
  const std::array<Rgb, 3> rock{Hex(0x8c93ad), Hex(0x666d88), Hex(0x454a60)};
  for (std::size_t i = 0; i < rock.size(); ++i) {
    const double k = static_cast<double>(i);
    const auto seed = 930 + static_cast<std::uint32_t>(i);
    const double f = 1.3 + k * 0.9;
    const double ridge = 0.36 + k * 0.07 - (0.5 - k * 0.12) * (Ridged(u * f + k * 2.9, seed) - 0.4);
    if (v < ridge) continue;
    // Faces turned to the morning sun (on the left) lit, the others in shade: the broad slope only.
    const double slope = Ridged((u + 0.015) * f + k * 2.9, seed, 2) - Ridged((u - 0.015) * f + k * 2.9, seed, 2);
    Rgb m = rock[i] * (1.0 + std::clamp(slope * 2.0, -0.3, 0.3)) * (0.85 + 0.3 * Fbm(u * 60, v * 40, seed + 5, 5));
    // Snow on the high slopes of the far ranges, reaching down in gullies.
    const double snowLine = 0.3 + 0.06 * (Fbm(u * 40, v * 5, seed + 10, 5) - 0.5);
    const double snow = i < 2 ? Smooth(snowLine + 0.01, snowLine - 0.01, v) : 0.0;
    m = Mix(m, Hex(0xeef3fa) * (1.0 + std::clamp(slope * 3.0, -0.25, 0.1)), snow);
    m = Mix(m, m * 0.75, Smooth(0.0, 0.25, v - ridge));
    c = Mix(m, Hex(0xb8c8dc), (2 - k) * 0.15);  // the far ones paler in the haze
  }
  // Pines along the shore: one pointed crown after another, each of its own height.
  const double t = u * 80.0;
  const auto tree = static_cast<std::int32_t>(std::floor(t));
  const double height = 0.04 + 0.05 * Random01(tree, 0, 950);
  const double crown = 0.6 - height * (1.0 - 2.0 * std::abs(t - tree - 0.5)) * (0.9 + 0.2 * Random01(tree, 1, 950));
  const double top = std::min(crown, 0.585);
  if (v > top) c = Mix(Hex(0x1e3826), Hex(0x0c1a12), Smooth(top, 0.625, v)) * (0.75 + 0.4 * Fbm(u * 300, v * 120, 952, 3));
  if (v > 0.625) c = Hex(0x0c1a12) * (0.8 + 0.3 * Fbm(u * 20, v * 20, 953, 4));  // the shore's foot, under the lake
  return c;
}

// A coral reef seen from under water: the surface far above shining through in shafts of light, blue
// water deepening downwards, and coral heads, fans and sea grass on pale sand with caustics.
Rgb Reef(double u, double v, int, int) {
  Rgb c = Ramp({Hex(0x7fd3e6), Hex(0x2a8fbf), Hex(0x0f4f88), Hex(0x06274f)}, Clamp01(v * 1.1));
  // The surface: a bright rippled ceiling at the very top.
  c = c + Rgb{0.6, 0.9, 1.0} * (Smooth(0.12, 0.0, v) * (0.4 + 0.6 * Fbm(u * 20, v * 40, 960, 4)));
  // Shafts of light fanning down from above the top edge.
  const double fan = (u - 0.42) / (v + 0.35);
  const double shafts = std::pow(Clamp01(Fbm(fan * 9, 0.5, 961, 4) * 1.6 - 0.5), 2) * Smooth(0.9, 0.1, v);
  c = c + Rgb{0.55, 0.85, 0.9} * (shafts * 0.45);
  // Sand rising towards the front, with caustics.
  const double sandTop = 0.74 + 0.05 * std::sin(u * 4 + 1) + 0.04 * (Fbm(u * 5, 0.2, 962, 4) - 0.5);
  if (v > sandTop) {
    Rgb sand = Mix(Hex(0x9fb8b0), Hex(0xd8d2b0), Smooth(sandTop, 1.0, v));
    const double caustic = std::pow(1 - std::abs(2 * Fbm(u * 30, v * 40, 963, 3) - 1), 5);
    sand = sand + Rgb{0.5, 0.8, 0.8} * (caustic * 0.35);
    c = Mix(c, sand, Smooth(sandTop, sandTop + 0.03, v));
  }
  // Coral heads: lumpy domes standing on the sand, pink, orange and purple, shaded below.
  const Rgb tones[] = {Hex(0xe86a7a), Hex(0xf0a040), Hex(0x9a5ac8), Hex(0xd84a60), Hex(0xf2c060), Hex(0x6a4ab0)};
  for (int k = 0; k < 26; ++k) {
    const double cu = 0.02 + 0.96 * Random01(k, 1, 964);
    const double base = 0.8 + 0.04 * std::sin(cu * 4 + 1) + 0.16 * Random01(k, 2, 964);
    const double w = 0.025 + 0.045 * Random01(k, 3, 964), h = w * (0.7 + 0.9 * Random01(k, 4, 964)) * kAspect;
    const double dx = (u - cu) / w, dy = (v - base) / h;
    const double lump = 1.0 + 0.18 * (Fbm(u * 40, v * 40, 965 + static_cast<std::uint32_t>(k), 4) - 0.5);
    const double d = std::hypot(dx, std::min(dy, 0.0) * 1.0 + std::max(dy, 0.0) * 4.0);
    if (d < lump) {
      const Rgb tone = tones[k % 6];
      const double bumps = Fbm(u * 90, v * 90, 966, 3);
      // Polyps as small dark pits over the dome, lit from above, shaded at the foot.
      const double pits = Smooth(0.55, 0.75, Fbm(u * 260, v * 260, 968, 2));
      Rgb coral = tone * (0.55 + 0.45 * bumps) * (1.0 - 0.35 * pits) * (1.05 - 0.6 * Smooth(-1.0, 0.8, dy));
      coral = Mix(coral, Hex(0x0f4f88), 0.2);  // seen through the water
      c = Mix(c, coral, Smooth(lump, lump - 0.05, d));
    }
  }
  // Sea grass swaying up from the sand at the sides.
  for (int k = 0; k < 40; ++k) {
    const double gu = Random01(k, 5, 967) < 0.5 ? 0.02 + 0.2 * Random01(k, 6, 967) : 0.78 + 0.2 * Random01(k, 6, 967);
    const double root = 0.86 + 0.1 * Random01(k, 7, 967), len = 0.15 + 0.2 * Random01(k, 8, 967);
    const double t = (root - v) / len;
    if (t < 0 || t > 1) continue;
    const double x = gu + 0.03 * t * t * std::sin(k * 1.7);
    const double width = 0.0025 * (1.0 - t * 0.8);
    if (std::abs(u - x) < width) c = Mix(Hex(0x2f7a4a), Hex(0x6ab45a), t) * (0.8 + 0.2 * Random01(k, 9, 967));
  }
  return c;
}

// [SECTION] Sprites

using SpritePainter = std::function<std::array<double, 4>(double u, double v)>;  // RGBA, 0..1

bool PaintSprite(const std::filesystem::path& path, int width, int height, const SpritePainter& painter) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::array<double, 4> c = painter((x + 0.5) / width, (y + 0.5) / height);
      for (std::size_t k = 0; k < 4; ++k) {
        rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 + k] =
            static_cast<std::uint8_t>(std::lround(Clamp01(c[k]) * 255));
      }
    }
  }
  const std::vector<std::uint8_t> bytes = EncodePng(rgba, width, height, 4);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return !bytes.empty() && static_cast<bool>(out);
}

// A soft flake: a bright core with a faint six-armed star in a halo.
std::array<double, 4> Snowflake(double u, double v) {
  const double dx = u - 0.5, dy = v - 0.5;
  const double r = std::hypot(dx, dy) * 2;
  const double arms = std::pow(std::abs(std::cos(3 * std::atan2(dy, dx))), 8) * Smooth(0.9, 0.3, r) * 0.35;
  const double a = std::exp(-r * r * 9) * 0.95 + std::exp(-r * r * 2.5) * 0.25 + arms;
  return {1.0, 1.0, 1.0, a * Smooth(1.0, 0.9, r)};
}

// A falling drop: a thin streak, faint at the tail and brightest at the head.
std::array<double, 4> Raindrop(double u, double v) {
  const double across = std::exp(-std::pow((u - 0.5) * 5.5, 2));
  const double along = Smooth(0.0, 0.85, v) * Smooth(1.0, 0.93, v);
  return {0.9, 0.95, 1.0, across * along * 0.85};
}

// A butterfly wing, laid out as the wing mesh maps it: u from the hinge to the tip, v from the front
// edge to the back; the fore wing above v = 0.5, the hind wing below. Orange with black veins fanning
// from the hinge, a black border with a row of white spots, and a darker base; transparent outside the
// wing's outline (the mesh's outline, in texture space).
std::array<double, 4> Wing(double u, double v) {
  static constexpr double kOutline[][2] = {{0, 0.22},  {0.25, 0.42}, {0.55, 0.5},  {0.8, 0.42},  {0.9, 0.25},  {0.7, 0.05},
                                           {0.55, -0.02}, {0.62, -0.18}, {0.55, -0.38}, {0.35, -0.48}, {0.15, -0.4}, {0, -0.2}};
  // The outline in texture space, with the hinge point, and the distance to its edge.
  std::vector<std::array<double, 2>> poly{{0, 0.5}};
  for (const auto& p : kOutline) poly.push_back({p[0] / 0.9, 0.5 - p[1]});
  bool inside = false;
  double edge = 1e9;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const auto& a = poly[i];
    const auto& b = poly[j];
    if ((a[1] > v) != (b[1] > v) && u < (b[0] - a[0]) * (v - a[1]) / (b[1] - a[1]) + a[0]) inside = !inside;
    const double ex = b[0] - a[0], ey = b[1] - a[1];
    const double t = Clamp01(((u - a[0]) * ex + (v - a[1]) * ey) / (ex * ex + ey * ey));
    edge = std::min(edge, std::hypot(u - a[0] - t * ex, v - a[1] - t * ey));
  }
  if (!inside) return {0, 0, 0, 0};
  const bool fore = v < 0.5;
  Rgb c = fore ? Mix(Hex(0xf08a1c), Hex(0xf7b23a), Smooth(0.0, 0.8, u)) : Mix(Hex(0xe0701a), Hex(0xf5a030), Smooth(0.0, 0.7, u));
  // Veins: thin dark rays from the hinge.
  const double angle = std::atan2(v - 0.5, u);
  const double ray = std::abs(std::sin(angle * (fore ? 7.0 : 6.0)));
  c = Mix(Hex(0x1a1208), c, Smooth(0.0, 0.12, ray) * 0.85 + 0.15);
  // Dark scales at the base, a black border with white spots.
  c = Mix(Hex(0x2a1a0c), c, Smooth(0.05, 0.25, std::hypot(u, v - 0.5)));
  const double border = Smooth(0.07, 0.045, edge);
  c = Mix(c, Hex(0x120c08), border);
  const double spots = std::abs(std::sin(std::atan2(v - 0.5, u) * 18.0));
  c = Mix(c, Hex(0xf8f4ea), Smooth(0.35, 0.15, spots) * Smooth(0.012, 0.022, edge) * Smooth(0.045, 0.035, edge));
  return {c.r, c.g, c.b, Smooth(0.0, 0.012, edge)};
}

// A meadow at dusk: the sky fading from deep blue to a last rose glow over a line of dark trees, the
// first stars, and long grass going dark towards the front.
Rgb DuskMeadow(double u, double v, int x, int y) {
  const double horizon = 0.6;
  const double trees = horizon - 0.02 - 0.07 * Fbm(u * 7, 1.0, 700, 5) - 0.05 * Smooth(0.45, 0.75, Fbm(u * 2.5, 2.0, 701, 3));
  if (v < trees) {
    Rgb c = Ramp({Hex(0x0b1330), Hex(0x1f2c5c), Hex(0x5b4f82), Hex(0xc77f79), Hex(0xf2b27c)}, Clamp01(v / horizon));
    c = Mix(c, Hex(0x463e6a), Smooth(0.55, 0.75, Fbm(u * 4, v * 12, 702, 5)) * 0.3 * Smooth(0.5, 0.2, v));
    const double star = Random01(x / 2, y / 2, 703);
    if (star > 0.9985) c = c + Rgb{0.9, 0.9, 1.0} * (Smooth(0.45, 0.1, v) * (star - 0.9985) / 0.0015);
    return c;
  }
  if (v < horizon + 0.012) return Mix(Hex(0x0c0f16), Hex(0x161b22), Fbm(u * 90, v * 50, 704, 3));
  const double depth = (v - horizon) / (1 - horizon);
  // Upright strokes of grass: noise stretched along the blades, finer far off.
  const double f = 90 + 500 * depth * depth;
  const double stroke = 0.6 * Noise(u * f, v * (4 + 10 * depth), 705) + 0.4 * Noise(u * f * 2.3, v * (8 + 20 * depth), 706);
  Rgb grass = Mix(Hex(0x1e2620), Hex(0x040805), std::pow(depth, 0.5));
  grass = grass * (0.8 + 0.4 * stroke);
  // The last light of the sky on the far meadow, and darker patches where it dips.
  grass = grass + Hex(0x5a4050) * (std::pow(1 - depth, 6) * 0.25);
  return grass * (0.85 + 0.3 * Fbm(u * 4, v * 6, 707, 4));
}

// A green valley in the early morning: wooded slopes falling from both sides to a winding river under a
// pale sky, the far hills blue in the haze.
Rgb Valley(double u, double v, int, int) {
  Rgb c = Ramp({Hex(0x8fb2d0), Hex(0xc8d8e0), Hex(0xf0e6d0)}, Clamp01(v / 0.45));
  const double far = 0.36 - 0.1 * Fbm(u * 3, 0.5, 720, 5);
  if (v > far) c = Mix(Hex(0x7d95aa), Hex(0x92a8b8), Smooth(far, far + 0.1, v));
  const double river = 0.5 + 0.07 * std::sin(v * 14) + 0.04 * (Fbm(v * 4, 3.0, 721, 3) - 0.5);
  const double slope = std::abs(u - river);
  // Three pairs of slopes meeting at the river, the nearer darker, greener and more clearly wooded.
  for (int i = 0; i < 3; ++i) {
    const double k = i;
    const auto seed = static_cast<std::uint32_t>(i);
    const double crest = 0.4 + k * 0.13 - slope * (0.5 - k * 0.08) - 0.09 * Fbm(u * 4 + k, 1.0, 722 + seed, 5);
    // Tree crowns make the crest lumpy.
    const double crowns = 0.012 * (1 + k) * Noise(u * (120 - k * 30), 0.5, 726 + seed);
    const double top = crest - crowns;
    if (v > top) {
      const double woods = Fbm(u * (60 + k * 60), v * (60 + k * 80), 730 + seed, 4);
      const double crown = Noise(u * (300 - k * 80), v * (300 - k * 80), 735 + seed);
      Rgb hill = Mix(Hex(0x4f6e58), Hex(0x14301a), k / 2);
      hill = hill * (0.55 + 0.5 * woods + 0.35 * crown);
      // Morning light from the left lights the slopes that face it.
      hill = hill * (u < river ? 1.1 : 0.85);
      hill = Mix(hill, Hex(0x9fb2bc), (2 - k) * 0.28);  // haze on the further slopes
      c = hill;
    }
  }
  // The river catching the sky, narrowing into the distance.
  const double width = 0.003 + 0.012 * Smooth(0.5, 1.0, v);
  const double water = Smooth(width, width * 0.6, std::abs(u - river)) * Smooth(0.5, 0.62, v);
  return Mix(c, Mix(Hex(0x9fb6c6), Hex(0xd8e4ea), Fbm(u * 40, v * 10, 736, 3)), water * 0.85);
}

// A beech forest: grey trunks of many thicknesses standing in a dim green haze under a dark canopy,
// brightest up to the right where the sun breaks through, and a floor of ferns and fallen leaves.
Rgb Forest(double u, double v, int, int) {
  const double glow = std::exp(-std::hypot((u - 0.85) * kAspect, v + 0.05) * 1.6);
  const Rgb haze = Mix(Mix(Hex(0x1c2a1a), Hex(0xb8c490), glow), Hex(0x34462a), Smooth(0.5, 0.75, Fbm(u * 6, v * 6, 740, 5)) * 0.35);
  Rgb c = haze;
  const double floor = 0.7 + 0.03 * Fbm(u * 5, 1.0, 741, 4);
  if (v > floor) {
    const double depth = (v - floor) / (1 - floor);
    const double fern = Fbm(u * (80 + 200 * depth), v * (120 + 100 * depth), 742, 4);
    Rgb ground = Mix(Hex(0x232c16), Hex(0x33261a), 0.35 * Smooth(0.45, 0.6, Fbm(u * 9, v * 9, 743, 4)));
    c = ground * (0.5 + 0.9 * fern) * (1.1 - 0.4 * depth) + Hex(0xd8d090) * (glow * 0.3 * fern);
    c = Mix(c, haze, Smooth(0.15, 0.0, depth) * 0.5);  // the far floor in the haze
  }
  // Trunks in four depths, the nearer thicker, darker and standing lower; the far ones fade in the haze.
  for (int layer = 0; layer < 4; ++layer) {
    const double k = layer;
    const double cells = 11 - k * 2;
    const double cell = std::floor(u * cells);
    const int ci = static_cast<int>(cell);
    if (Random01(ci, layer, 750) < 0.45) continue;
    const double cx = (cell + 0.25 + 0.5 * Random01(ci, layer, 751)) / cells;
    const double w = (0.003 + 0.004 * Random01(ci, layer, 752)) * (1 + k * 1.3) * (1 + 0.3 * (1 - v));
    const double across = (u - cx) / w;
    if (std::abs(across) >= 1 || v > floor + 0.01 + k * 0.08) continue;
    const double bark = 0.85 + 0.15 * Fbm(u * 400, v * 30, 753, 3);
    const double lit = 0.45 + 0.55 * Smooth(-1, 1, across);  // lit from the right
    const Rgb trunk = Mix(Hex(0x6a6e60), Hex(0x1e211a), k / 3) * (bark * lit);
    c = Mix(trunk, haze, (3 - k) * 0.22);
  }
  // The canopy: dark leaves across the top, thinning where the sun comes through.
  const double leaves = Fbm(u * 14, v * 18, 755, 5);
  const double canopy = Smooth(0.22, 0.02, v) * Smooth(0.42, 0.58, leaves + glow * 0.25 * (1 - leaves));
  return Mix(c, Hex(0x101a0c), canopy * 0.9 * (1 - glow * 0.6));
}

// A fish seen from above, facing right: a tapered dark body with fins and a forked tail, half seen
// through the water.
std::array<double, 4> Fish(double u, double v) {
  const double x = u * 2 - 1, y = (v - 0.5) * 2;  // x −1 tail … 1 head
  const double half = 0.42 * std::sqrt(Clamp01(1 - std::pow((x - 0.15) / 0.8, 2))) * (x > 0.15 ? 1.0 : 0.8 + 0.2 * (x + 0.65) / 0.8);
  double a = Smooth(half + 0.04, half - 0.04, std::abs(y)) * (x > -0.65 ? 1.0 : 0.0);
  const double tail = x < -0.55 && x > -1.0 && std::abs(y) < 0.1 + (-0.55 - x) * 1.3 && std::abs(y) > (-0.55 - x) * 0.9 - 0.15 ? 1.0 : 0.0;
  const double fins = std::exp(-std::pow((x - 0.25) / 0.12, 2)) * Smooth(0.75, 0.45, std::abs(y)) * Smooth(0.2, 0.35, std::abs(y));
  a = std::max({a, tail * 0.9, fins * 0.7});
  const double back = std::exp(-y * y * 30) * 0.4;  // the darker back
  return {0.12 - back * 0.1, 0.22 - back * 0.1, 0.28, a * 0.6};
}

// A gull flying to the right, in four cells side by side: wings up, level, down, level.
std::array<double, 4> Bird(double u, double v) {
  const double cells = 4;
  const double cell = std::floor(u * cells);
  const double x = (u * cells - cell) * 2 - 1, y = (v - 0.5) * 2;
  const double lift = std::array<double, 4>{0.75, 0.1, -0.55, 0.1}[static_cast<std::size_t>(std::clamp(cell, 0.0, 3.0))];
  // Each wing bends at the wrist: a line from the shoulder out and up (or down), then along.
  const double s = std::abs(x);
  const double wingY = s < 0.45 ? -lift * s / 0.45 * 0.8 : -lift * 0.8 + (s - 0.45) * lift * 0.6;
  const double thick = 0.14 * (1 - s * 0.7);
  double a = Smooth(thick, thick * 0.4, std::abs(y - wingY)) * Smooth(1.0, 0.9, s);
  a = std::max(a, Smooth(0.2, 0.1, std::hypot(x * 0.8 - 0.05, y * 1.6)));  // the body
  return {0.15, 0.15, 0.18, a * 0.92};
}

// A firefly: a small warm core in a wide yellow-green halo.
std::array<double, 4> Firefly(double u, double v) {
  const double r = std::hypot(u - 0.5, v - 0.5) * 2;
  return {1.0, 0.95, 0.55, Clamp01(std::exp(-r * r * 30) + std::exp(-r * r * 5) * 0.45) * Smooth(1.0, 0.85, r)};
}

// A patch of fog: a soft, lumpy cloud of white that thins out to nothing at its rim.
std::array<double, 4> FogPuff(double u, double v) {
  const double r = std::hypot((u - 0.5) * 2, (v - 0.5) * 2);
  const double n = Fbm(u * 6, v * 4, 760, 5);
  return {0.96, 0.97, 1.0, Clamp01((n - 0.25) * 2.4) * Smooth(1.0, 0.35, r) * 0.9};
}

// A lightning strike from top to bottom: a jagged bright channel with two forks and a bluish glow.
std::array<double, 4> Lightning(double u, double v) {
  const auto channel = [](double t, std::uint32_t seed) {
    return 0.5 + 0.18 * (Fbm(t * 3, 0.5, seed, 2) - 0.5) * 2 + 0.05 * (Fbm(t * 20, 0.5, seed + 1, 2) - 0.5) * 2;
  };
  double a = 0;
  const double c0 = channel(v, 770);
  a = std::max(a, std::exp(-std::pow((u - c0) / 0.012, 2)) + std::exp(-std::pow((u - c0) / 0.06, 2)) * 0.35);
  // Forks leaving the main channel and dying out.
  for (const auto& [from, seed, dir] : {std::tuple{0.3, 771u, 1.0}, std::tuple{0.55, 772u, -1.0}}) {
    if (v < from || v > from + 0.35) continue;
    const double t = (v - from) / 0.35;
    const double cx = channel(from, 770) + dir * t * 0.22 + 0.04 * (Fbm(t * 12, 0.5, seed, 2) - 0.5);
    a = std::max(a, (std::exp(-std::pow((u - cx) / 0.008, 2)) + std::exp(-std::pow((u - cx) / 0.04, 2)) * 0.25) * (1 - t));
  }
  a *= Smooth(0.0, 0.05, v) * Smooth(1.0, 0.92, v);
  return {0.85 + 0.15 * a, 0.9 + 0.1 * a, 1.0, Clamp01(a)};
}

// A shaft of light: bright down its middle, soft at the sides, fading towards the ground.
std::array<double, 4> Ray(double u, double v) {
  const double across = std::exp(-std::pow((u - 0.5) / 0.22, 2));
  return {1.0, 0.97, 0.82, across * Smooth(1.0, 0.2, v) * Smooth(0.0, 0.1, v) * 0.55};
}

// A blade of grass: a dark green tapering leaf, a little lighter along its middle.
std::array<double, 4> GrassBlade(double u, double v) {
  const double half = 0.42 * std::pow(v, 0.7);  // from a point at the top to its full width at the foot
  const double x = std::abs(u - 0.5);
  const double a = Smooth(half + 0.04, half - 0.02, x) * Smooth(0.0, 0.03, v);
  const double mid = std::exp(-x * x * 200) * 0.3;
  return {0.08 + mid * 0.2, 0.16 + mid * 0.3 + (1 - v) * 0.05, 0.1, a};
}

// A meadow flower: a thin stem with two leaves and a white daisy with a golden heart at the top, seen a
// little from the side.
std::array<double, 4> Flower(double u, double v) {
  const double x = u - 0.5;
  double a = Smooth(0.06, 0.03, std::abs(x + 0.03 * std::sin(v * 6))) * Smooth(0.2, 0.26, v);
  std::array<double, 3> rgb{0.1, 0.22, 0.1};
  for (const double side : {-1.0, 1.0}) {
    const double ly = side < 0 ? 0.62 : 0.76, lx = side * 0.18;
    if (std::hypot((x - lx) / 0.2, (v - ly + std::abs(x - lx) * 0.25) / 0.025) < 1) a = 1;
  }
  // The bloom in square units (the picture is three times as tall as wide), squashed a little.
  const double dx = x, dy = (v - 0.14) * 3 / 0.75;
  const double r = std::hypot(dx, dy), angle = std::atan2(dy, dx);
  const double petals = 0.3 + 0.12 * std::pow(std::abs(std::cos(5 * angle)), 0.6);
  if (r < petals + 0.02) {
    const double edge = Smooth(petals + 0.02, petals - 0.02, r);
    const double shade = 0.85 + 0.15 * std::cos(10 * angle);
    rgb = r < 0.1 ? std::array<double, 3>{0.95, 0.72, 0.15} : std::array<double, 3>{0.93 * shade, 0.9 * shade, 0.95 * shade};
    a = std::max(a * (1 - edge), edge);
  }
  return {rgb[0], rgb[1], rgb[2], a};
}

// The shape of a bolt's glow: a soft band along the middle of each half of the picture (a bolt segment
// shows one half), thinning out at the two ends.
std::array<double, 4> BoltGlow(double u, double v) {
  const double band = std::exp(-std::pow((v - (v < 0.5 ? 0.25 : 0.75)) / 0.1, 2));
  return {1.0, 1.0, 1.0, band * Smooth(0.0, 0.12, u) * Smooth(1.0, 0.88, u)};
}

// A will-o'-the-wisp drifting to the right: a pale glowing head trailing a tail that fades out to the
// left.
std::array<double, 4> Wisp(double u, double v) {
  const double head = std::exp(-(std::pow((u - 0.78) * 4.0, 2) + std::pow((v - 0.5) * 2.2, 2)) * 3.0);
  const double bend = 0.5 + 0.12 * std::sin(u * 7.0);
  const double tail = std::exp(-std::pow((v - bend) / (0.06 + 0.12 * u), 2)) * Smooth(0.05, 0.75, u) * 0.5;
  // Faded out before the picture's edges, so that no edge of the sprite shows.
  return {0.75, 1.0, 0.92, Clamp01(std::max(head, tail)) * Smooth(1.0, 0.9, u) * Smooth(0.0, 0.15, v) * Smooth(1.0, 0.85, v)};
}

// Sand blown off the crests: faint pale streaks running with the wind, stronger in gusts. Every term
// repeats once or a whole number of times across the picture, so it tiles without a seam.
std::array<double, 4> SandDrift(double u, double v) {
  const double tau = 6.283185307179586;
  const double wave = v * 3 + 0.15 * std::sin(tau * u) + 0.08 * std::sin(tau * 3 * u + 1.3);
  const double streak = std::pow(0.5 + 0.5 * std::sin(tau * wave), 10);
  const double gust = 0.5 + 0.5 * std::sin(tau * (u * 2 + 0.25 * std::sin(tau * v)));
  return {1.0, 0.92, 0.78, streak * (0.2 + 0.4 * gust)};
}

// Frost on a window pane: fine white ridges crossing in three directions, feathered by a finer set, so
// that the crystals look grown rather than drawn. Whole-number frequencies: it tiles without a seam.
std::array<double, 4> Frost(double u, double v) {
  const double tau = 6.283185307179586;
  double a = 0;
  const int directions[3][2] = {{3, 1}, {1, -3}, {2, 2}};
  for (const auto& d : directions) {
    const double along = tau * (d[0] * u + d[1] * v);
    const double ridge = std::pow(1 - std::abs(std::sin(along + 0.6 * std::sin(tau * (d[1] * u - d[0] * v)))), 14);
    const double feather = std::pow(1 - std::abs(std::sin(along * 4 + 1.7)), 10) * 0.45;
    a = std::max(a, ridge + feather * ridge * 3);
  }
  return {0.93, 0.97, 1.0, Clamp01(a) * 0.75};
}

// The full moon: a pale disc with darker seas, soft at its limb, in a faint halo.
std::array<double, 4> Moon(double u, double v) {
  const double dx = u - 0.5, dy = v - 0.5;
  const double r = std::hypot(dx, dy) / 0.36;
  const double seas = Fbm(u * 5, v * 5, 910, 4);
  const double shade = 0.88 - 0.22 * Smooth(0.45, 0.7, seas) - 0.08 * r * r;
  const double disc = Smooth(1.0, 0.96, r);
  // The halo dies out before the picture's edge, so no square shows round the moon.
  const double halo = std::exp(-(r - 1) * 3.5) * 0.25 * (r > 1 ? 1 : 0) * Smooth(0.5, 0.4, std::hypot(dx, dy));
  const double a = std::max(disc, halo);
  const double lit = disc > 0 ? shade : 0.9;
  return {lit, lit, lit * 0.94 + 0.04, a};
}

// Embers rising from a fire, four cells side by side: in each a few glowing sparks at places of their
// own, so that a random cell shown each moment makes them flicker.
std::array<double, 4> Embers(double u, double v) {
  const int cell = std::min(3, static_cast<int>(u * 4));
  const double x = u * 4 - cell, y = v;
  double a = 0;
  for (int k = 0; k < 7; ++k) {
    const double sx = 0.1 + 0.8 * Random01(cell, k, 950), sy = 0.1 + 0.8 * Random01(cell, k, 951);
    const double size = 0.015 + 0.03 * Random01(cell, k, 952);
    const double d2 = (x - sx) * (x - sx) + (y - sy) * (y - sy);
    a = std::max(a, std::exp(-d2 / (size * size)) + std::exp(-d2 / (size * size * 9)) * 0.3);
  }
  return {1.0, 0.55 + 0.35 * Clamp01(a - 0.6), 0.15, Clamp01(a)};
}

// An autumn beech leaf: a pointed oval with a midrib and side veins, gold at the edge, red-brown inside.
std::array<double, 4> Leaf(double u, double v) {
  const double x = u - 0.5, t = v;  // the stalk at the bottom (t = 1), the tip at the top
  const double half = 0.42 * std::sin(3.14159265 * std::pow(Clamp01((1 - t) * 1.05), 0.8));
  const double edge = Smooth(half + 0.02, half - 0.02, std::abs(x));
  const double stalk = t > 0.9 ? Smooth(0.03, 0.015, std::abs(x)) : 0;
  const double vein = std::max(std::exp(-x * x * 3000), std::pow(std::abs(std::sin((t + std::abs(x) * 0.8) * 40)), 40) * 0.5);
  const double warm = Fbm(u * 4, v * 4, 960, 3);
  Rgb c = Mix(Hex(0x9c3a12), Hex(0xe8a030), Clamp01(std::abs(x) / std::max(half, 0.01) * 0.8 + (warm - 0.5)));
  c = c * (1 - 0.25 * vein);
  return {c.r, c.g, c.b, std::max(edge, stalk)};
}

// The leaf's shape for the tumbling leaves: an oval 100 units long (x) and 60 wide (z), folded a little
// along its midrib, both faces drawn. Text X format, as the mesh reader takes it.
std::string LeafMesh() {
  struct V {
    double x, y, z, u, v;
  };
  std::vector<V> vertices;
  std::vector<std::array<int, 3>> faces;
  constexpr int kSteps = 8;
  for (int i = 0; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;  // 0 at the stalk, 1 at the tip
    const double x = -50 + 100 * t, half = 30 * std::sin(3.14159265 * std::pow(t, 0.8));
    for (int side = -1; side <= 1; ++side) vertices.push_back({x, side == 0 ? 0.0 : 6.0, side * half, 0.5 + side * half / 60, 1 - t});
  }
  for (int i = 0; i < kSteps; ++i) {
    for (int side = 0; side < 2; ++side) {
      const int a = 3 * i + side, b = a + 1, c = a + 3, d = a + 4;
      for (const std::array<int, 3>& f : {std::array{a, c, b}, std::array{b, c, d}, std::array{a, b, c}, std::array{b, d, c}}) faces.push_back(f);
    }
  }
  std::string out = "xof 0303txt 0032\nMesh {\n" + std::to_string(vertices.size()) + ";\n";
  char line[96];
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    std::snprintf(line, sizeof line, "%.3f;%.3f;%.3f;%s\n", vertices[i].x, vertices[i].y, vertices[i].z, i + 1 < vertices.size() ? "," : ";");
    out += line;
  }
  out += std::to_string(faces.size()) + ";\n";
  for (std::size_t i = 0; i < faces.size(); ++i) {
    std::snprintf(line, sizeof line, "3;%d,%d,%d;%s\n", faces[i][0], faces[i][1], faces[i][2], i + 1 < faces.size() ? "," : ";");
    out += line;
  }
  out += "MeshTextureCoords {\n" + std::to_string(vertices.size()) + ";\n";
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    std::snprintf(line, sizeof line, "%.4f;%.4f;%s\n", vertices[i].u, vertices[i].v, i + 1 < vertices.size() ? "," : ";");
    out += line;
  }
  return out + "}\n}\n";
}

// [SECTION] Music

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

double Hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Four chords of four seconds (Cmaj9, Am9, Fmaj7#11, Gsus-G), a soft pad under a plucked arpeggio in
// eighths at 120 bpm, and an echo: 16 seconds of 16-bit stereo WAV at 32 kHz. Every sound is added
// around a circular buffer, so what rings past the end is heard at the start and the loop has no seam.
std::vector<std::uint8_t> Music() {
  constexpr int kRate = 32000;
  constexpr double kChord = 4.0;
  const std::array<std::array<int, 4>, 4> pads{{{48, 55, 64, 71}, {45, 52, 60, 67}, {41, 48, 57, 64}, {43, 50, 62, 67}}};
  const std::array<std::array<int, 8>, 4> arps{{{72, 76, 79, 83, 86, 83, 79, 76},
                                                {69, 72, 76, 79, 83, 79, 76, 72},
                                                {69, 72, 76, 79, 83, 81, 79, 76},
                                                {67, 71, 74, 79, 81, 79, 74, 71}}};
  const auto frames = static_cast<std::size_t>(kRate * kChord * 4);
  std::vector<double> left(frames), right(frames);
  const auto add = [&](std::size_t i, double l, double r) {
    left[i % frames] += l;
    right[i % frames] += r;
  };
  for (std::size_t c = 0; c < pads.size(); ++c) {
    const auto start = static_cast<std::size_t>(static_cast<double>(c) * kChord * kRate);
    const auto length = static_cast<std::size_t>((kChord + 1.5) * kRate);  // overlaps the next chord
    for (std::size_t v = 0; v < 4; ++v) {
      const double f = Hz(pads[c][v]);
      const double pan = 0.3 + 0.4 * static_cast<double>(v) / 3;
      for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = Smooth(0, 1.2, t) * Smooth(kChord + 1.5, kChord - 0.3, t);
        const double s = std::sin(2 * kPi * f * t) + 0.6 * std::sin(2 * kPi * f * 1.004 * t + 1) +
                         0.25 * std::sin(4 * kPi * f * 0.997 * t) + 0.1 * std::sin(6 * kPi * f * t);
        add(start + i, s * env * 0.05 * (1 - pan), s * env * 0.05 * pan);
      }
    }
    for (std::size_t n = 0; n < 8; ++n) {
      const double f = Hz(arps[c][n]);
      const double pan = n % 2 == 0 ? 0.35 : 0.65;
      const std::size_t noteStart = start + n * kRate / 2;
      for (std::size_t i = 0; i < static_cast<std::size_t>(1.6 * kRate); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = std::min(1.0, t / 0.004) * std::exp(-t * 3.2);
        const double s = std::sin(2 * kPi * f * t) + 0.35 * std::exp(-t * 6) * std::sin(4 * kPi * f * t) +
                         0.12 * std::exp(-t * 10) * std::sin(6 * kPi * f * t);
        add(noteStart + i, s * env * 0.08 * (1 - pan), s * env * 0.08 * pan);
      }
    }
  }
  // A dotted-eighth echo, crossed between the channels, twice round the loop so its tail wraps too.
  const auto delay = static_cast<std::size_t>(0.375 * kRate);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < frames; ++i) {
      const std::size_t j = (i + frames - delay) % frames;
      const double l = left[i], r = right[i];
      left[i] = l + 0.3 * right[j] * (pass == 0 ? 1 : 0.3);
      right[i] = r + 0.3 * left[j] * (pass == 0 ? 1 : 0.3);
    }
  }
  double peak = 0;
  for (std::size_t i = 0; i < frames; ++i) peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
  const double gain = 0.5 / std::max(peak, 1e-9);

  std::vector<std::uint8_t> out;
  const auto dataBytes = static_cast<std::uint32_t>(frames * 4);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put(out, 16, 4);
  Put(out, 1, 2);  // PCM
  Put(out, 2, 2);  // stereo
  Put(out, kRate, 4);
  Put(out, kRate * 4, 4);
  Put(out, 4, 2);
  Put(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put(out, dataBytes, 4);
  for (std::size_t i = 0; i < frames; ++i) {
    Put(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(left[i] * gain * 32767))), 2);
    Put(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(right[i] * gain * 32767))), 2);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_media DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::vector<std::pair<const char*, Painter>> pictures{
      {"sunset.jpg", Sunset}, {"peaks.jpg", Peaks}, {"aurora.jpg", Aurora},
      {"clouds.jpg", Clouds}, {"dunes.jpg", Dunes}, {"lagoon.jpg", Lagoon},
      {"snowfall.jpg", Snowfall}, {"storm.jpg", Storm}, {"hearth.jpg", Hearth}, {"meadow.jpg", Meadow},
      {"tower.jpg", Tower}, {"dusk_meadow.jpg", DuskMeadow}, {"valley.jpg", Valley}, {"forest.jpg", Forest},
      {"city_night.jpg", CityNight}, {"pond.jpg", Pond}, {"mountain_lake.jpg", MountainLake}, {"reef.jpg", Reef}};
  std::vector<char> ok(pictures.size() + 2, 0);  // the pictures, the music, the sprites
  {
    // Declared before the workers, so that it outlives them: they read it until they are joined.
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::jthread> workers;
    for (unsigned w = 0; w < threads; ++w) {
      workers.emplace_back([&, w] {
        for (std::size_t i = w; i < pictures.size(); i += threads) ok[i] = Paint(dir / pictures[i].first, pictures[i].second);
        if (w == 0) {
          ok[pictures.size() + 1] = PaintSprite(dir / "snowflake.png", 32, 32, Snowflake) &&
                                    PaintSprite(dir / "raindrop.png", 8, 64, Raindrop) &&
                                    PaintSprite(dir / "wing.png", 128, 128, Wing) &&
                                    PaintSprite(dir / "fish.png", 64, 32, Fish) && PaintSprite(dir / "bird.png", 256, 32, Bird) &&
                                    PaintSprite(dir / "firefly.png", 32, 32, Firefly) &&
                                    PaintSprite(dir / "fog.png", 256, 128, FogPuff) &&
                                    PaintSprite(dir / "lightning.png", 128, 256, Lightning) &&
                                    PaintSprite(dir / "ray.png", 64, 256, Ray) && PaintSprite(dir / "blade.png", 16, 96, GrassBlade) &&
                                    PaintSprite(dir / "flower.png", 32, 96, Flower) &&
                                    PaintSprite(dir / "bolt_glow.png", 64, 64, BoltGlow) &&
                                    PaintSprite(dir / "wisp.png", 128, 48, Wisp) &&
                                    PaintSprite(dir / "sand_drift.png", 256, 256, SandDrift) &&
                                    PaintSprite(dir / "frost.png", 256, 256, Frost) &&
                                    PaintSprite(dir / "moon.png", 128, 128, Moon) &&
                                    PaintSprite(dir / "embers.png", 256, 64, Embers) &&
                                    PaintSprite(dir / "leaf.png", 64, 64, Leaf);
          {
            std::ofstream mesh(dir / "leaf.x", std::ios::binary | std::ios::trunc);
            mesh << LeafMesh();
            ok[pictures.size() + 1] = ok[pictures.size() + 1] && static_cast<bool>(mesh);
          }
          const std::vector<std::uint8_t> wav = Music();
          std::ofstream out(dir / "music.wav", std::ios::binary | std::ios::trunc);
          out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
          ok[pictures.size()] = static_cast<bool>(out);
        }
      });
    }
  }
  for (std::size_t i = 0; i < ok.size(); ++i) {
    if (!ok[i]) {
      std::fprintf(stderr, "make_demo_media: cannot write %s\n",
                   i < pictures.size()    ? (dir / pictures[i].first).c_str()
                   : i == pictures.size() ? (dir / "music.wav").c_str()
                                          : (dir / "snowflake.png").c_str());
      return 1;
    }
  }
  return 0;
}
