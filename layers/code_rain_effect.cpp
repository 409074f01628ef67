#include "layers/code_rain_effect.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The glyph is read at the level the strip has (no mipmaps): a cell's coordinates jump at its edges, and a
// level chosen from those jumps would draw a line around every cell.
constexpr std::string_view kDeclarations = R"(tessaloom-effect 1
parameter texture Picture
parameter texture Cells
parameter texture Glyphs
parameter float4 Grid 1 1 1 1
parameter float3 Body 0 0 0
parameter float4 Head 0 0 0 1
sampler PictureSampler Picture address=clamp
sampler CellSampler Cells address=clamp filter=point
sampler GlyphSampler Glyphs address=clamp
technique OverPicture
pass P0 fragment=OverPicture
state ALPHABLENDENABLE FALSE
technique OnBlack
pass P0 fragment=OnBlack
state ALPHABLENDENABLE FALSE
technique Over
pass P0 fragment=Over
state ALPHABLENDENABLE TRUE
state SRCBLEND SRCALPHA
state DESTBLEND INVSRCALPHA
)";

// Every block starts with this: the cell's glyph under the pixel, its colour in rgb and its coverage × the
// cell's alpha in a.
constexpr std::string_view kGlyph = R"(vec4 glyph() {
  vec2 at = vTexCoord0 * Grid.xy;
  vec2 cell = floor(at);
  vec4 c = texelFetch(CellSampler, clamp(ivec2(cell), ivec2(0), ivec2(Grid.zw) - 1), 0);
  float index = floor(c.r * 255.0 + 0.5);
  if (index < 0.5 || c.g <= 0.0) return vec4(0.0);
  vec2 inCell = at - cell;
  vec4 g = textureLod(GlyphSampler, vec2(inCell.x, (index - 1.0 + inCell.y) / Head.w), 0.0);
  return vec4(g.rgb * mix(Body.rgb, Head.rgb, c.b), g.a * c.g);
}
)";

constexpr std::string_view kMains[][2] = {
    {"OverPicture", R"(void main() {
  vec3 picture = texture(PictureSampler, vTexCoord0).rgb;
  vec4 g = glyph();
  fragColor = vec4(mix(picture, g.rgb, g.a), 1.0);
}
)"},
    {"OnBlack", R"(void main() {
  vec4 g = glyph();
  fragColor = vec4(g.rgb * g.a, 1.0);
}
)"},
    {"Over", R"(void main() {
  fragColor = glyph();
}
)"},
};

std::string EffectText() {
  std::string text(kDeclarations);
  for (const auto& [name, body] : kMains) {
    text.append("glsl ").append(name).append("\n").append(kGlyph).append(body).append("end\n");
  }
  return text;
}

}  // namespace

EffectPtr MakeCodeRainEffect(Device& device) {
  std::string errors;
  const std::string text = EffectText();
  EffectPtr effect =
      CreateEffect(device, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, &errors);
  if (!effect) std::fprintf(stderr, "falling code: its effect does not build: %s\n", errors.c_str());
  return effect;
}
