// A small effect in our format for the tests: a flat colour that adds onto the target, a textured
// technique, a way to see signed texels, and a pass with its own vertex stage placed by a matrix.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr std::string_view kTestEffect = R"(tessaloom-effect 1
// Parameters the scene code would set by name.
parameter texture Picture
parameter float4 Tint 1 1 1 1
parameter float Level 1
parameter float2 Offset
parameter matrix Placement
sampler PictureSampler Picture address=clamp filter=point

technique Flat
pass P0 fragment=FlatColour
state ALPHABLENDENABLE TRUE
state SRCBLEND ONE
state DESTBLEND ONE

technique Textured
pass P0 fragment=TexturedColour

// Signed texels -1..1 shown as 0..1 in red and green; blue and alpha as read.
technique Signed
pass P0 fragment=SignedColour

technique Placed
pass P0 vertex=PlacedVertex fragment=FlatColour

glsl FlatColour
void main() { fragColor = Tint * Level; }
end

glsl TexturedColour
void main() { fragColor = texture(PictureSampler, vTexCoord0 + Offset) * Tint; }
end

glsl SignedColour
void main() {
  vec4 t = texture(PictureSampler, vTexCoord0);
  fragColor = vec4(t.rg * 0.5 + 0.5, t.b, t.a);
}
end

glsl PlacedVertex
void main() {
  gl_Position = tl_ToGlClip(Placement * vec4(aPosition.xyz, 1.0));
  vDiffuse = aDiffuse;
  vTexCoord0 = aTexCoord0;
  vTexCoord1 = aTexCoord1;
}
end
)";

inline std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
