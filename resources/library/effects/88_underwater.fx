tessaloom-effect 1
// Underwater: the painted area wobbles as if seen through moving water. Two crossing sine swells
// ("frequency" waves per picture width and height, so they are round on the picture) push the picture
// by up to "amplitude" (uv) and drift with "time"; a net of caustic light lines drifts with them. "Scale" is accepted with the other brush parameters and not needed: the frequency
// already carries the picture's aspect. "Whole" draws everywhere without reading a mask, for the
// underwater layer, which redraws the whole captured slide.
parameter texture Background
parameter float4 BackgroundPlace 1 1 0 0
parameter texture Mask
parameter float2 frequency 13.2 9.9
parameter float amplitude 0.00625
parameter float2 Scale 1 1
parameter float time 0
sampler BackGroundSampler Background address=mirror
sampler MaskSampler Mask address=clamp

technique Main
pass P0 fragment=UnderwaterOver
state ALPHABLENDENABLE TRUE
state SRCBLEND SRCALPHA
state DESTBLEND INVSRCALPHA

technique MainFX
pass P0 fragment=UnderwaterMixed
state ALPHABLENDENABLE FALSE

technique Whole
pass P0 fragment=UnderwaterWhole
state ALPHABLENDENABLE FALSE

glsl UnderwaterOver
// Picture uv to the uv of "Background", which may be a copy of the frame laid out as the frame is.
// Reads beyond the picture's edges are mirrored back into it first, as a sampler would on the picture.
vec2 Beneath(vec2 uv) { return (1.0 - abs(mod(uv, 2.0) - 1.0)) * BackgroundPlace.xy + BackgroundPlace.zw; }
vec3 Underwater(vec2 uv) {
  vec2 p = uv * frequency * 6.2831853;
  float t = time * 3.1415927;
  vec2 swell = vec2(sin(p.y + t) + 0.5 * sin(p.x * 0.7 + p.y * 1.3 - 1.7 * t),
                    cos(p.x + 1.3 * t) + 0.5 * cos(p.x * 1.2 - p.y * 0.6 + 2.1 * t));
  // Caustics: where the two swells cancel out, the light gathers in a wandering net of thin bright lines.
  float w = swell.x + swell.y;
  float net = 1.0 - min(abs(w) * 0.7, 1.0);
  float caustic = 0.97 + 0.22 * net * net * net;
  return texture(BackGroundSampler, Beneath(uv + swell * (amplitude / 1.5))).rgb * caustic;
}
void main() {
  float mask = texture(MaskSampler, vTexCoord0).a;
  fragColor = vec4(Underwater(vTexCoord0), mask);
}
end

glsl UnderwaterMixed
// Picture uv to the uv of "Background", which may be a copy of the frame laid out as the frame is.
// Reads beyond the picture's edges are mirrored back into it first, as a sampler would on the picture.
vec2 Beneath(vec2 uv) { return (1.0 - abs(mod(uv, 2.0) - 1.0)) * BackgroundPlace.xy + BackgroundPlace.zw; }
vec3 Underwater(vec2 uv) {
  vec2 p = uv * frequency * 6.2831853;
  float t = time * 3.1415927;
  vec2 swell = vec2(sin(p.y + t) + 0.5 * sin(p.x * 0.7 + p.y * 1.3 - 1.7 * t),
                    cos(p.x + 1.3 * t) + 0.5 * cos(p.x * 1.2 - p.y * 0.6 + 2.1 * t));
  // Caustics: where the two swells cancel out, the light gathers in a wandering net of thin bright lines.
  float w = swell.x + swell.y;
  float net = 1.0 - min(abs(w) * 0.7, 1.0);
  float caustic = 0.97 + 0.22 * net * net * net;
  return texture(BackGroundSampler, Beneath(uv + swell * (amplitude / 1.5))).rgb * caustic;
}
void main() {
  float mask = texture(MaskSampler, vTexCoord0).a;
  vec3 background = texture(BackGroundSampler, Beneath(vTexCoord0)).rgb;
  fragColor = vec4(mix(background, Underwater(vTexCoord0), mask), 1.0);
}
end

glsl UnderwaterWhole
// Picture uv to the uv of "Background", which may be a copy of the frame laid out as the frame is.
// Reads beyond the picture's edges are mirrored back into it first, as a sampler would on the picture.
vec2 Beneath(vec2 uv) { return (1.0 - abs(mod(uv, 2.0) - 1.0)) * BackgroundPlace.xy + BackgroundPlace.zw; }
vec3 Underwater(vec2 uv) {
  vec2 p = uv * frequency * 6.2831853;
  float t = time * 3.1415927;
  vec2 swell = vec2(sin(p.y + t) + 0.5 * sin(p.x * 0.7 + p.y * 1.3 - 1.7 * t),
                    cos(p.x + 1.3 * t) + 0.5 * cos(p.x * 1.2 - p.y * 0.6 + 2.1 * t));
  // Caustics: where the two swells cancel out, the light gathers in a wandering net of thin bright lines.
  float w = swell.x + swell.y;
  float net = 1.0 - min(abs(w) * 0.7, 1.0);
  float caustic = 0.97 + 0.22 * net * net * net;
  return texture(BackGroundSampler, Beneath(uv + swell * (amplitude / 1.5))).rgb * caustic;
}
void main() {
  fragColor = vec4(Underwater(vTexCoord0), 1.0);
}
end
