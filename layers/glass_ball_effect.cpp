/*
 * Keeps the glass ball's shader as effect text and builds it on a given device. The caller gets
 * the effect, or null after a message on stderr, and has to supply the textures and transforms
 * itself.
 */
#include "layers/glass_ball_effect.h"

#include <cstdio>
#include <string_view>

namespace {

// The 0.49609375 is 508 / 1024. On the circle's line `beyond` is 0, so `outside` is 0.5 and ball
// and backdrop mix equally; fwidth keeps that ramp one pixel wide at different ball sizes.
// OverlayOn at 0 clears the overlay's alpha as well as its colour, which leaves the slide
// unchanged.
constexpr std::string_view kGlassBallEffect = R"(tessaloom-effect 1
parameter texture Lookup
parameter texture Slide
parameter texture Overlay
parameter texture Backdrop
parameter float4 SlideTransform 1 1 0 0
parameter float4 BackdropTransform 1 1 0 0
parameter float OverlayOn 1
parameter float MaskOn 1
sampler LookupSampler Lookup address=clamp
sampler SlideSampler Slide address=wrap
sampler OverlaySampler Overlay address=clamp
sampler BackdropSampler Backdrop address=clamp mip=linear
technique Ball
pass P0 fragment=Ball
state ALPHABLENDENABLE FALSE
glsl Ball
void main() {
  vec4 lookup = texture(LookupSampler, vTexCoord0);
  // The ball's circle (radius 508 of the square's 1024) with an edge one screen pixel wide.
  float beyond = length(vTexCoord0 - 0.5) - 0.49609375;
  float outside = clamp(beyond / max(fwidth(beyond), 1e-6) + 0.5, 0.0, 1.0) * MaskOn;
  vec3 c = vec3(0.0);
  if (outside < 1.0) {
    vec2 slope = lookup.rg * 2.0 - 1.0;
    vec2 uv = vTexCoord1 * SlideTransform.xy + SlideTransform.zw + slope * vec2(0.2, 0.25);
    c = texture(SlideSampler, uv).rgb;
    vec4 overlay = texture(OverlaySampler, vTexCoord0) * OverlayOn;
    c = c * (1.0 - overlay.a) + overlay.rgb;
  }
  if (outside > 0.0) {
    vec3 backdrop = texture(BackdropSampler, vTexCoord1 * BackdropTransform.xy + BackdropTransform.zw).rgb;
    c = mix(c, backdrop, outside);
  }
  fragColor = vec4(c, 1.0);
}
end
)";

}  // namespace

EffectPtr MakeGlassBallEffect(Device& device) {
  std::string errors;
  EffectPtr effect = CreateEffect(
      device, {reinterpret_cast<const std::uint8_t*>(kGlassBallEffect.data()), kGlassBallEffect.size()}, &errors);
  if (!effect) std::fprintf(stderr, "glass ball: its effect does not build: %s\n", errors.c_str());
  return effect;
}
