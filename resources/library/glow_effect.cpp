#include "resources/library/glow_effect.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The halo is spread in the small glow target, where the sprites are few and cheap to draw again: the
// first pass draws them as they are, each further pass draws them shifted by a few target texels in one
// of eight directions, fainter the further out, and the target keeps the brightest of all. Four rings,
// each turned half a step from the last, so that the copies fill in between one another.
struct Ring {
  double radius;  // target texels
  double fade;    // alpha factor of the copies
};
constexpr Ring kRings[] = {{4.0, 0.7}, {9.0, 0.42}, {15.0, 0.2}, {kGlowSpreadTexels, 0.08}};

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.5f", v);
  return text;
}

std::string Build() {
  std::string passes, shifts;
  int n = 0;
  for (std::size_t r = 0; r < std::size(kRings); ++r) {
    for (int k = 0; k < 8; ++k, ++n) {
      const double a = (k + 0.5 * static_cast<double>(r % 2)) * 0.785398163;
      const std::string name = "Shift" + std::to_string(n);
      passes += "pass P" + std::to_string(n + 1) + " fragment=GlowShape vertex=" + name + "\n";
      shifts += "glsl " + name + "\nvoid main() {\n  vec4 clip = tl_WorldViewProj * vec4(aPosition.xyz, 1.0);\n" +
                "  clip.xy += vec2(" + Number(kRings[r].radius * std::cos(a)) + ", " + Number(kRings[r].radius * std::sin(a)) +
                ") * 2.0 / tl_TargetSize * clip.w;\n  gl_Position = tl_ToGlClip(clip);\n" +
                "  vDiffuse = vec4(aDiffuse.rgb, aDiffuse.a * " + Number(kRings[r].fade) + ");\n" +
                "  vTexCoord0 = aTexCoord0;\n  vTexCoord1 = aTexCoord1;\n}\nend\n\n";
    }
  }
  return std::string(R"(tessaloom-effect 1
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
)") + passes + R"(
technique Blend_Normal
pass P0 fragment=MixGlow
state ALPHABLENDENABLE TRUE
state SRCBLEND SRCALPHA
state DESTBLEND INVSRCALPHA
state BLENDOP ADD
state CULLMODE NONE

technique Blend_Screen
pass P0 fragment=ScreenGlow
state ALPHABLENDENABLE TRUE
state SRCBLEND ONE
state DESTBLEND INVSRCCOLOR
state BLENDOP ADD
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

)" + shifts + R"(// The glow laid over what the frame holds by the blend itself: the colour at the glow's strength over
// the frame (mix), or the screen blend 1 − (1 − frame)(1 − glow) = glow + frame × (1 − glow).
glsl MixGlow
void main() {
  float k = clamp(texture(Sampler2, vTexCoord0).a * BlendColor.a, 0.0, 1.0);
  fragColor = vec4(BlendColor.rgb, k);
}
end

glsl ScreenGlow
void main() {
  vec3 glow = clamp(BlendColor.rgb * texture(Sampler2, vTexCoord0).a * BlendColor.a, 0.0, 1.0);
  fragColor = vec4(glow, 1.0);
}
end

glsl Sprites
void main() { fragColor = texture(Sampler1, vTexCoord0) * vDiffuse; }
end
)";
}

}  // namespace

const std::string& GlowEffectText() {
  static const std::string text = Build();
  return text;
}
