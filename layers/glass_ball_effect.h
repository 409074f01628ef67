// The glass ball's own effect: the whole ball in one pass over its square.
//
// Per pixel of the ball quad: the bump map (a hemisphere's slopes) bends the lookup into the captured
// slide, as Direct3D's bump environment mapping did (the slopes times 0.2 across and 0.25 down); the
// shading and gloss pictures, laid over each other once (glass_ball_textures.h), are laid over by their
// alpha; and the mask, opaque outside the ball's circle,
// puts the backdrop back in the square's corners, so a round ball remains. One pass instead of four, and
// only the reads a pixel needs (the corners read the backdrop alone), keep the ball cheap at full screen.
//
// The quad's second coordinate pair holds its own x and y; with the camera on the z axis and the ball
// only moved in x and y, the camera-space position is that plus the ball's offset, so both lookups are
// affine in it: uv = xy × scale + offset, the texture matrices' diagonal and translation.
//
// Parameters: textures "Lookup" (bump and mask), "Slide", "Overlay" (shading and gloss, premultiplied),
// "Backdrop"; float4 "SlideTransform" and "BackdropTransform" (scale x, scale y, offset x, offset y); float
// "OverlayOn", "MaskOn" (0 or 1: a texture that is missing reads white, so its layer is switched off
// instead). Technique "Ball".
#pragma once

#include "platform/gfx/effect.h"

// Null when the device cannot build it.
EffectPtr MakeGlassBallEffect(Device& device);
