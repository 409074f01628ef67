tessaloom-effect 1
// Heat haze: the finished slide ("SceneTex", a copy of the frame that "BackgroundPlace" reaches from
// picture uv) redrawn through a slowly rising field of small shifts.
// The bump map is read twice: at "bump_scale" (its second value already carries the picture's height
// over width, so the tiles are square) times 10 tiles, and finer, both scrolling upwards with the
// haze clock "Offset" at different rates so that the shimmer never repeats exactly. The shift is
// "stenght" (uv) per unit of the bump vector, strongest at the bottom of the picture where the heat
// rises from and fading to a third at the top. The result is opaque: it replaces the frame.
//
// The shifts are worked out at the corners of a grid laid over the picture (the layer draws one of some
// 40 pixels a cell) and spread smoothly between them, so that each pixel costs a single read of the
// scene. Each corner averages the map over its cell, so the ripples finer than a cell fade out rather
// than beating against the grid.
parameter texture SceneTex
parameter float4 BackgroundPlace 1 1 0 0
parameter texture Bumpmap
parameter float stenght 0.0025
parameter float2 Offset 0 0
parameter float2 bump_scale 0.208 0.117
parameter float2 cell 0.02 0.035
sampler SceneSampler SceneTex address=clamp
sampler BumpSampler Bumpmap address=wrap

technique BumpmapDistortLow2
pass P0 vertex=HazeVertex fragment=Haze
state ALPHABLENDENABLE FALSE

glsl HazeVertex
// The bump vector around `tiles`, averaged over a cell `step` × 4 wide.
vec2 Bump(vec2 tiles, vec2 step) {
  vec2 sum = textureLod(BumpSampler, tiles, 0.0).rg;
  sum += textureLod(BumpSampler, tiles + step, 0.0).rg;
  sum += textureLod(BumpSampler, tiles - step, 0.0).rg;
  sum += textureLod(BumpSampler, tiles + vec2(step.x, -step.y), 0.0).rg;
  sum += textureLod(BumpSampler, tiles + vec2(-step.x, step.y), 0.0).rg;
  return sum * 0.2;
}
void main() {
  vec4 clip = tl_PreTransformed ? tl_PixelToD3DClip(aPosition, tl_TargetSize)
                                : tl_WorldViewProj * vec4(aPosition.xyz, 1.0);
  gl_Position = tl_ToGlClip(clip);
  vec2 uv = aTexCoord0;
  vec2 tiles = uv * bump_scale * 10.0;
  vec2 step = cell * bump_scale * 2.5;  // a quarter of a cell, in tiles
  float rise = -Offset.y;
  vec2 coarse = Bump(tiles + vec2(0.3 * Offset.x, rise * 6.0), step);
  vec2 fine = Bump(tiles * 1.9 + vec2(0.41, 0.17) + vec2(-0.2 * Offset.x, rise * 11.0), step * 1.9);
  float heat = mix(0.35, 1.0, uv.y);
  // The map's slopes, smoothed over a cell, are gentler than the raw ones: made up for here.
  vec2 shift = (coarse + 0.35 * fine) * (stenght * 2.4 * heat);
  vTexCoord0 = uv;
  vTexCoord1 = shift;
  vDiffuse = aDiffuse;
}
end

glsl Haze
// The sum is not folded into one coordinate in the vertex stage: a fragment stage that only reads a
// texture at its input coordinate is taken by the software rasterizer's fast copy path, which reads
// this target's channels in the wrong order.
// Reads beyond the picture's edges are mirrored back into it.
vec2 Beneath(vec2 uv) { return (1.0 - abs(mod(uv, 2.0) - 1.0)) * BackgroundPlace.xy + BackgroundPlace.zw; }
void main() { fragColor = vec4(texture(SceneSampler, Beneath(vTexCoord0 + vTexCoord1)).rgb, 1.0); }
end
