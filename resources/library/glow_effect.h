// The glow effect of the resource library (RCDATA 97), in our effect format.
#pragma once

#include <string>

// Techniques: "Blend_Max" draws coloured sprites into the glow target keeping the brightest of what
// overlaps (Texture1 the glow's shape), once as they are and then shifted outwards in rings of fainter
// copies, which spreads the halo; "Blend_Normal" and "Blend_Screen" lay the halo from Texture2 (the
// glow target) over what the target holds, by blending alone, mixed in or screened, in the colour and
// strength of BlendColor (r, g, b, strength); "Common" draws the sprites themselves, alpha-blended,
// with Texture1.
const std::string& GlowEffectText();

// How far, in glow-target texels, "Blend_Max" spreads the halo beyond the sprites.
inline constexpr float kGlowSpreadTexels = 22.0f;
