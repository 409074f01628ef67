// Device textures from decoded pictures: one upload per level, from the decoder's own buffer when it can.
#include "platform/image/picture_texture.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

D3DFORMAT DeviceFormat(PictureFormat format) {
  switch (format) {
    case PictureFormat::A8R8G8B8: return D3DFMT_A8R8G8B8;
    case PictureFormat::X8R8G8B8: return D3DFMT_X8R8G8B8;
    case PictureFormat::A8: return D3DFMT_A8;
    case PictureFormat::L8: return D3DFMT_L8;
    case PictureFormat::V8U8: return D3DFMT_V8U8;
    case PictureFormat::V16U16: return D3DFMT_V16U16;
    case PictureFormat::DXT1: return D3DFMT_DXT1;
    case PictureFormat::DXT3: return D3DFMT_DXT3;
    case PictureFormat::DXT5: return D3DFMT_DXT5;
    case PictureFormat::Unknown: break;
  }
  return D3DFMT_UNKNOWN;
}

// The formats whose levels the device can average from level 0.
bool Averageable(PictureFormat format) {
  return format == PictureFormat::A8R8G8B8 || format == PictureFormat::X8R8G8B8 || format == PictureFormat::A8 ||
         format == PictureFormat::L8;
}

// Copies one level through a lock, for buffers that cannot be handed to the texture whole. False
// means the lock or the unlock failed, and the callers then give up the whole texture.
bool Upload(Texture& texture, UINT index, const PictureLevel& level) {
  D3DLOCKED_RECT locked{};
  if (FAILED(texture.LockRect(index, &locked, nullptr, 0))) return false;
  // Rows are counted from the buffer and not from the height, so a format whose stored row covers
  // several lines of texels needs no case of its own. A zero pitch gives no rows instead of a
  // division by zero.
  const std::size_t rows = level.pitch == 0 ? 0 : level.bytes.size() / level.pitch;
  auto* out = static_cast<std::uint8_t*>(locked.pBits);
  for (std::size_t row = 0; row < rows; ++row) {
    // Source and target advance by their own pitches, because the locked rows may be padded. Only
    // the source's pitch is copied, so the locked pitch must be at least as large.
    std::memcpy(out + row * static_cast<std::size_t>(locked.Pitch), level.bytes.data() + row * level.pitch,
                level.pitch);
  }
  return SUCCEEDED(texture.UnlockRect(index));
}

float Aspect(std::uint32_t width, std::uint32_t height) {
  return width == 0 ? 0.0f : static_cast<float>(height) / static_cast<float>(width);
}

}  // namespace

namespace {

// The texture for a picture, no level filled yet. Null when the device cannot make it.
TexturePtr CreateFor(Device& device, const Picture& picture, MipChain mips, bool* generate) {
  const D3DFORMAT format = DeviceFormat(picture.format);
  if (!picture.ok() || format == D3DFMT_UNKNOWN) return nullptr;
  const auto stored = static_cast<UINT>(picture.levels.size());
  *generate = mips == MipChain::Full && stored == 1 && Averageable(picture.format);
  // A DDS with 5 stored levels gets 1 level for Single and 5 for Full. A lone A8R8G8B8 level with
  // Full gets the whole chain and sets `generate`; a lone DXT1 level stays at 1.
  const UINT levels = mips == MipChain::Single ? 1 : *generate ? FullMipCount(picture.width, picture.height) : stored;
  return device.CreateTexture(picture.width, picture.height, levels, 0, format, D3DPOOL_MANAGED);
}

}  // namespace

TexturePtr MakePictureTexture(Device& device, const Picture& picture, MipChain mips) {
  // Must start false: CreateFor returns before writing it when the picture or its format is
  // unusable.
  bool generate = false;
  TexturePtr texture = CreateFor(device, picture, mips, &generate);
  if (!texture) return nullptr;
  // Both bounds are needed. Single can leave the picture with more levels than the texture, and a
  // generated chain gives the texture more levels than the picture.
  for (UINT i = 0; i < texture->GetLevelCount() && i < picture.levels.size(); ++i) {
    if (!Upload(*texture, i, picture.levels[i])) return nullptr;
  }
  // Comes after the uploads because the lower levels are averaged from level 0, which has to be
  // filled by then.
  if (generate) texture->GenerateMipSubLevels();
  return texture;
}

TexturePtr MakePictureTexture(Device& device, Picture&& picture, MipChain mips) {
  bool generate = false;
  TexturePtr texture = CreateFor(device, picture, mips, &generate);
  if (!texture) return nullptr;
  for (UINT i = 0; i < texture->GetLevelCount() && i < picture.levels.size(); ++i) {
    PictureLevel& level = picture.levels[i];
    // The decoder's rows are the texture's rows when the pitches agree (always, for what the decoders
    // make): the buffer itself is uploaded and freed. Otherwise row by row through LockRect.
    if (level.pitch == texture->GetLevelPitch(i) && SUCCEEDED(texture->SetLevelBytes(i, std::move(level.bytes)))) {
      // The pitch is compared first, so on a mismatch the buffer has not been given away and
      // Upload below can still read it.
      continue;
    }
    if (!Upload(*texture, i, level)) return nullptr;
  }
  if (generate) texture->GenerateMipSubLevels();
  return texture;
}

TextureInfo TextureFromMemory(Device& device, std::span<const std::uint8_t> bytes, std::uint32_t preset_width,
                              std::uint32_t preset_height) {
  // Filled from the preset up front, so both failure returns below hand back a null texture with
  // the caller's size and a matching aspect.
  TextureInfo info{nullptr, preset_width, preset_height, Aspect(preset_width, preset_height)};
  Picture picture = DecodePicture(bytes);
  if (!picture.ok()) {
    std::fprintf(stderr, "picture: %s\n", picture.error.c_str());
    return info;
  }
  // The picture is passed by rvalue reference and only its level buffers are given up, which is
  // why its format and size can still be read below, for the message and for the result.
  info.texture = MakePictureTexture(device, std::move(picture), MipChain::Single);
  if (!info.texture) {
    std::fprintf(stderr, "picture: the device made no %s texture of %u x %u\n", PictureFormatName(picture.format),
                 picture.width, picture.height);
    return info;
  }
  // The decoded size replaces the preset only once a texture exists.
  info.width = picture.width;
  info.height = picture.height;
  info.aspect = Aspect(picture.width, picture.height);
  return info;
}

TexturePtr OwnTextureFromMemory(Device& device, std::span<const std::uint8_t> bytes) {
  Picture picture = DecodePicture(bytes);
  if (!picture.ok()) {
    std::fprintf(stderr, "picture: %s\n", picture.error.c_str());
    return nullptr;
  }
  // Full keeps the mip levels a DDS brings along, where TextureFromMemory would take level 0
  // alone.
  TexturePtr texture = MakePictureTexture(device, std::move(picture), MipChain::Full);
  if (!texture) std::fprintf(stderr, "picture: the device made no %s texture\n", PictureFormatName(picture.format));
  return texture;
}
