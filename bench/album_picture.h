// Photograph-like pictures for the benchmarks, the same every run (a seeded generator; no photograph is
// committed): a smooth colour field of a few waves, different for each index, with grain over every
// pixel, as a camera's sensor gives it, encoded as JPEG at quality 90. At 4000 x 3000 that is 3 to 5 MB,
// as a 12-megapixel camera makes them.
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> AlbumPicture(int index, int width, int height);
