#include "platform/image/picture_resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/image/decode_pace.h"

namespace {

// One target position's share of the source: the first source index and a weight for each index from
// there on, the weights summing to 1 (in 1/65536ths, so that the sums stay in integers).
struct Span {
  std::uint32_t first = 0;
  std::vector<std::uint32_t> weights;
};

std::vector<Span> Spans(std::uint32_t source, std::uint32_t target) {
  std::vector<Span> spans(target);
  const double step = static_cast<double>(source) / target;
  for (std::uint32_t i = 0; i < target; ++i) {
    const double begin = i * step, end = std::min<double>(source, (i + 1) * step);
    Span& span = spans[i];
    span.first = static_cast<std::uint32_t>(begin);
    const auto last = std::min<std::uint32_t>(source - 1, static_cast<std::uint32_t>(std::ceil(end)) - 1);
    std::uint32_t total = 0;
    for (std::uint32_t s = span.first; s <= last; ++s) {
      const double cover = std::min<double>(end, s + 1.0) - std::max<double>(begin, s);
      const auto weight = static_cast<std::uint32_t>(std::lround(cover / step * 65536.0));
      span.weights.push_back(weight);
      total += weight;
    }
    // Rounding leaves the sum a unit or two off 65536: the largest weight takes the difference.
    auto largest = std::max_element(span.weights.begin(), span.weights.end());
    *largest = *largest + 65536u - total;
  }
  return spans;
}

}  // namespace

Picture ShrinkPicture(Picture picture, std::uint32_t width, std::uint32_t height, DecodePace* pace) {
  if (!picture.ok() || (picture.format != PictureFormat::A8R8G8B8 && picture.format != PictureFormat::X8R8G8B8)) {
    return picture;
  }
  const PictureLevel& source = picture.levels.front();
  width = std::clamp<std::uint32_t>(width, 1, source.width);
  height = std::clamp<std::uint32_t>(height, 1, source.height);
  if (width == source.width && height == source.height) return picture;

  // Row by row: each source row a target row covers is filtered across into `across` (8.8 fixed point)
  // and added in with its weight down. A source row shared by two target rows is filtered twice, which
  // costs less than keeping every filtered row (several times the picture's size).
  const std::vector<Span> spansAcross = Spans(source.width, width), spansDown = Spans(source.height, height);
  PictureLevel level;
  level.width = width;
  level.height = height;
  level.pitch = RowPitch(picture.format, width);
  ResizePaced(level.bytes, LevelSize(picture.format, width, height), pace);
  std::vector<std::uint32_t> across(std::size_t{width} * 4), sum(std::size_t{width} * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    const Span& down = spansDown[y];
    std::fill(sum.begin(), sum.end(), 0u);
    for (std::size_t k = 0; k < down.weights.size(); ++k) {
      const std::uint8_t* in = source.bytes.data() + (std::size_t{down.first} + k) * source.pitch;
      for (std::uint32_t x = 0; x < width; ++x) {
        const Span& span = spansAcross[x];
        std::uint32_t texel[4] = {0, 0, 0, 0};
        const std::uint8_t* p = in + std::size_t{span.first} * 4;
        for (const std::uint32_t weight : span.weights) {
          for (int c = 0; c < 4; ++c) texel[c] += p[c] * weight;
          p += 4;
        }
        for (int c = 0; c < 4; ++c) across[x * 4 + c] = texel[c] >> 8;  // 8.8 fixed point, 16 bits at most
      }
      const std::uint64_t weight = down.weights[k];
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += static_cast<std::uint32_t>((across[i] * weight) >> 16);
    }
    std::uint8_t* out = level.bytes.data() + std::size_t{y} * level.pitch;
    for (std::size_t i = 0; i < sum.size(); ++i) out[i] = static_cast<std::uint8_t>(std::min(255u, (sum[i] + 128) >> 8));
    PaceStep(pace);
  }
  picture.levels.assign(1, std::move(level));
  picture.width = width;
  picture.height = height;
  return picture;
}
