tessaloom-effect 1
// Waves: parallel crests run across the painted area. "direction" is the negated direction of travel
// in picture uv (y down) and "frequency" the number of crests per picture width, so the wave's phase at
// uv is dot(uv, direction) × frequency + time: a crest moves along -direction at one wavelength per
// unit of "time". The picture is pushed along "direction_n" by up to "amplitude" (uv), and the slopes
// facing the travel catch a little light while the backs of the crests darken.
parameter texture Background
parameter float4 BackgroundPlace 1 1 0 0
parameter texture Mask
parameter float2 direction -1 0
parameter float2 direction_n 0 1
parameter float frequency 38.46
parameter float amplitude 0.0125
parameter float time 0
sampler BackGroundSampler Background address=mirror
sampler MaskSampler Mask address=clamp

technique Main
pass P0 fragment=WavesOver
state ALPHABLENDENABLE TRUE
state SRCBLEND SRCALPHA
state DESTBLEND INVSRCALPHA

technique MainFX
pass P0 fragment=WavesMixed
state ALPHABLENDENABLE FALSE

glsl WavesOver
// Picture uv to the uv of "Background", which may be a copy of the frame laid out as the frame is.
// Reads beyond the picture's edges are mirrored back into it first, as a sampler would on the picture.
vec2 Beneath(vec2 uv) { return (1.0 - abs(mod(uv, 2.0) - 1.0)) * BackgroundPlace.xy + BackgroundPlace.zw; }
vec3 Waves(vec2 uv) {
  float phase = 6.2831853 * (dot(uv, direction) * frequency + time);
  vec2 shifted = uv + direction_n * (amplitude * sin(phase));
  float shade = 1.0 + 0.06 * cos(phase);
  return texture(BackGroundSampler, Beneath(shifted)).rgb * shade;
}
void main() {
  float mask = texture(MaskSampler, vTexCoord0).a;
  fragColor = vec4(Waves(vTexCoord0), mask);
}
end

glsl WavesMixed
// Picture uv to the uv of "Background", which may be a copy of the frame laid out as the frame is.
// Reads beyond the picture's edges are mirrored back into it first, as a sampler would on the picture.
vec2 Beneath(vec2 uv) { return (1.0 - abs(mod(uv, 2.0) - 1.0)) * BackgroundPlace.xy + BackgroundPlace.zw; }
vec3 Waves(vec2 uv) {
  float phase = 6.2831853 * (dot(uv, direction) * frequency + time);
  vec2 shifted = uv + direction_n * (amplitude * sin(phase));
  float shade = 1.0 + 0.06 * cos(phase);
  return texture(BackGroundSampler, Beneath(shifted)).rgb * shade;
}
void main() {
  float mask = texture(MaskSampler, vTexCoord0).a;
  vec3 background = texture(BackGroundSampler, Beneath(vTexCoord0)).rgb;
  fragColor = vec4(mix(background, Waves(vTexCoord0), mask), 1.0);
}
end
