tessaloom-effect 1
// Light: the painted area brightens as "multiplier" rises (the brush swings it between 0 and its
// intensity: a pulse, a blink or a flicker) and is left as it is at 0. The gain lifts the picture's
// own colours, with a warm glow added on top so that dark parts light up too; the added light fills the
// headroom above each colour, so bright parts go smoothly to white instead of clipping flat.
parameter texture Background
parameter float4 BackgroundPlace 1 1 0 0
parameter texture Mask
parameter float multiplier 0
sampler BackGroundSampler Background address=clamp
sampler MaskSampler Mask address=clamp

technique Main
pass P0 fragment=LightOver
state ALPHABLENDENABLE TRUE
state SRCBLEND SRCALPHA
state DESTBLEND INVSRCALPHA

technique MainFX
pass P0 fragment=LightMixed
state ALPHABLENDENABLE FALSE

glsl LightOver
// Picture uv to the uv of "Background", which may be a copy of the frame laid out as the frame is.
// Reads beyond the picture's edges are mirrored back into it first, as a sampler would on the picture.
vec2 Beneath(vec2 uv) { return (1.0 - abs(mod(uv, 2.0) - 1.0)) * BackgroundPlace.xy + BackgroundPlace.zw; }
vec3 Lit(vec3 c) {
  float m = max(multiplier, 0.0);
  vec3 added = c * 2.2 * m + m * m * vec3(0.9, 0.75, 0.5);
  // The added light fills the headroom above c: as much as added while it is small, never past 1.
  vec3 headroom = max(1.0 - c, 1e-3);
  return 1.0 - headroom * exp(-added / headroom);
}
void main() {
  float mask = texture(MaskSampler, vTexCoord0).a;
  vec3 background = texture(BackGroundSampler, Beneath(vTexCoord0)).rgb;
  fragColor = vec4(Lit(background), mask);
}
end

glsl LightMixed
// Picture uv to the uv of "Background", which may be a copy of the frame laid out as the frame is.
// Reads beyond the picture's edges are mirrored back into it first, as a sampler would on the picture.
vec2 Beneath(vec2 uv) { return (1.0 - abs(mod(uv, 2.0) - 1.0)) * BackgroundPlace.xy + BackgroundPlace.zw; }
vec3 Lit(vec3 c) {
  float m = max(multiplier, 0.0);
  vec3 added = c * 2.2 * m + m * m * vec3(0.9, 0.75, 0.5);
  // The added light fills the headroom above c: as much as added while it is small, never past 1.
  vec3 headroom = max(1.0 - c, 1e-3);
  return 1.0 - headroom * exp(-added / headroom);
}
void main() {
  float mask = texture(MaskSampler, vTexCoord0).a;
  vec3 background = texture(BackGroundSampler, Beneath(vTexCoord0)).rgb;
  fragColor = vec4(mix(background, Lit(background), mask), 1.0);
}
end
