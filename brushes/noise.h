// Smooth one-dimensional value noise, for brushes that flicker or drift irregularly.
#pragma once

// Values of a fixed pseudo-random lattice at the whole numbers, blended with a cosine in between; about
// −1 … 1.
float Noise1(float x);
// The sum over i < octaves of persistenceⁱ × Noise1(2ⁱ × x / scale).
float Noise(float x, float scale, float persistence, int octaves);
