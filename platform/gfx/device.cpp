// The device's life: creation, the state caches with Direct3D 9's defaults, render targets, clears,
// frames, loss and reset. Drawing is in device_draw.cpp, the objects in device_objects.cpp.
#include "platform/gfx/device.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <cstdio>

#include "platform/gfx/effect.h"
#include "platform/gfx/fixed_function.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_program.h"
#include "platform/gfx/texture_format.h"

namespace {

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// SetSamplerState stores values unchecked, so anything other than MIRROR or CLAMP, WRAP and 0
// included, ends up as repeat here.
GLint AddressMode(DWORD value) {
  switch (value) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// GL folds Direct3D's separate MIN and MIP filters into one value. For example, min LINEAR with
// mip POINT gives GL_LINEAR_MIPMAP_NEAREST: smooth within a level, but no blending between levels.
GLint MinFilter(DWORD min, DWORD mip) {
  const bool linear = min == D3DTEXF_LINEAR;
  switch (mip) {
    case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default: return linear ? GL_LINEAR : GL_NEAREST;  // MIPFILTER NONE: level 0 only
  }
}

}  // namespace

// [SECTION] Creation and end

Device::Device(GlContext& context) : context_(&context) {}

// Returns null on any failure. The context has to be current before the version is asked for,
// since epoxy reads it from the current context as major * 10 + minor, so 3.3 is 33.
std::unique_ptr<Device> Device::Create(GlContext& context, const D3DPRESENT_PARAMETERS& params) {
  if (!context.MakeCurrent() || epoxy_gl_version() < 33) {
    std::fprintf(stderr, "gfx: OpenGL 3.3 is not available\n");
    return nullptr;
  }
  std::unique_ptr<Device> device(new Device(context));
  UINT width = params.BackBufferWidth, height = params.BackBufferHeight;
  // One zero is enough to replace both dimensions: 800×0 takes the drawable's width as well as its
  // height.
  if (width == 0 || height == 0) context.DrawableSize(&width, &height);
  // The GL objects come before the back buffer, and ResetStates last, because it writes to the
  // sampler objects CreateGl makes. On an early return the unique_ptr runs the destructor, which
  // releases whatever was already created.
  if (width == 0 || height == 0 || !device->CreateGl() || !device->MakeBackBuffer(width, height)) return nullptr;
  device->ResetStates();
  return device;
}

// Deleting GL names needs the context current, so that comes first. Members such as textures_ and
// backBuffer_ are destroyed after this body, by which time the live textures no longer point back
// here.
Device::~Device() {
  context_->MakeCurrent();
  ReleaseGl();
  // What is still held elsewhere stays a dead object: its destructor no longer reaches the device.
  for (Texture* t : liveTextures_) {
    t->owner_ = nullptr;
    t->lost_ = true;
  }
  for (BufferStorage* b : liveBuffers_) {
    b->owner_ = nullptr;
    b->lost_ = true;
  }
  // Effects have no lost flag to set; a null device_ is their sign that the device is gone.
  for (Effect* e : liveEffects_) e->device_ = nullptr;
}

// Makes the GL objects the device itself owns; Create and, after a loss, Reset call it. On failure
// it leaves the names it made for ReleaseGl to delete. Old errors are drained first, one flag per
// call, so that the check at the end reports this function's own errors.
bool Device::CreateGl() {
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenVertexArrays(1, &vertexArray_);
  // A core-profile context draws nothing without a bound vertex array, so this one is bound at
  // once.
  glBindVertexArray(vertexArray_);
  glGenSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
  // Sampler i is tied to texture unit i here, so ApplySamplerState later just changes parameters.
  // A bound sampler object overrides the filter and address settings stored in the texture.
  for (GLuint unit = 0; unit < samplers_.size(); ++unit) glBindSampler(unit, samplers_[unit]);
  // Rows of A8, L8 and V8U8 textures are not multiples of 4 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_DITHER);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture_);
  // glBindTexture acts on the active unit, so this sends the bind to kUploadTextureUnit instead of
  // whichever unit was active before.
  glActiveTexture(kUploadTextureUnit);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

  fixedFunction_ = std::make_unique<FixedFunctionCache>();
  // Build the program of the default states now, so that a context that cannot run it fails here.
  FixedFunctionKey key;
  // These are the operations ResetStates gives stage 0; if the defaults there change, this key has
  // to follow.
  key.stages[0].colorOp = StageOp::Modulate;
  key.stages[0].alphaOp = StageOp::SelectArg1;
  if (!fixedFunction_->Get(key) || glGetError() != GL_NO_ERROR) return false;
  // Set after the last check, so a failed creation leaves the device marked as having no GL.
  glAlive_ = true;
  return true;
}

// Releases the objects' GL resources, then the device's own, then the retired names. Own names are
// tested and zeroed, so a second run, as when a lost device is destroyed, deletes nothing twice.
void Device::ReleaseGl(EffectPrograms programs) {
  for (Texture* t : liveTextures_) t->ReleaseGl();
  for (BufferStorage* b : liveBuffers_) b->ReleaseGl();
  // Reset recreates textures and buffers but has no step for effects, so a loss that is to be
  // followed by Reset asks for their programs to be kept.
  if (programs == EffectPrograms::Release) {
    for (Effect* e : liveEffects_) e->ReleaseGl();
  }
  // Default-pool objects become lost for good here, while managed ones stay unlost so that Reset
  // can recreate them.
  LoseDefaultPoolObjects();
  if (fixedFunction_) fixedFunction_->Release();
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  // glGenSamplers fills the whole array in one call, so the first name stands for all of them.
  if (samplers_[0]) glDeleteSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
  if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
  vertexArray_ = 0;
  samplers_.fill(0);
  whiteTexture_ = 0;
  effectProgram_ = nullptr;
  DeleteRetired();
  glAlive_ = false;
}

// Marks default-pool objects lost and frees their memory; managed and already lost objects are
// skipped. When ReleaseGl is the caller, their GL side has just been released, so the objects' own
// ReleaseGl has to tolerate a second call.
void Device::LoseDefaultPoolObjects() {
  for (Texture* t : liveTextures_) {
    if (t->pool_ != D3DPOOL_DEFAULT || t->lost_) continue;
    t->ReleaseGl();
    t->lost_ = true;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // The Level records stay, so a lost texture still knows its size; Reset reads the old back
    // buffer's from there.
    for (Texture::Level& level : t->levels_) std::vector<std::uint8_t>().swap(level.bytes);
  }
  for (BufferStorage* b : liveBuffers_) {
    if (b->pool_ != D3DPOOL_DEFAULT || b->lost_) continue;
    b->ReleaseGl();
    b->lost_ = true;
    std::vector<std::uint8_t>().swap(b->bytes_);
  }
}

// The back buffer is an ordinary render-target texture, which Present copies to the window. Create
// and Reset both end up here. Saved targets are dropped because they belong to the time before
// this back buffer.
bool Device::MakeBackBuffer(UINT width, UINT height) {
  backBuffer_ = CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
  if (!backBuffer_) return false;
  renderTarget_ = backBuffer_->GetSurfaceLevel(0);
  targetStack_.clear();
  // The depth surface records a size and gets no texture, so SetRenderTarget refuses it.
  depthSurface_ = SurfacePtr(new Surface);
  depthSurface_->depthWidth_ = width;
  depthSurface_->depthHeight_ = height;
  BindTarget(*backBuffer_);
  return true;
}

// Deletes the GL names queued in retired_. The context must be current. It runs at scene start,
// after presenting, and during release and reset.
void Device::DeleteRetired() {
  if (!retired_.textures.empty()) glDeleteTextures(static_cast<GLsizei>(retired_.textures.size()), retired_.textures.data());
  if (!retired_.framebuffers.empty()) {
    glDeleteFramebuffers(static_cast<GLsizei>(retired_.framebuffers.size()), retired_.framebuffers.data());
  }
  if (!retired_.buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(retired_.buffers.size()), retired_.buffers.data());
  // GL deletes programs one at a time; it has no array form for them.
  for (GLuint program : retired_.programs) glDeleteProgram(program);
  if (!retired_.samplers.empty()) glDeleteSamplers(static_cast<GLsizei>(retired_.samplers.size()), retired_.samplers.data());
  // The queue must be emptied, because GL may hand a deleted name out again and a second pass
  // would then delete a newer object.
  retired_ = Retired{};
}

void Device::MakeCurrent() { context_->MakeCurrent(); }

void Device::Finish() { glFinish(); }

// [SECTION] States and their defaults

void Device::ResetStates() {
  // The array is indexed directly by Direct3D's state number, so BLENDOP sits in slot 171. Slots
  // not set below read back as 0.
  renderStates_.fill(0);
  renderStates_[D3DRS_ZENABLE] = D3DZB_TRUE;
  renderStates_[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  renderStates_[D3DRS_ZWRITEENABLE] = TRUE;
  renderStates_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  renderStates_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  renderStates_[D3DRS_CULLMODE] = D3DCULL_CCW;
  renderStates_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  renderStates_[D3DRS_DITHERENABLE] = FALSE;
  renderStates_[D3DRS_ALPHABLENDENABLE] = FALSE;
  renderStates_[D3DRS_SPECULARENABLE] = FALSE;
  renderStates_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  renderStates_[D3DRS_LIGHTING] = TRUE;
  renderStates_[D3DRS_AMBIENT] = 0;
  renderStates_[D3DRS_COLORVERTEX] = TRUE;
  renderStates_[D3DRS_LOCALVIEWER] = TRUE;
  renderStates_[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  // Float states travel as their bit pattern: 1.0f is stored as 0x3F800000, not as the integer 1.
  renderStates_[D3DRS_POINTSIZE] = std::bit_cast<DWORD>(1.0f);
  renderStates_[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

  for (DWORD stage = 0; stage < kMaxTextureStages; ++stage) {
    auto& s = stageStates_[stage];
    s.fill(0);
    // Only stage 0 starts active. A disabled colour operation ends the stage chain in Direct3D, so
    // stage 1 and beyond have no effect until set.
    s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage starts out reading the vertex coordinate set with its own number.
    s[D3DTSS_TEXCOORDINDEX] = stage;
    s[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
  }
  for (DWORD sampler = 0; sampler < kMaxSamplers; ++sampler) {
    auto& s = samplerStates_[sampler];
    s.fill(0);
    s[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    s[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    s[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    s[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    // Sampler states also live in GL objects, so filling the cache is not enough.
    ApplySamplerState(sampler);
  }
  world_ = view_ = projection_ = Identity();
  textureTransforms_.fill(Identity());
  // Clearing the textures here, and the stream and indices below, also drops the device's
  // references to them.
  textures_.fill(nullptr);
  light0_ = Light{};
  light0_.light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  light0_.light.Direction = {0.0f, 0.0f, 1.0f};
  material_ = D3DMATERIAL9{};
  fvf_ = 0;
  stream_ = nullptr;
  streamOffset_ = streamStride_ = 0;
  indices_ = nullptr;
}

// Pushes one sampler's cached states into its GL object.
void Device::ApplySamplerState(DWORD sampler) {
  const GLuint name = samplers_[sampler];
  // After a loss the names are 0. The setting then stays in the cache alone, until Reset makes new
  // samplers and ResetStates writes the defaults.
  if (!name) return;
  const auto& s = samplerStates_[sampler];
  glSamplerParameteri(name, GL_TEXTURE_WRAP_S, AddressMode(s[D3DSAMP_ADDRESSU]));
  glSamplerParameteri(name, GL_TEXTURE_WRAP_T, AddressMode(s[D3DSAMP_ADDRESSV]));
  glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, s[D3DSAMP_MAGFILTER] == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, MinFilter(s[D3DSAMP_MINFILTER], s[D3DSAMP_MIPFILTER]));
}

// Changes the cache and makes no GL call. The range check is needed because the enum can carry any
// DWORD, which would otherwise index past the array.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state >= renderStates_.size()) return D3DERR_INVALIDCALL;
  renderStates_[state] = value;
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const {
  if (state >= renderStates_.size() || !value) return D3DERR_INVALIDCALL;
  *value = renderStates_[state];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  // All stages have arrays of the same size, so stage 0's size bounds the type for each of them.
  if (stage >= kMaxTextureStages || type >= stageStates_[0].size()) return D3DERR_INVALIDCALL;
  stageStates_[stage][type] = value;
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const {
  if (stage >= kMaxTextureStages || type >= stageStates_[0].size() || !value) return D3DERR_INVALIDCALL;
  *value = stageStates_[stage][type];
  return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (sampler >= kMaxSamplers || type >= samplerStates_[0].size()) return D3DERR_INVALIDCALL;
  samplerStates_[sampler][type] = value;
  // Unlike render and stage states, a sampler state reaches GL immediately.
  ApplySamplerState(sampler);
  return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const {
  if (sampler >= kMaxSamplers || type >= samplerStates_[0].size() || !value) return D3DERR_INVALIDCALL;
  *value = samplerStates_[sampler][type];
  return D3D_OK;
}

// Copies the matrix, so the caller may reuse its own. States without a case leave the switch and
// are refused below.
HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD: world_ = *matrix; return D3D_OK;
    case D3DTS_VIEW: view_ = *matrix; return D3D_OK;
    case D3DTS_PROJECTION: projection_ = *matrix; return D3D_OK;
    case D3DTS_TEXTURE0: textureTransforms_[0] = *matrix; return D3D_OK;
    case D3DTS_TEXTURE1: textureTransforms_[1] = *matrix; return D3D_OK;
  }
  return D3DERR_INVALIDCALL;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DXMATRIX* matrix) const {
  if (!matrix) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD: *matrix = world_; return D3D_OK;
    case D3DTS_VIEW: *matrix = view_; return D3D_OK;
    case D3DTS_PROJECTION: *matrix = projection_; return D3D_OK;
    case D3DTS_TEXTURE0: *matrix = textureTransforms_[0]; return D3D_OK;
    case D3DTS_TEXTURE1: *matrix = textureTransforms_[1]; return D3D_OK;
  }
  return D3DERR_INVALIDCALL;
}

// Null is accepted and empties the stage. The stored pointer keeps the texture referenced until it
// is replaced, or until Reset clears the stages.
HRESULT Device::SetTexture(DWORD stage, const TexturePtr& texture) {
  if (stage >= kMaxTextureStages) return D3DERR_INVALIDCALL;
  textures_[stage] = texture;
  return D3D_OK;
}

TexturePtr Device::GetTexture(DWORD stage) const {
  // A stage out of range gives null, the same answer as an empty stage.
  return stage < kMaxTextureStages ? textures_[stage] : nullptr;
}

// There is a single light, number 0. Setting it leaves its enabled flag alone, so SetLight and
// LightEnable can come in either order.
HRESULT Device::SetLight(DWORD index, const D3DLIGHT9* light) {
  if (index != 0 || !light) return D3DERR_INVALIDCALL;
  light0_.light = *light;
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  if (index != 0) return D3DERR_INVALIDCALL;
  light0_.enabled = enable != FALSE;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  material_ = *material;
  return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf) {
  fvf_ = fvf;
  return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, const VertexBufferPtr& buffer, UINT offsetBytes, UINT stride) {
  if (stream != 0) return D3DERR_INVALIDCALL;
  stream_ = buffer;
  streamOffset_ = offsetBytes;
  streamStride_ = stride;
  return D3D_OK;
}

HRESULT Device::SetIndices(const IndexBufferPtr& buffer) {
  indices_ = buffer;
  return D3D_OK;
}

// [SECTION] Render targets and clears

void Device::BindTarget(const Texture& target) {
  // Sets both the read and the draw binding, and a viewport covering the full target. Callers
  // check that the framebuffer name is not 0, since 0 would mean the window.
  const Texture::Level& level = target.levels_[0];
  glBindFramebuffer(GL_FRAMEBUFFER, target.glFramebuffer_);
  glViewport(0, 0, static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height));
}

SurfacePtr Device::GetBackBuffer(UINT swapChain, UINT index) {
  if (swapChain != 0 || index != 0 || !backBuffer_) return nullptr;
  return backBuffer_->GetSurfaceLevel(0);
}

SurfacePtr Device::GetRenderTarget(DWORD index) { return index == 0 ? renderTarget_ : nullptr; }

HRESULT Device::SetRenderTarget(DWORD index, const SurfacePtr& surface) {
  // A target must be level 0 of a render-target texture made by this device. On refusal the
  // current target stays as it was.
  if (index != 0 || !surface || !surface->texture_ || surface->level_ != 0 ||
      !(surface->texture_->usage_ & D3DUSAGE_RENDERTARGET) || surface->texture_->owner_ != this) {
    return D3DERR_INVALIDCALL;
  }
  renderTarget_ = surface;
  // A lost target keeps its place (so that restoring the previous target still works) but draws go
  // nowhere until a live one is set.
  if (surface->texture_->glFramebuffer_) BindTarget(*surface->texture_);
  return D3D_OK;
}

HRESULT Device::PushRenderTarget(const SurfacePtr& surface) {
  // The old target is copied before SetRenderTarget overwrites it, and pushed only on success, so
  // a failed push needs no pop. With A current, pushing B leaves B current and A on the stack.
  SurfacePtr previous = renderTarget_;
  const HRESULT hr = SetRenderTarget(0, surface);
  if (SUCCEEDED(hr)) targetStack_.push_back(std::move(previous));
  return hr;
}

HRESULT Device::PopRenderTarget() {
  if (targetStack_.empty()) return D3DERR_INVALIDCALL;
  SurfacePtr previous = std::move(targetStack_.back());
  // The entry is removed before the target is set, so it is gone even if SetRenderTarget refuses
  // it.
  targetStack_.pop_back();
  return SetRenderTarget(0, previous);
}

HRESULT Device::StretchRect(const SurfacePtr& source, const RECT* sourceRect, const SurfacePtr& destination,
                            const RECT* destinationRect, D3DTEXTUREFILTERTYPE filter) {
  // Applies SetRenderTarget's conditions to either surface and gives null when one fails.
  const auto target = [this](const SurfacePtr& surface) -> const Texture* {
    if (!surface || !surface->texture_ || surface->level_ != 0 || surface->texture_->owner_ != this ||
        !(surface->texture_->usage_ & D3DUSAGE_RENDERTARGET)) {
      return nullptr;
    }
    return surface->texture_.get();
  };
  const Texture* from = target(source);
  const Texture* to = target(destination);
  // Source and destination must differ, because GL leaves overlapping blits within one buffer
  // undefined.
  if (from == nullptr || to == nullptr || from == to) return D3DERR_INVALIDCALL;
  const auto whole = [](const Texture& t) {
    RECT r;
    r.right = static_cast<LONG>(t.levels_[0].width);
    r.bottom = static_cast<LONG>(t.levels_[0].height);
    return r;
  };
  const RECT s = sourceRect != nullptr ? *sourceRect : whole(*from);
  const RECT d = destinationRect != nullptr ? *destinationRect : whole(*to);
  // Right and bottom are exclusive: in an 800×600 target, 0,0,800,600 passes and a right edge of
  // 801 fails. Empty and mirrored rectangles are refused too.
  const auto inside = [](const RECT& r, const Texture& t) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           r.right <= static_cast<LONG>(t.levels_[0].width) && r.bottom <= static_cast<LONG>(t.levels_[0].height);
  };
  if (!inside(s, *from) || !inside(d, *to)) return D3DERR_INVALIDCALL;
  // This comes after the argument checks, so a bad call gets the same error whether or not the
  // device is lost.
  if (!Drawable() || !from->glFramebuffer_ || !to->glFramebuffer_) return D3D_OK;  // lost: nothing to copy
  // Row 0 of every target is its top, so the rectangles are GL's as they are.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from->glFramebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to->glFramebuffer_);
  // At equal size each pixel maps to exactly one pixel, so nearest gives an exact copy even when
  // LINEAR was asked for.
  const bool sameSize = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
  glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                    sameSize || filter != D3DTEXF_LINEAR ? GL_NEAREST : GL_LINEAR);
  // Puts the current target back on both bindings. The blit did not touch the viewport, so
  // BindTarget is not needed.
  const Texture* bound = renderTarget_ ? renderTarget_->texture_.get() : nullptr;
  glBindFramebuffer(GL_FRAMEBUFFER, bound != nullptr ? bound->glFramebuffer_ : 0);
  return D3D_OK;
}

SurfacePtr Device::GetDepthStencilSurface() { return depthSurface_; }

HRESULT Device::SetDepthStencilSurface(const SurfacePtr& surface) {
  depthSurface_ = surface;
  return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) {
  if (count > 0 && !rects) return D3DERR_INVALIDCALL;
  // With no depth or stencil buffer, a clear of those alone succeeds and does nothing.
  if (!Drawable() || !(flags & D3DCLEAR_TARGET)) return D3D_OK;
  const Texture* target = renderTarget_ ? renderTarget_->texture_.get() : nullptr;
  if (!target || !target->glFramebuffer_) return D3D_OK;
  // Takes the channels out of 0xAARRGGBB: 0xFF336699 becomes red 0.2, green 0.4, blue 0.6, alpha
  // 1.0.
  glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
               static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
  if (count == 0) {
    glClear(GL_COLOR_BUFFER_BIT);
    return D3D_OK;
  }
  // Row 0 of every target is its top, so Direct3D's rectangles are GL's scissor boxes as they are.
  glEnable(GL_SCISSOR_TEST);
  for (DWORD i = 0; i < count; ++i) {
    const D3DRECT& r = rects[i];
    // A negative size would make glScissor fail and keep the previous box, so the clear would hit
    // the wrong area.
    if (r.x2 <= r.x1 || r.y2 <= r.y1) continue;
    // Corners become origin and size: 10,20,110,70 is a box at 10,20 measuring 100×50.
    glScissor(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Left on, the scissor box would also clip later draws and blits.
  glDisable(GL_SCISSOR_TEST);
  return D3D_OK;
}

HRESULT Device::ReadSurface(const SurfacePtr& surface, FramePixels* pixels) {
  if (!pixels || !surface || !surface->texture_ || !surface->texture_->glFramebuffer_ || !Drawable()) {
    return D3DERR_INVALIDCALL;
  }
  const Texture& t = *surface->texture_;
  pixels->width = t.levels_[0].width;
  pixels->height = t.levels_[0].height;
  // Widening to size_t comes first, so the product is not computed in 32 bits. An 800×600 surface
  // takes 1,920,000 bytes.
  pixels->rgba.assign(std::size_t{pixels->width} * pixels->height * 4, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.glFramebuffer_);
  glReadPixels(0, 0, static_cast<GLsizei>(pixels->width), static_cast<GLsizei>(pixels->height), GL_RGBA,
               GL_UNSIGNED_BYTE, pixels->rgba.data());
  // Only the read binding was moved, so only that one is put back.
  if (renderTarget_ && renderTarget_->texture_) glBindFramebuffer(GL_READ_FRAMEBUFFER, renderTarget_->texture_->glFramebuffer_);
  if (t.format_ == D3DFMT_X8R8G8B8) {
    // The X in X8R8G8B8 carries no meaning, so every fourth byte, the alpha, is made opaque.
    for (std::size_t i = 3; i < pixels->rgba.size(); i += 4) pixels->rgba[i] = 255;
  }
  return D3D_OK;
}

// [SECTION] Frames

HRESULT Device::BeginScene() {
  // Scenes do not nest; a second BeginScene before EndScene is refused.
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  // A scene may begin while the device is lost, but then there is nothing GL can delete.
  if (glAlive_) DeleteRetired();
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

HRESULT Device::Present(const RECT*, const RECT*, void*, const void*) {
  // This is how a frame loop learns of a loss; it then polls TestCooperativeLevel until Reset is
  // allowed.
  if (!Drawable()) return D3DERR_DEVICELOST;
  if (context_->HasWindow()) {
    UINT width = 0, height = 0;
    // The size is asked for on each frame, so a resized window shows a scaled picture even without
    // a Reset.
    context_->DrawableSize(&width, &height);
    const Texture::Level& level = backBuffer_->levels_[0];
    // The back buffer's row 0 is the top of the picture; the window's is its bottom.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer_->glFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Destination y runs from height down to 0, which flips the picture: in a 600-pixel window,
    // row 0 lands at the top edge, y = 600.
    glBlitFramebuffer(0, 0, static_cast<GLint>(level.width), static_cast<GLint>(level.height), 0,
                      static_cast<GLint>(height), static_cast<GLint>(width), 0, GL_COLOR_BUFFER_BIT,
                      width == level.width && height == level.height ? GL_NEAREST : GL_LINEAR);
    context_->SwapBuffers();
    // The blit left the window bound for drawing, so the next draws need their target and viewport
    // back.
    if (renderTarget_ && renderTarget_->texture_ && renderTarget_->texture_->glFramebuffer_) {
      BindTarget(*renderTarget_->texture_);
    }
  } else {
    context_->SwapBuffers();
  }
  DeleteRetired();
  return D3D_OK;
}

// [SECTION] Loss and reset

HRESULT Device::TestCooperativeLevel() {
  // After a loss the first call answers DEVICELOST and moves on; later calls answer DEVICENOTRESET
  // until Reset succeeds. A polling caller thus sees both of Direct3D's stages.
  switch (cooperative_) {
    case Cooperative::Operational: return D3D_OK;
    case Cooperative::LostFresh: cooperative_ = Cooperative::NotReset; return D3DERR_DEVICELOST;
    case Cooperative::NotReset: return D3DERR_DEVICENOTRESET;
  }
  return D3D_OK;
}

void Device::ProvokeDeviceLoss() {
  // A second loss before Reset is ignored, since the GL contents to save are already gone.
  if (cooperative_ != Cooperative::Operational) return;
  // Managed textures live in GL alone: bring them into system memory while GL is still there.
  for (Texture* t : liveTextures_) t->SaveCopies();
  ReleaseGl(EffectPrograms::Keep);
  cooperative_ = Cooperative::LostFresh;
}

// Works both after a loss and on a live device, for instance to change the size. All states return
// to their defaults, so the caller has to set its own again.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
  if (!params) return D3DERR_INVALIDCALL;
  UINT width = params->BackBufferWidth, height = params->BackBufferHeight;
  if (width == 0 || height == 0) context_->DrawableSize(&width, &height);
  // Last resort for the size: the old back buffer's, which survives a loss. It has to be read
  // before backBuffer_ is dropped below.
  if ((width == 0 || height == 0) && backBuffer_) {
    width = backBuffer_->levels_[0].width;
    height = backBuffer_->levels_[0].height;
  }
  if (width == 0 || height == 0) return D3DERR_INVALIDCALL;

  context_->MakeCurrent();
  // A scene left open by the caller ends here, so the next BeginScene succeeds.
  inScene_ = false;
  // Direct3D wants every default-pool object released before Reset; whatever is still held is lost.
  LoseDefaultPoolObjects();
  backBuffer_ = nullptr;
  renderTarget_ = nullptr;
  targetStack_.clear();
  textures_.fill(nullptr);
  stream_ = nullptr;
  indices_ = nullptr;

  // On a live device this is skipped, and managed textures and buffers keep their GL objects.
  if (!glAlive_) {
    if (!CreateGl()) {
      // Clears away the partial creation. cooperative_ is unchanged, so the device still reports
      // its loss and Reset can be tried again.
      ReleaseGl();
      return D3DERR_NOTAVAILABLE;
    }
    // Managed objects come back from their system-memory copies (textures drop theirs once uploaded).
    for (Texture* t : liveTextures_) {
      // One texture that cannot be recreated is marked lost, and the reset goes on with the
      // others.
      if (!t->lost_ && !t->CreateGl()) {
        t->ReleaseGl();
        t->lost_ = true;
      }
    }
    for (BufferStorage* b : liveBuffers_) {
      if (!b->lost_) b->CreateGl();
    }
  }
  DeleteRetired();
  cooperative_ = Cooperative::Operational;
  if (!MakeBackBuffer(width, height)) return D3DERR_NOTAVAILABLE;
  ResetStates();
  return D3D_OK;
}

// [SECTION] Bookkeeping of live objects

void Device::Forget(Texture* texture) { std::erase(liveTextures_, texture); }
// The live lists hold plain pointers that own nothing, so an object has to be taken out before its
// memory goes, or the loops in ReleaseGl and Reset would follow a dangling pointer. Forgetting an
// object that is not listed does nothing.
void Device::Forget(BufferStorage* buffer) { std::erase(liveBuffers_, buffer); }
void Device::Forget(Effect* effect) { std::erase(liveEffects_, effect); }
