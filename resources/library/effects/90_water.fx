tessaloom-effect 1
// Water: a rippling surface over the painted area that refracts the picture and catches the light.
//
// The surface slope is built from three parts:
//   - the bump map, read twice at "Scale" (square tiles on the picture), one copy drifting along
//     "Direction2" with "Time" and a finer one against it;
//   - the bump vector turned by "BampTrans" (m × a rotation the brush spins): this is the refraction
//     offset in uv, so the pattern of shifts keeps swirling even where the map drifts slowly;
//   - swells along "Direction1" (its length is the wave number across the picture height), bent by the
//     bump map so that they are not ruler-straight.
// The picture is read through the slope (the lens strength follows P2.y - P2.x, which grows with the
// brush's lens value; P1 carries the same value and is kept for the brush's parameter set). Light
// comes from the half vector "Vhalf": a highlight on slopes that face it, in "Color", which also tints
// the water a little; "Shadows" darkens the slopes that face away.
//
// What is linear across the quad (the two bump-map coordinates and the swells' phase) is worked out at
// the vertices, and what depends on the parameters alone is worked out once per vertex too: each pixel
// pays for its three or four reads and the lighting. "MainFX" blends the water over the frame by the
// mask, which is the mix of the copy beneath and the water that a second read of the copy would give.
parameter texture Background
parameter float4 BackgroundPlace 1 1 0 0
parameter texture Mask
parameter texture BumpMap
parameter float2 Scale 1.778 1
parameter float4 BampTrans 0.02 0 0 0.02
parameter float3 P1 -0.998 -1 -0.998
parameter float3 P2 1 1.0327 1
parameter float Time 0
parameter float2 Direction1 -34.5 -28.9
parameter float2 Direction2 -0.0019 -0.0016
parameter float Shadows 0
parameter float3 Color 1 1 1
parameter float3 Vhalf 0.447 0.894 0
sampler BackGroundSampler Background address=mirror
sampler MaskSampler Mask address=clamp
sampler BumpMapSampler BumpMap address=wrap

technique Main
pass P0 vertex=WaterVertex fragment=WaterOver
state ALPHABLENDENABLE TRUE
state SRCBLEND SRCALPHA
state DESTBLEND INVSRCALPHA

technique MainFX
pass P0 vertex=WaterVertex fragment=WaterOver
state ALPHABLENDENABLE TRUE
state SRCBLEND SRCALPHA
state DESTBLEND INVSRCALPHA

glsl WaterVertex
void main() {
  vec4 clip = tl_PreTransformed ? tl_PixelToD3DClip(aPosition, tl_TargetSize)
                                : tl_WorldViewProj * vec4(aPosition.xyz, 1.0);
  gl_Position = tl_ToGlClip(clip);
  vec2 uv = aTexCoord0;
  vec2 tiles = uv * Scale;
  vTexCoord0 = uv;
  vTexCoord1 = tiles + Direction2 * Time * 40.0;
  // The second, finer read of the map, and the swells' phase across the picture in units of its
  // height so that they stay round.
  vec2 square = uv * vec2(Scale.x / Scale.y, 1.0);
  vDiffuse = vec4(tiles * 2.3 + vec2(0.37, 0.61) - Direction2 * Time * 55.0, dot(square, Direction1) + 1.5 * Time, 0.0);
}
end

glsl WaterOver
// Picture uv to the uv of "Background", which may be a copy of the frame laid out as the frame is.
// Reads beyond the picture's edges are mirrored back into it first, as a sampler would on the picture.
vec2 Beneath(vec2 uv) { return (1.0 - abs(mod(uv, 2.0) - 1.0)) * BackgroundPlace.xy + BackgroundPlace.zw; }
void main() {
  float mask = texture(MaskSampler, vTexCoord0).a;
  vec2 b1 = texture(BumpMapSampler, vTexCoord1).rg;
  vec2 b2 = texture(BumpMapSampler, vDiffuse.xy).rg;
  vec2 bump = b1 + 0.5 * vec2(-b2.y, b2.x);
  float swell = vDiffuse.z + 2.5 * (b1.x + b1.y);
  vec2 along = Direction1 * inversesqrt(max(dot(Direction1, Direction1), 1e-8));
  vec2 slope = bump * 0.45 + along * (0.3 * cos(swell));
  vec2 turned = vec2(dot(bump, BampTrans.xz), dot(bump, BampTrans.yw));
  float lens = 0.18 * sqrt(max(P2.y - P2.x, 0.0));
  vec3 seen = texture(BackGroundSampler, Beneath(vTexCoord0 + turned + slope * lens)).rgb;
  vec3 normal = vec3(slope * 4.0, 1.0) * inversesqrt(dot(slope, slope) * 16.0 + 1.0);
  vec3 toLight = normalize(Vhalf + vec3(0.0, 0.0, 1e-3));
  // Shadows follow the small ripples of the map, not the long swells, so they stay fine-grained.
  float facing = 0.5 * dot(bump, normalize(toLight.xy + vec2(1e-4)));
  // The highlight: the cosine to the tenth power, by squaring.
  float c = max(dot(normal, toLight), 0.0);
  float c2 = c * c;
  float c4 = c2 * c2;
  float highlight = c4 * c4 * c2;
  float shadow = 1.0 - Shadows * 0.4 * max(-facing, 0.0);
  vec3 tinted = seen * mix(vec3(1.0), Color, 0.25) * shadow;
  fragColor = vec4(tinted + Color * (0.8 * highlight), mask);
}
end
