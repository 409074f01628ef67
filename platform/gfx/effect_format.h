// Our effect file format, read into plain data. The format is described at the top of
// effect_format.cpp. Nothing here touches GL, so the reader can be tried on any bytes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/d3d9_types.h"

enum class EffectParamType { Texture, Float, Float2, Float3, Float4, Matrix };

struct EffectParamDesc {
  std::string name;
  EffectParamType type = EffectParamType::Float;
  std::array<float, 16> value{};  // the default; a matrix is row by row, as D3DXMATRIX
};

struct EffectSamplerDesc {
  std::string name;     // the GLSL sampler2D
  std::string texture;  // the texture parameter it reads
  DWORD address = D3DTADDRESS_WRAP;
  DWORD filter = D3DTEXF_LINEAR;  // minification and magnification
  DWORD mip = D3DTEXF_NONE;
};

struct EffectPassDesc {
  std::string name;
  std::string vertex;    // GLSL block; empty: the fixed-function transform
  std::string fragment;  // GLSL block
  std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> states;
};

struct EffectTechniqueDesc {
  std::string name;
  std::vector<EffectPassDesc> passes;
};

struct EffectDesc {
  std::vector<EffectParamDesc> params;
  std::vector<EffectSamplerDesc> samplers;
  std::vector<EffectTechniqueDesc> techniques;
  std::map<std::string, std::string> blocks;  // GLSL by block name
};

// The first line every effect file starts with.
inline constexpr const char* kEffectMagic = "tessaloom-effect 1";

// Null when the bytes are not our format or break one of its rules; `error` (optional) says which line.
std::optional<EffectDesc> ParseEffect(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
