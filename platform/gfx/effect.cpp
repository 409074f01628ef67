// Effects at run time: building each pass's program from the file's GLSL blocks, setting parameters,
// and the Begin / BeginPass / EndPass / End sequence over the device.
#include "platform/gfx/effect.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gfx/gl_program.h"

// GL side of one effect, built and released as a unit. Passes are indexed like the techniques and
// passes of the description, and the location lists run parallel to params_ and the declared
// samplers, so those orders must not change after BuildGl.
struct EffectPrograms {
  struct Pass {
    ProgramBinding binding;
    std::vector<GLint> paramLocations;    // per parameter; -1 for textures and unused ones
    std::vector<GLint> samplerLocations;  // per sampler
  };
  std::vector<std::vector<Pass>> passes;  // [technique][pass]
  std::vector<GLuint> samplers;           // sampler objects, one per declared sampler
};

namespace {

// Null for textures, which have no uniform of their own: shaders reach them through the declared
// samplers.
const char* GlslType(EffectParamType type) {
  switch (type) {
    case EffectParamType::Float: return "float";
    case EffectParamType::Float2: return "vec2";
    case EffectParamType::Float3: return "vec3";
    case EffectParamType::Float4: return "vec4";
    case EffectParamType::Matrix: return "mat4";
    case EffectParamType::Texture: break;
  }
  return nullptr;
}

// Number of floats a parameter takes, used to limit how much SetFloatArray copies; 0 for a
// texture.
std::size_t Components(EffectParamType type) {
  switch (type) {
    case EffectParamType::Float: return 1;
    case EffectParamType::Float2: return 2;
    case EffectParamType::Float3: return 3;
    case EffectParamType::Float4: return 4;
    case EffectParamType::Matrix: return 16;
    case EffectParamType::Texture: break;
  }
  return 0;
}

// Declares the built-in uniforms, the parameters and the samplers; a Float3 called tint becomes
// "uniform vec3 tint;". Both stages get the same text, so a uniform used in both has matching
// types, as linking requires.
std::string Uniforms(const EffectDesc& desc) {
  std::string s = "uniform mat4 tl_WorldViewProj;\nuniform vec2 tl_TargetSize;\nuniform bool tl_PreTransformed;\n";
  for (const EffectParamDesc& p : desc.params) {
    if (const char* type = GlslType(p.type)) s += std::string("uniform ") + type + " " + p.name + ";\n";
  }
  for (const EffectSamplerDesc& sampler : desc.samplers) s += "uniform sampler2D " + sampler.name + ";\n";
  return s;
}

// Used for passes that name no vertex block. Pre-transformed positions are taken as target pixels,
// others go through the matrix with w set to 1; both end in Direct3D clip space, which tl_ToGlClip
// then converts.
const char* const kDefaultVertexBody = R"(
void main() {
  vec4 clip = tl_PreTransformed ? tl_PixelToD3DClip(aPosition, tl_TargetSize)
                                : tl_WorldViewProj * vec4(aPosition.xyz, 1.0);
  gl_Position = tl_ToGlClip(clip);
  vDiffuse = aDiffuse;
  vTexCoord0 = aTexCoord0;
  vTexCoord1 = aTexCoord1;
}
)";

// Puts the declarations in front of the body. The version line has to come first in GLSL, and the
// clip-space helpers must precede the body that calls them.
std::string VertexSource(const EffectDesc& desc, const std::string& body) {
  std::string s = "#version 330 core\n";
  s += "in vec4 aPosition;\nin vec3 aNormal;\nin vec4 aDiffuse;\nin vec2 aTexCoord0;\nin vec2 aTexCoord1;\n";
  s += "out vec4 vDiffuse;\nout vec2 vTexCoord0;\nout vec2 vTexCoord1;\n";
  s += Uniforms(desc);
  s += kClipSpaceGlsl;
  return s + body;
}

// The inputs repeat the vertex stage's outputs by name and type, so a change to one list needs the
// same change in the other. The body writes its colour to fragColor.
std::string FragmentSource(const EffectDesc& desc, const std::string& body) {
  std::string s = "#version 330 core\n";
  s += "in vec4 vDiffuse;\nin vec2 vTexCoord0;\nin vec2 vTexCoord1;\nout vec4 fragColor;\n";
  s += Uniforms(desc);
  return s + body;
}

GLint AddressMode(DWORD value) {
  switch (value) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// GL folds the minifying and mip filters into one value: linear with point mips gives
// GL_LINEAR_MIPMAP_NEAREST. Any other mip value turns mipmapping off, so only the base level is
// sampled.
GLint MinFilter(DWORD filter, DWORD mip) {
  const bool linear = filter == D3DTEXF_LINEAR;
  if (mip == D3DTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (mip == D3DTEXF_LINEAR) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  return linear ? GL_LINEAR : GL_NEAREST;
}

}  // namespace

EffectPtr CreateEffect(Device& device, std::span<const std::uint8_t> bytes, std::string* errors) {
  std::optional<EffectDesc> desc = ParseEffect(bytes, errors);
  if (!desc) return nullptr;
  return Effect::Make(device, std::move(*desc), errors);
}

// Copies the parsed parameters into params_, where their current values then live, and registers
// the effect with the device.
EffectPtr Effect::Make(Device& device, EffectDesc desc, std::string* errors) {
  EffectPtr effect(new Effect);
  effect->device_ = &device;
  effect->desc_ = std::move(desc);
  for (const EffectParamDesc& p : effect->desc_.params) effect->params_.push_back({p, nullptr});
  device.liveEffects_.push_back(effect.get());
  // While the device is lost the programs are built at OnResetDevice or the first Begin.
  if (device.glAlive_ && !effect->BuildGl(errors)) return nullptr;
  return effect;
}

Effect::~Effect() {
  if (!device_) return;
  // The device's pointer leads into programs_, which is about to be freed.
  if (activePass_ >= 0) device_->effectProgram_ = nullptr;
  ReleaseGl();
  device_->Forget(this);
}

// Compiles every pass of every technique and makes the sampler objects. Everything is gathered in
// a local object and moved to programs_ only at the end, so a failure leaves the effect without
// programs and a later call can try again.
bool Effect::BuildGl(std::string* errors) {
  // Makes repeated calls cheap, as when OnResetDevice follows a Begin that already built them.
  if (programs_) return true;
  auto programs = std::make_unique<EffectPrograms>();
  // Hand over what is built so far if a later pass fails.
  auto giveUp = [&] {
    for (auto& technique : programs->passes) {
      for (auto& pass : technique) glDeleteProgram(pass.binding.program);
    }
    return false;
  };
  for (const EffectTechniqueDesc& technique : desc_.techniques) {
    programs->passes.emplace_back();
    for (const EffectPassDesc& pass : technique.passes) {
      std::string log;
      const std::string vertexBody = pass.vertex.empty() ? kDefaultVertexBody : desc_.blocks.at(pass.vertex);
      const GLuint program = BuildProgram(VertexSource(desc_, vertexBody),
                                          FragmentSource(desc_, desc_.blocks.at(pass.fragment)), &log);
      if (!program) {
        // Names the technique and pass in front of the log, since one effect can hold many
        // programs.
        if (errors) *errors = "technique " + technique.name + ", pass " + pass.name + ": " + log;
        return giveUp();
      }
      EffectPrograms::Pass p;
      p.binding.program = program;
      p.binding.worldViewProj = glGetUniformLocation(program, "tl_WorldViewProj");
      p.binding.targetSize = glGetUniformLocation(program, "tl_TargetSize");
      p.binding.preTransformed = glGetUniformLocation(program, "tl_PreTransformed");
      for (const Param& param : params_) {
        // Textures get -1 without a lookup, which makes Upload skip them; GL also returns -1 for
        // uniforms the linked program does not use.
        p.paramLocations.push_back(param.desc.type == EffectParamType::Texture
                                       ? -1
                                       : glGetUniformLocation(program, param.desc.name.c_str()));
      }
      // glUniform1i writes to the program in use, so this one must be current before its samplers
      // are assigned.
      glUseProgram(program);
      for (std::size_t i = 0; i < desc_.samplers.size(); ++i) {
        const GLint location = glGetUniformLocation(program, desc_.samplers[i].name.c_str());
        p.samplerLocations.push_back(location);
        // Sampler i always reads texture unit i.
        if (location >= 0) glUniform1i(location, static_cast<GLint>(i));
      }
      programs->passes.back().push_back(p);
    }
  }
  programs->samplers.resize(desc_.samplers.size());
  // Created after all the programs, so giveUp has only programs to delete.
  if (!programs->samplers.empty()) {
    glGenSamplers(static_cast<GLsizei>(programs->samplers.size()), programs->samplers.data());
  }
  for (std::size_t i = 0; i < desc_.samplers.size(); ++i) {
    const EffectSamplerDesc& s = desc_.samplers[i];
    const GLuint name = programs->samplers[i];
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, AddressMode(s.address));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, AddressMode(s.address));
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, s.filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, MinFilter(s.filter, s.mip));
  }
  programs_ = std::move(programs);
  return true;
}

// Queues programs and samplers for the device and drops the object that held them. Parameter
// values live in params_ and survive, so a rebuilt effect needs no new Set calls.
void Effect::ReleaseGl() {
  if (!programs_ || !device_) {
    programs_.reset();
    return;
  }
  // effectProgram_ points at a binding inside programs_ and would dangle after the reset below.
  if (activePass_ >= 0) device_->effectProgram_ = nullptr;
  for (auto& technique : programs_->passes) {
    for (auto& pass : technique) device_->retired_.programs.push_back(pass.binding.program);
  }
  for (GLuint sampler : programs_->samplers) device_->retired_.samplers.push_back(sampler);
  programs_.reset();
}

// Linear search by exact name. Null is the answer for an unknown name as well as for a null one.
Effect::Param* Effect::FindParam(const char* name) {
  if (!name) return nullptr;
  for (Param& p : params_) {
    if (p.desc.name == name) return &p;
  }
  return nullptr;
}

HRESULT Effect::SetTechnique(const char* name) {
  // Refused between Begin and End, because the saved states and the pass count belong to the
  // technique chosen at Begin.
  if (!name || begun_) return D3DERR_INVALIDCALL;
  for (std::size_t i = 0; i < desc_.techniques.size(); ++i) {
    if (desc_.techniques[i].name == name) {
      technique_ = i;
      return D3D_OK;
    }
  }
  return D3DERR_INVALIDCALL;
}

const char* Effect::GetCurrentTechniqueName() const { return desc_.techniques[technique_].name.c_str(); }

// Stores a shared reference, so the texture stays alive while the parameter holds it. A null
// pointer clears the parameter, and Upload then binds the device's whiteTexture_.
HRESULT Effect::SetTexture(const char* name, const TexturePtr& texture) {
  Param* p = FindParam(name);
  if (!p || p->desc.type != EffectParamType::Texture) return D3DERR_INVALIDCALL;
  p->texture = texture;
  return D3D_OK;
}

HRESULT Effect::SetFloat(const char* name, float value) { return SetFloatArray(name, &value, 1); }

HRESULT Effect::SetVector(const char* name, const D3DXVECTOR4* value) {
  if (!value) return D3DERR_INVALIDCALL;
  const float v[4] = {value->x, value->y, value->z, value->w};
  Param* p = FindParam(name);
  if (!p || p->desc.type == EffectParamType::Texture || p->desc.type == EffectParamType::Matrix) {
    return D3DERR_INVALIDCALL;
  }
  // Passes on only as many components as the parameter has: a Float3 takes x, y and z, and w is
  // ignored.
  return SetFloatArray(name, v, static_cast<UINT>(Components(p->desc.type)));
}

// Changes only the stored value; GL gets it at the next BeginPass or CommitChanges.
HRESULT Effect::SetFloatArray(const char* name, const float* values, UINT count) {
  Param* p = FindParam(name);
  if (!p || !values || p->desc.type == EffectParamType::Texture) return D3DERR_INVALIDCALL;
  // Copies the smaller of count and the parameter's size: 8 values for a Float4 store 4, while 2
  // values leave its last two components as they were.
  std::copy_n(values, std::min<std::size_t>(count, Components(p->desc.type)), p->desc.value.begin());
  return D3D_OK;
}

HRESULT Effect::SetMatrix(const char* name, const D3DXMATRIX* value) {
  Param* p = FindParam(name);
  if (!p || !value || p->desc.type != EffectParamType::Matrix) return D3DERR_INVALIDCALL;
  // Keeps the rows in memory order; Upload relies on this when it passes the matrix without
  // transposing.
  std::memcpy(p->desc.value.data(), &value->m[0][0], sizeof(float) * 16);
  return D3D_OK;
}

// Starts the current technique: builds the programs if they are not there yet, saves the render
// states its passes will change and returns the number of passes.
HRESULT Effect::Begin(UINT* passes, DWORD) {
  if (!passes || begun_ || !device_ || !device_->Drawable()) return D3DERR_INVALIDCALL;
  if (!programs_) {
    std::string errors;
    if (!BuildGl(&errors)) {
      std::fprintf(stderr, "gfx: effect does not build: %s\n", errors.c_str());
      return D3DERR_INVALIDCALL;
    }
  }
  // States are read here, before any pass sets one, so End restores the values from outside the
  // effect.
  saved_.clear();
  for (const EffectPassDesc& pass : desc_.techniques[technique_].passes) {
    for (const auto& [state, value] : pass.states) {
      const bool known = std::any_of(saved_.begin(), saved_.end(), [s = state](const auto& e) { return e.first == s; });
      // Two passes may set the same state; one saved entry is enough.
      if (known) continue;
      DWORD current = 0;
      device_->GetRenderState(state, &current);
      saved_.emplace_back(state, current);
    }
  }
  begun_ = true;
  *passes = static_cast<UINT>(desc_.techniques[technique_].passes.size());
  return D3D_OK;
}

// Applies the pass's states, makes its program the device's effect program and uploads the
// parameters. Passes cannot nest, so EndPass must come before the next one.
HRESULT Effect::BeginPass(UINT pass) {
  if (!begun_ || activePass_ >= 0 || !device_ || !programs_ ||
      pass >= desc_.techniques[technique_].passes.size()) {
    return D3DERR_INVALIDCALL;
  }
  for (const auto& [state, value] : desc_.techniques[technique_].passes[pass].states) {
    device_->SetRenderState(state, value);
  }
  // Set before Upload, which finds the pass's locations through it.
  activePass_ = static_cast<int>(pass);
  device_->effectProgram_ = &programs_->passes[technique_][pass].binding;
  Upload();
  return D3D_OK;
}

// Sends parameters changed since BeginPass; without this call, draws in the running pass keep the
// old values.
HRESULT Effect::CommitChanges() {
  if (activePass_ < 0 || !device_ || !programs_) return D3DERR_INVALIDCALL;
  Upload();
  return D3D_OK;
}

void Effect::Upload() {
  const EffectPrograms::Pass& pass = programs_->passes[technique_][static_cast<std::size_t>(activePass_)];
  // The glUniform calls below act on the program in use, so it has to be current first.
  glUseProgram(pass.binding.program);
  for (std::size_t i = 0; i < params_.size(); ++i) {
    const GLint location = pass.paramLocations[i];
    if (location < 0) continue;
    const float* v = params_[i].desc.value.data();
    switch (params_[i].desc.type) {
      case EffectParamType::Float: glUniform1fv(location, 1, v); break;
      case EffectParamType::Float2: glUniform2fv(location, 1, v); break;
      case EffectParamType::Float3: glUniform3fv(location, 1, v); break;
      case EffectParamType::Float4: glUniform4fv(location, 1, v); break;
      // Row by row, unchanged: GLSL's M * v is then Direct3D's mul(v, M).
      case EffectParamType::Matrix: glUniformMatrix4fv(location, 1, GL_FALSE, v); break;
      case EffectParamType::Texture: break;
    }
  }
  for (std::size_t i = 0; i < desc_.samplers.size(); ++i) {
    // Looked up by name at each upload, so a texture set since the last one is picked up.
    const Param* texture = FindParam(desc_.samplers[i].texture.c_str());
    const Texture* t = texture ? texture->texture.get() : nullptr;
    // GL names mean something only on the device that made them, and the name is 0 while the
    // texture has no GL side; both cases fall back to whiteTexture_.
    const bool usable = t && t->glTexture_ && t->owner_ == device_;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    glBindTexture(GL_TEXTURE_2D, usable ? t->glTexture_ : device_->whiteTexture_);
    // A bound sampler object overrides the texture's own filter and wrap settings on this unit.
    glBindSampler(static_cast<GLuint>(i), programs_->samplers[i]);
  }
}

// Render states are not restored here, so what one pass sets carries into the next unless that
// pass sets it again; End puts them back.
HRESULT Effect::EndPass() {
  if (activePass_ < 0) return D3DERR_INVALIDCALL;
  activePass_ = -1;
  if (device_) device_->effectProgram_ = nullptr;
  return D3D_OK;
}

HRESULT Effect::End() {
  if (!begun_) return D3DERR_INVALIDCALL;
  // Closes a pass left open, so the device does not keep drawing with the effect's program.
  if (activePass_ >= 0) EndPass();
  // The device binds its own textures and samplers again at its next fixed-function draw.
  if (device_) {
    for (const auto& [state, value] : saved_) device_->SetRenderState(state, value);
  }
  saved_.clear();
  begun_ = false;
  return D3D_OK;
}

// Nothing to save: parameter values are held in memory, and ReleaseGl handles the GL objects.
HRESULT Effect::OnLostDevice() { return D3D_OK; }

// Builds the programs again once GL is alive. Uniforms are not sent here, because BeginPass
// uploads them all.
HRESULT Effect::OnResetDevice() {
  if (!device_ || !device_->glAlive_) return D3DERR_INVALIDCALL;
  std::string errors;
  if (!BuildGl(&errors)) {
    std::fprintf(stderr, "gfx: effect does not build: %s\n", errors.c_str());
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}
