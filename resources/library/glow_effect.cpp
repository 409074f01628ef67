#include "resources/library/glow_effect.h"

std::string_view GlowEffectText() {
  // The halo: the glow target's alpha gathered from a centre tap and 24 taps spread evenly over a disc
  // (a golden-angle spiral, so that thin shapes blur instead of repeating), weighted less towards the
  // rim and lifted by a square root: the glow reaches about a thirtieth of the picture beyond the
  // sprites before it fades out.
  return R"(tessaloom-effect 1
parameter texture Texture1
parameter texture Texture2
parameter float4 BlendColor 1 1 1 1
sampler Sampler1 Texture1 address=clamp
sampler Sampler2 Texture2 address=clamp

technique Blend_Max
pass P0 fragment=GlowShape
state ALPHABLENDENABLE TRUE
state SRCBLEND ONE
state DESTBLEND ONE
state BLENDOP MAX
state CULLMODE NONE

technique Blend_Normal
pass P0 fragment=MixGlow
state ALPHABLENDENABLE FALSE
state CULLMODE NONE

technique Blend_Screen
pass P0 fragment=ScreenGlow
state ALPHABLENDENABLE FALSE
state CULLMODE NONE

technique Common
pass P0 fragment=Sprites
state ALPHABLENDENABLE TRUE
state SRCBLEND SRCALPHA
state DESTBLEND INVSRCALPHA
state BLENDOP ADD
state CULLMODE NONE

glsl GlowShape
void main() { fragColor = texture(Sampler1, vTexCoord0) * vDiffuse; }
end

glsl MixGlow
float Halo(vec2 uv) {
  float sum = texture(Sampler2, uv).a, weights = 1.0;
  for (int i = 0; i < 24; ++i) {
    float t = (float(i) + 0.5) / 24.0;
    float a = 2.3999632 * float(i);
    float w = 1.0 - 0.75 * sqrt(t);
    sum += texture(Sampler2, uv + 0.032 * sqrt(t) * vec2(cos(a), sin(a))).a * w;
    weights += w;
  }
  return sqrt(sum / weights);
}
void main() {
  vec3 background = texture(Sampler1, vTexCoord0).rgb;
  float k = clamp(Halo(vTexCoord0) * BlendColor.a, 0.0, 1.0);
  fragColor = vec4(mix(background, BlendColor.rgb, k), 1.0);
}
end

glsl ScreenGlow
float Halo(vec2 uv) {
  float sum = texture(Sampler2, uv).a, weights = 1.0;
  for (int i = 0; i < 24; ++i) {
    float t = (float(i) + 0.5) / 24.0;
    float a = 2.3999632 * float(i);
    float w = 1.0 - 0.75 * sqrt(t);
    sum += texture(Sampler2, uv + 0.032 * sqrt(t) * vec2(cos(a), sin(a))).a * w;
    weights += w;
  }
  return sqrt(sum / weights);
}
void main() {
  vec3 background = texture(Sampler1, vTexCoord0).rgb;
  vec3 glow = clamp(BlendColor.rgb * Halo(vTexCoord0) * BlendColor.a, 0.0, 1.0);
  fragColor = vec4(1.0 - (1.0 - background) * (1.0 - glow), 1.0);
}
end

glsl Sprites
void main() { fragColor = texture(Sampler1, vTexCoord0) * vDiffuse; }
end
)";
}
