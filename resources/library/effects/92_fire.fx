tessaloom-effect 1
// Fire: flames that lick upwards and flicker, hot at the base and fading to clear tips.
//
// Both techniques draw geometry of their own through the vertex block: positions in picture pixels go
// through "WorldViewProj". "ViewProj" places the same point on the screen, and "bg_scale_factor" (the
// back buffer over the fitted picture, or 1 when the picture fills the target) turns that screen
// position into the picture's uv, which addresses "Mask" (and the background) wherever the geometry
// lies. vTexCoord0 is the flame coordinate: u across (it may run past 1 and tiles), v from the flame
// tips (0) to their base (1).
//
// The shape comes from the fire pattern ("Pattern": transparent at the top, hot at the bottom), read
// through three layers of "Noise" that scroll upwards at the rates of "c11", "c12" and "c13" (0, k ×
// phase): they bend the flames sideways more the higher they reach, stretch and shrink the tongues, and
// flicker the heat.
//
// Main (the fire brush's 9 × 9 grid) colours the heat from "ColorK1" (the cool colour) to ColorK1 +
// "ColorK2" (the hot one), adds a white-hot core by "Brightness", thickens the flames by "Density" and
// keeps them inside the mask. Its flames die down towards the quad's left and right sides ("USpan" is u
// at the far side), so a mask wider than the quad shows no straight edge where the quad ends. AsEffect (the flame layer's quad over the lower part of the picture)
// sets only the matrices, textures and clocks, so it takes its colours from the pattern itself and
// repeats the pattern three times across.
parameter texture Background
parameter texture Mask
parameter texture Pattern
parameter texture Noise
parameter float2 c11 0 0
parameter float2 c12 0 0
parameter float2 c13 0 0
parameter float3 ColorK1 1 0 0
parameter float3 ColorK2 0 1 0
parameter float Brightness 0.3
parameter float Density 0
parameter float USpan 1
parameter matrix WorldViewProj 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter matrix ViewProj 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
parameter float2 bg_scale_factor 1 1
sampler MaskSampler Mask address=clamp
sampler BackGroundSampler Background address=clamp
sampler PatternSampler Pattern address=wrap
sampler NoiseSampler Noise address=wrap

technique Main
pass P0 vertex=FireVertex fragment=FireBrush
state ALPHABLENDENABLE TRUE
state SRCBLEND SRCALPHA
state DESTBLEND INVSRCALPHA
state CULLMODE NONE

technique AsEffect
pass P0 vertex=FireVertex fragment=FireLayer
state ALPHABLENDENABLE TRUE
state SRCBLEND SRCALPHA
state DESTBLEND INVSRCALPHA
state CULLMODE NONE

glsl FireVertex
void main() {
  vec4 position = vec4(aPosition.xyz, 1.0);
  gl_Position = tl_ToGlClip(WorldViewProj * position);
  vec4 placed = ViewProj * position;
  vec2 screen = placed.xy / (placed.w != 0.0 ? placed.w : 1.0);
  vTexCoord0 = aTexCoord0;
  vTexCoord1 = vec2(0.5, -0.5) * screen * bg_scale_factor + 0.5;
  vDiffuse = aDiffuse;
}
end

glsl FireBrush
// Heat 0 … 1 at flame coordinate uv (v = 0 at the tips).
float Heat(vec2 uv) {
  float n1 = texture(NoiseSampler, uv * vec2(1.3, 0.9) + c11 * 0.45).r;
  float n2 = texture(NoiseSampler, uv * vec2(2.6, 1.7) + vec2(0.31, 0.0) + c12 * 0.45).r;
  float n3 = texture(NoiseSampler, uv * vec2(4.9, 3.1) + vec2(0.67, 0.13) + c13 * 0.45).r;
  float height = 1.0 - uv.y;
  vec2 bend = vec2((n1 - 0.5) * 0.55 + (n2 - 0.5) * 0.3, (n2 - 0.5) * 0.45 + (n3 - 0.5) * 0.2) * height;
  vec2 at = vec2(uv.x + bend.x, clamp(uv.y + bend.y, 0.01, 0.99));
  vec4 flame = texture(PatternSampler, at);
  float heat = 0.5 * (flame.a + flame.g);
  heat *= 0.55 + 0.9 * n3;
  // The tongues thin out towards the top and part into separate licks.
  return clamp(heat - height * (0.2 + 0.45 * (1.0 - n1)), 0.0, 1.0);
}
void main() {
  float mask = texture(MaskSampler, vTexCoord1).a;
  // 0 at either side of the quad, 1 across its middle half: lower, thinner tongues towards the sides.
  float across = vTexCoord0.x / max(USpan, 1e-4);
  float sides = smoothstep(0.0, 0.25, across) * smoothstep(1.0, 0.75, across);
  float heat = Heat(vTexCoord0) * sides;
  // Cool colour at the edges of the tongues, hot towards the core, glowing white where hottest.
  vec3 colour = ColorK1 + ColorK2 * smoothstep(0.25, 0.95, heat);
  colour += vec3(Brightness * 2.0 * smoothstep(0.8, 1.0, heat));
  float alpha = smoothstep(0.1, 0.5, heat) * clamp(1.0 + Density, 0.0, 2.0);
  alpha *= smoothstep(1.0, 0.96, vTexCoord0.y);
  fragColor = vec4(min(colour, 1.0), clamp(alpha, 0.0, 1.0) * mask);
}
end

glsl FireLayer
float Heat(vec2 uv, out vec4 flame) {
  float n1 = texture(NoiseSampler, uv * vec2(1.3, 0.9) + c11 * 0.45).r;
  float n2 = texture(NoiseSampler, uv * vec2(2.6, 1.7) + vec2(0.31, 0.0) + c12 * 0.45).r;
  float n3 = texture(NoiseSampler, uv * vec2(4.9, 3.1) + vec2(0.67, 0.13) + c13 * 0.45).r;
  float height = 1.0 - uv.y;
  vec2 bend = vec2((n1 - 0.5) * 0.55 + (n2 - 0.5) * 0.3, (n2 - 0.5) * 0.45 + (n3 - 0.5) * 0.2) * height;
  // A sideways wander that stays at the base too, so that the repeated pattern does not show.
  vec2 at = vec2(uv.x + bend.x + 0.2 * (n2 - 0.5), clamp(uv.y + bend.y, 0.01, 0.99));
  flame = texture(PatternSampler, at);
  float heat = 0.5 * (flame.a + flame.g);
  heat *= 0.75 + 0.5 * n3;
  return clamp(heat - height * height * 0.35 * (1.0 - n1), 0.0, 1.0);
}
void main() {
  vec4 flame;
  vec2 uv = vec2(vTexCoord0.x * 3.0, vTexCoord0.y / 0.95);
  float heat = Heat(uv, flame);
  // The pattern's own colours, lifted at the thin edges so that the tips are flame, not smoke.
  vec3 colour = max(flame.rgb * (0.8 + 0.6 * heat), vec3(0.9, 0.28, 0.03)) + vec3(0.35 * pow(heat, 3.0));
  float alpha = smoothstep(0.1, 0.55, heat);
  fragColor = vec4(min(colour, 1.0), alpha);
}
end
