tessaloom-effect 1
// Heat haze: the finished slide ("SceneTex") redrawn through a slowly rising field of small shifts.
// The bump map is read twice: at "bump_scale" (its second value already carries the picture's height
// over width, so the tiles are square) times 10 tiles, and finer, both scrolling upwards with the
// haze clock "Offset" at different rates so that the shimmer never repeats exactly. The shift is
// "stenght" (uv) per unit of the bump vector, strongest at the bottom of the picture where the heat
// rises from and fading to a third at the top. The result is opaque: it replaces the frame.
parameter texture SceneTex
parameter texture Bumpmap
parameter float stenght 0.0025
parameter float2 Offset 0 0
parameter float2 bump_scale 0.208 0.117
sampler SceneSampler SceneTex address=mirror
sampler BumpSampler Bumpmap address=wrap

technique BumpmapDistortLow2
pass P0 fragment=Haze
state ALPHABLENDENABLE FALSE

glsl Haze
void main() {
  vec2 uv = vTexCoord0;
  vec2 tiles = uv * bump_scale * 10.0;
  float rise = -Offset.y;
  vec2 coarse = texture(BumpSampler, tiles + vec2(0.3 * Offset.x, rise * 6.0)).rg;
  vec2 fine = texture(BumpSampler, tiles * 1.9 + vec2(0.41, 0.17) + vec2(-0.2 * Offset.x, rise * 11.0)).rg;
  float heat = mix(0.35, 1.0, uv.y);
  vec2 shift = (coarse + 0.35 * fine) * (stenght * 1.6 * heat);
  fragColor = vec4(texture(SceneSampler, uv + shift).rgb, 1.0);
}
end
