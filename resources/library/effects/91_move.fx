tessaloom-effect 1
// Move: the painted area is shown displaced by "Direction" (uv), which the brush swings back and forth
// or lets drift. The shift is weighted by the mask, so a soft brush edge stretches the picture
// smoothly into its surroundings instead of tearing it along a seam.
parameter texture Background
parameter float4 BackgroundPlace 1 1 0 0
parameter texture Mask
parameter float2 Direction 0 0
sampler BackGroundSampler Background address=mirror
sampler MaskSampler Mask address=clamp

technique Main
pass P0 fragment=MoveOver
state ALPHABLENDENABLE TRUE
state SRCBLEND SRCALPHA
state DESTBLEND INVSRCALPHA

technique MainFX
pass P0 fragment=MoveMixed
state ALPHABLENDENABLE FALSE

glsl MoveOver
// Picture uv to the uv of "Background", which may be a copy of the frame laid out as the frame is.
// Reads beyond the picture's edges are mirrored back into it first, as a sampler would on the picture.
vec2 Beneath(vec2 uv) { return (1.0 - abs(mod(uv, 2.0) - 1.0)) * BackgroundPlace.xy + BackgroundPlace.zw; }
void main() {
  float mask = texture(MaskSampler, vTexCoord0).a;
  vec3 moved = texture(BackGroundSampler, Beneath(vTexCoord0 - Direction * mask)).rgb;
  fragColor = vec4(moved, mask);
}
end

glsl MoveMixed
// Picture uv to the uv of "Background", which may be a copy of the frame laid out as the frame is.
// Reads beyond the picture's edges are mirrored back into it first, as a sampler would on the picture.
vec2 Beneath(vec2 uv) { return (1.0 - abs(mod(uv, 2.0) - 1.0)) * BackgroundPlace.xy + BackgroundPlace.zw; }
void main() {
  float mask = texture(MaskSampler, vTexCoord0).a;
  // The shift fades with the mask, so at mask 0 this is the background itself.
  vec3 moved = texture(BackGroundSampler, Beneath(vTexCoord0 - Direction * mask)).rgb;
  fragColor = vec4(moved, 1.0);
}
end
