tessaloom-effect 1
// Background copy: the painted area shows the background from elsewhere, like a clone stamp. The
// picture's centre shows what lies at "offset" (the source rectangle's centre in picture uv), so the
// copy is shifted by offset - 0.5. The sampler mirrors, so the +1 the brush adds to a coordinate for
// its flags flips the copy on that axis.
//
// Main blends the copy over the target by the mask; MainFX writes the background opaquely with the
// copy mixed in by the mask.
parameter texture Background
parameter float4 BackgroundPlace 1 1 0 0
parameter texture Mask
parameter float2 offset 0.5 0.5
sampler BackGroundSampler Background address=mirror
sampler MaskSampler Mask address=clamp

technique Main
pass P0 fragment=CopyOver
state ALPHABLENDENABLE TRUE
state SRCBLEND SRCALPHA
state DESTBLEND INVSRCALPHA

technique MainFX
pass P0 fragment=CopyMixed
state ALPHABLENDENABLE FALSE

glsl CopyOver
// Picture uv to the uv of "Background", which may be a copy of the frame laid out as the frame is.
// Reads beyond the picture's edges are mirrored back into it first, as a sampler would on the picture.
vec2 Beneath(vec2 uv) { return (1.0 - abs(mod(uv, 2.0) - 1.0)) * BackgroundPlace.xy + BackgroundPlace.zw; }
void main() {
  float mask = texture(MaskSampler, vTexCoord0).a;
  vec3 copy = texture(BackGroundSampler, Beneath(vTexCoord0 + offset - 0.5)).rgb;
  fragColor = vec4(copy, mask);
}
end

glsl CopyMixed
// Picture uv to the uv of "Background", which may be a copy of the frame laid out as the frame is.
// Reads beyond the picture's edges are mirrored back into it first, as a sampler would on the picture.
vec2 Beneath(vec2 uv) { return (1.0 - abs(mod(uv, 2.0) - 1.0)) * BackgroundPlace.xy + BackgroundPlace.zw; }
void main() {
  float mask = texture(MaskSampler, vTexCoord0).a;
  vec3 background = texture(BackGroundSampler, Beneath(vTexCoord0)).rgb;
  vec3 copy = texture(BackGroundSampler, Beneath(vTexCoord0 + offset - 0.5)).rgb;
  fragColor = vec4(mix(background, copy, mask), 1.0);
}
end
