// The working textures a brush may keep in the resource store: a pair of render targets of 512 × 512,
// of which the current one starts as a copy of the brush's mask. They live in the default pool, so the
// store releases them when the device is lost and makes them again after a reset.
#pragma once

#include <array>

#include "platform/gfx/device.h"

inline constexpr UINT kBrushTargetSize = 512;

struct BrushTargets {
  std::array<TexturePtr, 2> targets;  // A8R8G8B8 render targets, default pool; null while released
  int current = 0;                    // index of the target in use
  TexturePtr currentTexture;          // targets[current]
};

// Two new targets, the current one holding `mask` scaled to the target with linear filtering (an A8 mask
// arrives as black with the mask's alpha, as Direct3D converts it). Without a mask the target is clear
// (transparent black). Null targets when the device cannot make them.
BrushTargets MakeBrushTargets(Device& device, const TexturePtr& mask);

// Draws `source` over the whole of the render-target texture `target` and puts back every state and the
// render target it changed. False when nothing could be drawn.
bool CopyIntoTarget(Device& device, const TexturePtr& source, const TexturePtr& target);
