// Screen-space quads drawn straight onto a device's current target, in client pixels: a filled
// rectangle and a texture. For what the host draws over or instead of the scene (the error box, the
// frame-rate counter), not for the scene itself.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/text/text_image.h"

// Sets the texture stage to the vertex colour, alpha blending as it is.
void FillScreenRect(Device& device, float left, float top, float right, float bottom, D3DCOLOR color);

// The texture (its columns u0 to u1) at (x, y) with the given size, blended by its alpha; leaves
// texture 0 unset.
void DrawScreenTexture(Device& device, const TexturePtr& texture, float x, float y, float width, float height,
                       float u0 = 0.0f, float u1 = 1.0f);

// A managed A8R8G8B8 texture holding `image`, or null when it is empty or cannot be made.
TexturePtr TextureFromText(Device& device, const TextImage& image);
