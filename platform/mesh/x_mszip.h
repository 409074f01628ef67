// The compressed forms of .x files ("tzip", "bzip"): after the 16-byte header, a 32-bit total size, then
// blocks of [16-bit uncompressed size, 16-bit compressed size, "CK", raw deflate data], where the
// compressed size counts the "CK" and each block may refer back into the previous block's output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/mesh/x_tokens.h"

// Largest body we inflate: far above any mesh that 16-bit indices can draw, far below trouble.
inline constexpr std::size_t kMaxInflatedXBytes = std::size_t{32} << 20;

// The inflated body (what follows the header in the uncompressed file). Throws XFormatError for a
// damaged block chain, a block that does not inflate to its stated size, or a body past the limit.
std::vector<std::uint8_t> InflateMsZip(std::span<const std::uint8_t> compressed);
