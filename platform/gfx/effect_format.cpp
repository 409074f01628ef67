// Our effect file format.
//
// An effect file is UTF-8 text. Its first line is exactly
//
//     tessaloom-effect 1
//
// and bytes that do not begin so (a compiled effect from another toolchain, say) are not an effect of
// ours: creation fails and the caller falls back. Outside GLSL blocks every line is one declaration;
// blank lines and lines starting with // are skipped. Words are separated by spaces or tabs.
//
//   parameter <type> <Name> [default values]
//       type is texture, float, float2, float3, float4 or matrix (4 × 4). Scene code sets it by name
//       (SetTexture, SetFloat, SetVector / SetFloatArray, SetMatrix). Every parameter but a texture is
//       a GLSL uniform of the same name: float, vec2, vec3, vec4, mat4. Defaults are 0 unless given, a
//       matrix row by row (16 numbers). A texture parameter has no uniform: a sampler reads it.
//
//   sampler <Name> <TextureParameter> [address=wrap|mirror|clamp] [filter=point|linear]
//                                     [mip=none|point|linear]
//       A GLSL `uniform sampler2D <Name>` that reads the texture parameter, with these sampler states
//       (defaults: wrap, linear, none). A texture parameter left unset (or set to a missing texture)
//       reads as opaque white, so a mask that is missing masks nothing out.
//
//   technique <Name>
//       Starts a technique; the first one is current until SetTechnique picks another.
//
//   pass <Name> fragment=<Block> [vertex=<Block>]
//       A pass of the technique above it. Without vertex=, the pass uses the fixed-function transform:
//       positions go through the device's world × view × projection (or are pixels when the vertices
//       are pre-transformed), and the vertex colour and both coordinate pairs pass through.
//
//   state <RenderState> <Value>
//       A render state the pass above it sets; End() puts back what Begin() found. States:
//       ALPHABLENDENABLE (TRUE, FALSE), SRCBLEND and DESTBLEND (ZERO, ONE, SRCALPHA, INVSRCALPHA,
//       INVSRCCOLOR),
//       BLENDOP (ADD, MAX), CULLMODE (NONE, CW, CCW). A number is taken as the state's value.
//
//   glsl <Block>
//   ...
//   end
//       A GLSL block: the body of a vertex or fragment stage (functions and main), up to a line that
//       is just `end`. The device puts in front of it `#version 330 core`, the uniforms of every
//       parameter and sampler, and these:
//         uniform mat4 tl_WorldViewProj;   world × view × projection of the device
//         uniform vec2 tl_TargetSize;      the render target in pixels
//         uniform bool tl_PreTransformed;  the vertices are x, y in pixels, z, rhw
//       A fragment stage reads `in vec4 vDiffuse; in vec2 vTexCoord0; in vec2 vTexCoord1;` and writes
//       `out vec4 fragColor`. A vertex stage reads `aPosition` (vec4), `aNormal`, `aDiffuse`,
//       `aTexCoord0`, `aTexCoord1`, writes those three outputs and gl_Position, and may use
//       `tl_ToGlClip(clip)` to turn a Direct3D clip position (0 ≤ z ≤ w) into GL's and
//       `tl_PixelToD3DClip(aPosition, tl_TargetSize)` for pre-transformed vertices.
//       Matrices arrive as Direct3D stores them, so `M * v` in GLSL is Direct3D's mul(v, M).
//
// Names are GLSL identifiers and are unique across parameters, samplers and blocks. Anything else
// (an unknown word, a missing block, a sampler on a parameter that is not a texture) makes the file
// invalid.
//
// Example:
//
//     tessaloom-effect 1
//     parameter texture Background
//     parameter float multiplier 1
//     sampler BackGroundSampler Background address=clamp
//     technique Main
//     pass P0 fragment=Brighten
//     state ALPHABLENDENABLE FALSE
//     glsl Brighten
//     void main() { fragColor = texture(BackGroundSampler, vTexCoord0) * multiplier; }
//     end
#include "platform/gfx/effect_format.h"

#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool IsIdentifier(const std::string& name) {
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (char c : name) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  return name.rfind("gl_", 0) != 0 && name.rfind("tl_", 0) != 0 && name.find("__") == std::string::npos;
}

bool ParseNumber(const std::string& text, float* value) {
  char* end = nullptr;
  *value = std::strtof(text.c_str(), &end);
  return end && end != text.c_str() && *end == '\0';
}

std::optional<EffectParamType> ParamType(const std::string& word) {
  if (word == "texture") return EffectParamType::Texture;
  if (word == "float") return EffectParamType::Float;
  if (word == "float2") return EffectParamType::Float2;
  if (word == "float3") return EffectParamType::Float3;
  if (word == "float4") return EffectParamType::Float4;
  if (word == "matrix") return EffectParamType::Matrix;
  return std::nullopt;
}

std::size_t ValueCount(EffectParamType type) {
  switch (type) {
    case EffectParamType::Texture: return 0;
    case EffectParamType::Float: return 1;
    case EffectParamType::Float2: return 2;
    case EffectParamType::Float3: return 3;
    case EffectParamType::Float4: return 4;
    case EffectParamType::Matrix: return 16;
  }
  return 0;
}

std::optional<DWORD> SamplerValue(const std::string& word, bool address) {
  if (address) {
    if (word == "wrap") return D3DTADDRESS_WRAP;
    if (word == "mirror") return D3DTADDRESS_MIRROR;
    if (word == "clamp") return D3DTADDRESS_CLAMP;
    return std::nullopt;
  }
  if (word == "none") return D3DTEXF_NONE;
  if (word == "point") return D3DTEXF_POINT;
  if (word == "linear") return D3DTEXF_LINEAR;
  return std::nullopt;
}

struct StateName {
  const char* name;
  D3DRENDERSTATETYPE state;
};
constexpr StateName kStates[] = {
    {"ALPHABLENDENABLE", D3DRS_ALPHABLENDENABLE}, {"SRCBLEND", D3DRS_SRCBLEND}, {"DESTBLEND", D3DRS_DESTBLEND},
    {"BLENDOP", D3DRS_BLENDOP},                   {"CULLMODE", D3DRS_CULLMODE},
};

struct ValueName {
  const char* name;
  D3DRENDERSTATETYPE state;  // the state the name belongs to
  DWORD value;
};
constexpr ValueName kValues[] = {
    {"TRUE", D3DRS_ALPHABLENDENABLE, TRUE},
    {"FALSE", D3DRS_ALPHABLENDENABLE, FALSE},
    {"ZERO", D3DRS_SRCBLEND, D3DBLEND_ZERO},
    {"ONE", D3DRS_SRCBLEND, D3DBLEND_ONE},
    {"SRCALPHA", D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {"INVSRCALPHA", D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA},
    {"INVSRCCOLOR", D3DRS_SRCBLEND, D3DBLEND_INVSRCCOLOR},
    {"ADD", D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {"MAX", D3DRS_BLENDOP, D3DBLENDOP_MAX},
    {"NONE", D3DRS_CULLMODE, D3DCULL_NONE},
    {"CW", D3DRS_CULLMODE, D3DCULL_CW},
    {"CCW", D3DRS_CULLMODE, D3DCULL_CCW},
};

std::optional<DWORD> StateValue(D3DRENDERSTATETYPE state, const std::string& word) {
  // SRCBLEND and DESTBLEND share their value names.
  const D3DRENDERSTATETYPE family = state == D3DRS_DESTBLEND ? D3DRS_SRCBLEND : state;
  for (const ValueName& v : kValues) {
    if (v.state == family && word == v.name) return v.value;
  }
  char* end = nullptr;
  const unsigned long number = std::strtoul(word.c_str(), &end, 0);
  if (end && end != word.c_str() && *end == '\0') return static_cast<DWORD>(number);
  return std::nullopt;
}

// Splits `key=value`; false when the word has no '='.
bool KeyValue(const std::string& word, std::string* key, std::string* value) {
  const std::size_t at = word.find('=');
  if (at == std::string::npos) return false;
  *key = word.substr(0, at);
  *value = word.substr(at + 1);
  return true;
}

}  // namespace

std::optional<EffectDesc> ParseEffect(std::span<const std::uint8_t> bytes, std::string* error) {
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  int lineNumber = 0;
  auto fail = [&](const std::string& why) -> std::optional<EffectDesc> {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
    return std::nullopt;
  };
  if (text.find('\0') != std::string::npos) return fail("not text");

  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  lineNumber = 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line != kEffectMagic) return fail("not an effect of ours (the first line is not \"" + std::string(kEffectMagic) + "\")");

  EffectDesc desc;
  std::set<std::string> names;
  auto newName = [&names](const std::string& name) { return IsIdentifier(name) && names.insert(name).second; };
  std::string block;  // name of the GLSL block being read, empty outside
  std::string blockText;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!block.empty()) {
      if (Words(line) == std::vector<std::string>{"end"}) {
        desc.blocks[block] = blockText;
        block.clear();
      } else {
        blockText += line + "\n";
      }
      continue;
    }
    const std::vector<std::string> w = Words(line);
    if (w.empty() || w[0].rfind("//", 0) == 0) continue;

    if (w[0] == "parameter") {
      if (w.size() < 3) return fail("parameter needs a type and a name");
      const auto type = ParamType(w[1]);
      if (!type) return fail("unknown parameter type '" + w[1] + "'");
      if (!newName(w[2])) return fail("'" + w[2] + "' is not a new name");
      EffectParamDesc param{w[2], *type, {}};
      if (w.size() - 3 > ValueCount(*type)) return fail("too many default values");
      for (std::size_t i = 3; i < w.size(); ++i) {
        if (!ParseNumber(w[i], &param.value[i - 3])) return fail("'" + w[i] + "' is not a number");
      }
      desc.params.push_back(param);
    } else if (w[0] == "sampler") {
      if (w.size() < 3) return fail("sampler needs a name and a texture parameter");
      if (!newName(w[1])) return fail("'" + w[1] + "' is not a new name");
      EffectSamplerDesc sampler{w[1], w[2]};
      bool isTexture = false;
      for (const EffectParamDesc& p : desc.params) isTexture |= p.name == w[2] && p.type == EffectParamType::Texture;
      if (!isTexture) return fail("'" + w[2] + "' is not a texture parameter declared above");
      for (std::size_t i = 3; i < w.size(); ++i) {
        std::string key, value;
        if (!KeyValue(w[i], &key, &value)) return fail("expected key=value, got '" + w[i] + "'");
        const auto v = SamplerValue(value, key == "address");
        if (!v || (key != "address" && key != "filter" && key != "mip") || (key == "filter" && *v == D3DTEXF_NONE)) {
          return fail("bad sampler setting '" + w[i] + "'");
        }
        (key == "address" ? sampler.address : key == "filter" ? sampler.filter : sampler.mip) = *v;
      }
      desc.samplers.push_back(sampler);
    } else if (w[0] == "technique") {
      if (w.size() != 2) return fail("technique needs one name");
      for (const EffectTechniqueDesc& t : desc.techniques) {
        if (t.name == w[1]) return fail("technique '" + w[1] + "' twice");
      }
      desc.techniques.push_back({w[1], {}});
    } else if (w[0] == "pass") {
      if (desc.techniques.empty()) return fail("pass outside a technique");
      if (w.size() < 3) return fail("pass needs a name and fragment=");
      EffectPassDesc pass{w[1], "", "", {}};
      for (std::size_t i = 2; i < w.size(); ++i) {
        std::string key, value;
        if (!KeyValue(w[i], &key, &value) || (key != "vertex" && key != "fragment") || value.empty()) {
          return fail("bad pass setting '" + w[i] + "'");
        }
        (key == "vertex" ? pass.vertex : pass.fragment) = value;
      }
      if (pass.fragment.empty()) return fail("pass without fragment=");
      desc.techniques.back().passes.push_back(pass);
    } else if (w[0] == "state") {
      if (desc.techniques.empty() || desc.techniques.back().passes.empty()) return fail("state outside a pass");
      if (w.size() != 3) return fail("state needs a name and a value");
      const StateName* found = nullptr;
      for (const StateName& s : kStates) {
        if (w[1] == s.name) found = &s;
      }
      if (!found) return fail("unknown state '" + w[1] + "'");
      const auto value = StateValue(found->state, w[2]);
      if (!value) return fail("bad value '" + w[2] + "' for " + w[1]);
      desc.techniques.back().passes.back().states.emplace_back(found->state, *value);
    } else if (w[0] == "glsl") {
      if (w.size() != 2 || !newName(w[1])) return fail("glsl needs one new name");
      block = w[1];
      blockText = "#line " + std::to_string(lineNumber + 1) + "\n";
    } else {
      return fail("unknown declaration '" + w[0] + "'");
    }
  }
  if (!block.empty()) return fail("glsl block '" + block + "' has no end");
  if (desc.techniques.empty()) return fail("no technique");
  for (const EffectTechniqueDesc& t : desc.techniques) {
    if (t.passes.empty()) return fail("technique '" + t.name + "' has no pass");
    for (const EffectPassDesc& p : t.passes) {
      if (!desc.blocks.contains(p.fragment)) return fail("no glsl block '" + p.fragment + "'");
      if (!p.vertex.empty() && !desc.blocks.contains(p.vertex)) return fail("no glsl block '" + p.vertex + "'");
    }
  }
  return desc;
}
