tessaloom-effect 1
// Pattern: a tiled picture laid over the painted area. "coord_transf" is the brush's scale × rotation
// matrix (M11, M12, M21, M22): its scale counts tiles across the picture. "scale" is the tile's width
// over its height; the picture uv is first stretched by it so that the rotation turns square pixels,
// then the tile coordinate is squeezed back. "offset" shifts the tiles. The pattern's own alpha and
// the mask decide how much of it covers the background.
parameter texture Background
parameter float4 BackgroundPlace 1 1 0 0
parameter texture Mask
parameter texture Pattern
parameter float2 scale 1 1
parameter float2 offset 0 0
parameter float4 coord_transf 1 0 0 1
sampler BackGroundSampler Background address=clamp
sampler MaskSampler Mask address=clamp
sampler PatternSampler Pattern address=wrap

technique Main
pass P0 fragment=PatternOver
state ALPHABLENDENABLE TRUE
state SRCBLEND SRCALPHA
state DESTBLEND INVSRCALPHA

technique MainFX
pass P0 fragment=PatternMixed
state ALPHABLENDENABLE FALSE

glsl PatternOver
void main() {
  float mask = texture(MaskSampler, vTexCoord0).a;
  vec2 square = vec2(vTexCoord0.x * scale.x, vTexCoord0.y);
  // Direct3D's row vector times the 2 × 2 matrix.
  vec2 turned = vec2(dot(square, coord_transf.xz), dot(square, coord_transf.yw));
  vec4 tile = texture(PatternSampler, turned / vec2(scale.x, 1.0) + offset);
  fragColor = vec4(tile.rgb, tile.a * mask);
}
end

glsl PatternMixed
// Picture uv to the uv of "Background", which may be a copy of the frame laid out as the frame is.
// Reads beyond the picture's edges are mirrored back into it first, as a sampler would on the picture.
vec2 Beneath(vec2 uv) { return (1.0 - abs(mod(uv, 2.0) - 1.0)) * BackgroundPlace.xy + BackgroundPlace.zw; }
void main() {
  float mask = texture(MaskSampler, vTexCoord0).a;
  vec3 background = texture(BackGroundSampler, Beneath(vTexCoord0)).rgb;
  vec2 square = vec2(vTexCoord0.x * scale.x, vTexCoord0.y);
  vec2 turned = vec2(dot(square, coord_transf.xz), dot(square, coord_transf.yw));
  vec4 tile = texture(PatternSampler, turned / vec2(scale.x, 1.0) + offset);
  fragColor = vec4(mix(background, tile.rgb, tile.a * mask), 1.0);
}
end
