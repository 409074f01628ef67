// Device textures from pictures: the texture info the document layer keeps for every picture it draws.
//
// Call order: TextureFromMemory(device, bytes) for a picture (one level, as the picture parameters ask),
// OwnTextureFromMemory for the program's own "DDS" resources (full mip chain), or DecodePicture followed
// by MakePictureTexture when the caller wants the picture itself too.
//
// Ownership: the texture handle is shared; the caller keeps its own reference (the device keeps none
// beyond what is bound). Failure: a null texture and one "picture:" line on stderr, never an exception.
//
// Does not: scale to powers of two (textures keep the picture's size, so UV 0..1 spans it as before),
// cache (the document layer's resource cache does), or read files.
#pragma once

#include <cstdint>
#include <span>

#include "platform/gfx/device.h"
#include "platform/image/picture.h"

struct TextureInfo {
  TexturePtr texture;        // null when no texture could be made
  std::uint32_t width = 0;   // of the source picture in texels (upright, after EXIF orientation)
  std::uint32_t height = 0;  // of the source picture in texels
  float aspect = 0.0f;       // height / width; 0 while the width is 0
};

enum class MipChain {
  Single,  // level 0 only, also of a DDS that holds more
  Full,    // a DDS's stored levels when it holds more than one, else every level down to 1 × 1 (levels
           // below 0 averaged 2 × 2 for the 8-bit formats; other formats keep their one level)
};

// The texture of a decoded picture in the picture's own format, managed pool. Null for an empty picture
// or one the device cannot make (format, size).
// From a picture the caller gives up, its level buffers become the textures' upload sources and are
// freed once uploaded (no copy); the picture keeps its size and format but no pixels.
TexturePtr MakePictureTexture(Device& device, const Picture& picture, MipChain mips);
TexturePtr MakePictureTexture(Device& device, Picture&& picture, MipChain mips);

// A picture from file bytes with the picture parameters (one level, managed). When it fails the size is
// the caller's preset, as Direct3D left the caller's image info alone: 0 × 0 unless the caller presets
// it (800 × 600 for a library picture made from embedded bytes), and the aspect follows that size.
TextureInfo TextureFromMemory(Device& device, std::span<const std::uint8_t> bytes, std::uint32_t preset_width = 0,
                              std::uint32_t preset_height = 0);

// The program's own "DDS" resources: full mip chain, no image info.
TexturePtr OwnTextureFromMemory(Device& device, std::span<const std::uint8_t> bytes);
