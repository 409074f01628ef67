// A value that moves towards a target at a rate per step unit, and stops there.
#pragma once

struct Chaser {
  float current = 0.0f;
  float target = 0.0f;
  float rate = 0.0f;  // units per step unit; its sign points at the target

  // current += step × rate, not going past the target.
  void Chase(float step) {
    if (current == target) return;
    current += step * rate;
    if ((rate > 0.0f && current > target) || (rate < 0.0f && current < target)) current = target;
  }
  // A new target; a non-zero rate replaces the rate's size. The sign then points at the target.
  void SetTarget(float newTarget, float newRate) {
    if (newRate != 0.0f) rate = newRate;
    target = newTarget;
    const float size = rate < 0.0f ? -rate : rate;
    rate = target > current ? size : -size;
  }
};
