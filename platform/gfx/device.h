// The graphics device: a Direct3D 9-shaped device over OpenGL 3.3 core, so that scene code written from
// a Direct3D 9 description reads the same (`device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE)`).
//
// Call order per frame:
//   TestCooperativeLevel() → D3D_OK: draw; D3DERR_DEVICELOST: skip the frame; D3DERR_DEVICENOTRESET: the
//   caller drops its default-pool objects, calls Reset(), and makes them again.
//   BeginScene() → Set*State / SetTransform / SetTexture / SetFVF / SetStreamSource / Draw* → EndScene()
//   → Present().
//
// What the device keeps (and what scene code may rely on, as it did on Direct3D 9):
//   - Render, texture-stage and sampler states start at Direct3D 9's defaults and stay as set: they leak
//     from one draw and one frame to the next. Reset() puts them back to the defaults.
//   - Textures bound with SetTexture, the stream source and the index buffer are held (shared) until
//     replaced. Every draw reads the current states; nothing is baked.
//   - Picture rows go top first everywhere: v = 0 is the top row of every texture, render targets
//     included, and row 0 of a read-back frame is the top of the screen.
//   - Matrices are Direct3D's (row vectors, v' = v × M), clip depth is Direct3D's [0, w].
//   - Setting a render target resets the viewport to the whole target. There is no other viewport.
//
// Making a texture from pixels (the path picture and mesh loaders use):
//   TexturePtr tex = device.CreateTexture(w, h, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
//   for each level: D3DLOCKED_RECT lr; tex->LockRect(level, &lr, nullptr, 0);
//                   copy the level's rows, top row first, each lr.Pitch bytes apart (rows of 4×4 blocks
//                   for DXT1/3/5); tex->UnlockRect(level);
//   Texel layouts are Direct3D's: A8R8G8B8 / X8R8G8B8 are bytes B, G, R, A (X ignored, read as 255);
//   A8 and L8 one byte; V8U8 is U then V as signed bytes; V16U16 is U then V as signed 16-bit words.
//   levels = 0 makes the full chain down to 1 × 1. GenerateMipSubLevels() fills levels 1.. from level 0
//   for the 8-bit formats when the loader has only level 0.
//   A R8G8B8 request gives an X8R8G8B8 texture (4 bytes per texel), as Direct3D 9 hardware did.
//
// Ownership: every object is a std::shared_ptr handle. A null handle means "missing": creation that
// fails returns null (never throws), and a draw with a missing texture samples as Direct3D 9 does for a
// stage without a texture (the stage passes its current colour on). Objects may outlive the device;
// they are then dead (Lock fails, drawing skips them). GL names never leave platform/gfx.
//
// Device loss: ProvokeDeviceLoss() stands in for the screen being taken away. From then on drawing does
// nothing, TestCooperativeLevel() answers DEVICELOST once and then DEVICENOTRESET, and every GL object
// but the effects' programs is gone. Reset() rebuilds: managed objects come back with their contents;
// default-pool objects (render targets, dynamic buffers) stay lost for good: Lock fails and drawing skips
// them until they are made again. Effects keep their programs, as Direct3D keeps shaders through a
// reset: the GL context outlives the loss, and compiling every program again was the slowest part of a
// reset on a software renderer, whose compiler kept tens of MiB more after every round of it.
//
// Texture memory: a texture's pixels live in GL only. A level has a system-memory copy while it is locked
// (LockRect reads the level back from GL first when GL holds it), while GL is gone (ProvokeDeviceLoss reads
// the managed textures back before it lets GL go; Reset uploads and drops those copies), and for the
// signed formats and dynamic textures, which keep theirs for good. Pictures are hundreds of MiB, so one
// copy in the driver is all they get.
//
// Threads: one. Every call expects the device's GL context to be current; with several devices, call
// MakeCurrent() on the one about to be used.
//
// Does not: test or write depth (the ZENABLE family is kept but never acts; the scene code never draws
// with depth), present to a window by itself (Present hands the frame to the context provider), clip
// against user planes, do fog, or emulate any state, texture operation or format not named in
// d3d9_types.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/d3d9_types.h"
#include "platform/gfx/frame_pixels.h"
#include "platform/math/d3dx_math.h"

class Device;
class GlContext;
class Effect;
struct FixedFunctionCache;
struct ProgramBinding;
struct VertexLayout;

class Texture;
class Surface;
class VertexBuffer;
class IndexBuffer;
using TexturePtr = std::shared_ptr<Texture>;
using SurfacePtr = std::shared_ptr<Surface>;
using VertexBufferPtr = std::shared_ptr<VertexBuffer>;
using IndexBufferPtr = std::shared_ptr<IndexBuffer>;

// [SECTION] Textures and surfaces

class Texture : public std::enable_shared_from_this<Texture> {
 public:
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Locks one level for writing (or reading, with D3DLOCK_READONLY). `rect` null locks the whole level;
  // otherwise pBits points at its top-left texel (block for DXT). Render targets cannot be locked.
  // Pair every LockRect with an UnlockRect of the same level; the upload happens there.
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockRect(UINT level);
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
  DWORD GetLevelCount() const { return static_cast<DWORD>(levels_.size()); }
  // The level as a surface, for SetRenderTarget (level 0 of a render target) or its size. Null when out
  // of range.
  SurfacePtr GetSurfaceLevel(UINT level);
  // Fills levels 1.. with 2 × 2 box averages of the level above. A8R8G8B8, X8R8G8B8, A8 and L8 only.
  void GenerateMipSubLevels();
  // Ours: the whole level from `bytes` (rows of GetLevelPitch bytes, top first), which the texture takes
  // over, uploads and frees; a loader's decoded buffer so becomes the upload source without a copy.
  // INVALIDCALL (bytes left alone) when the size is not pitch × rows, the level is locked, or the texture
  // is a render target or lost.
  HRESULT SetLevelBytes(UINT level, std::vector<std::uint8_t>&& bytes);
  // Ours: rows first_row … first_row + row_count − 1 of a level from `bytes` (row_count rows of
  // GetLevelPitch bytes), uploaded at once without a system-memory copy of the level, so that a large
  // picture can go up a band at a time over several frames. Uncompressed formats only; INVALIDCALL for
  // rows outside the level, a locked level or a render target.
  HRESULT WriteLevelRows(UINT level, UINT first_row, UINT row_count, const std::uint8_t* bytes);
  // Ours: bytes per row of a level as LockRect gives it (rows of 4×4 blocks for DXT); 0 when out of range.
  UINT GetLevelPitch(UINT level) const { return level < levels_.size() ? levels_[level].pitch : 0; }

  // Ours: true once the object can no longer be drawn (default pool after a loss, or device gone).
  bool IsLost() const { return lost_; }

 private:
  friend class Device;
  friend class Effect;
  struct Level {
    UINT width = 0;                  // texels
    UINT height = 0;                 // texels
    UINT pitch = 0;                  // bytes per row (of texels, or of 4×4 blocks)
    UINT rows = 0;                   // rows of texels, or of blocks
    std::vector<std::uint8_t> bytes; // system-memory copy, when there is one (see "Texture memory")
    bool defined = false;            // GL's storage holds the level's contents (written at least once)
    bool locked = false;
    bool readOnlyLock = false;
  };
  Texture() = default;
  bool CreateGl();   // allocates the GL texture (and framebuffer) and uploads the copies
  void ReleaseGl();  // hands the GL names back to the device
  void UploadLevel(UINT level);
  bool FillCopy(UINT level);      // gives the level a system-memory copy: read back from GL, or zeros
  void DropCopy(UINT level);      // frees the copy once GL holds the level, unless the texture keeps it
  void SaveCopies();              // copies of every level GL holds, before GL goes

  Device* owner_ = nullptr;  // null once the device is gone
  D3DFORMAT format_ = D3DFMT_UNKNOWN;
  DWORD usage_ = 0;
  D3DPOOL pool_ = D3DPOOL_MANAGED;
  std::vector<Level> levels_;
  unsigned glTexture_ = 0;      // GL name, 0 when none
  unsigned glFramebuffer_ = 0;  // render targets only
  bool lost_ = false;
  bool keepsCopies_ = false;    // signed formats and dynamic textures keep their copies resident
};

// A level of a texture, the back buffer, or the (never used) depth buffer. Holds its texture alive.
class Surface {
 public:
  HRESULT GetDesc(D3DSURFACE_DESC* desc) const;

 private:
  friend class Device;
  friend class Texture;
  TexturePtr texture_;  // null for the depth surface
  UINT level_ = 0;
  UINT depthWidth_ = 0, depthHeight_ = 0;  // depth surface only
};

// [SECTION] Buffers

// What vertex and index buffers share: the bytes in system memory, their GL buffer, and the locks.
class BufferStorage {
 public:
  ~BufferStorage();
  BufferStorage(const BufferStorage&) = delete;
  BufferStorage& operator=(const BufferStorage&) = delete;

  // `size` 0 locks from `offset` to the end. The bytes are uploaded at Unlock (unless READONLY). Locks
  // may nest; the upload happens at the last Unlock and covers every range locked.
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT Unlock();
  bool IsLost() const { return lost_; }

 protected:
  friend class Device;
  explicit BufferStorage(bool index) : index_(index) {}
  void CreateGl();
  void ReleaseGl();

  Device* owner_ = nullptr;  // null once the device is gone
  D3DPOOL pool_ = D3DPOOL_MANAGED;
  DWORD usage_ = 0;
  std::vector<std::uint8_t> bytes_;  // system-memory copy; freed when lost
  UINT length_ = 0;                  // bytes
  unsigned glBuffer_ = 0;
  int lockCount_ = 0;
  UINT dirtyBegin_ = 0, dirtyEnd_ = 0;  // bytes to upload at the last Unlock
  bool index_;                          // bound as an element array
  bool lost_ = false;
};

class VertexBuffer : public BufferStorage {
 public:
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) const;

 private:
  friend class Device;
  VertexBuffer() : BufferStorage(false) {}
  DWORD fvf_ = 0;
};

// 16-bit indices (D3DFMT_INDEX16).
class IndexBuffer : public BufferStorage {
 public:
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) const;

 private:
  friend class Device;
  IndexBuffer() : BufferStorage(true) {}
};

// [SECTION] The device

inline constexpr DWORD kMaxTextureStages = 8;  // stages 0 and 1 draw; the rest are kept
inline constexpr DWORD kMaxSamplers = 8;
inline constexpr UINT kMaxTextureSide = 16384;  // CreateTexture makes nothing wider or taller

class Device {
 public:
  // A device drawing through `context`, which must be current and must outlive the device. The back
  // buffer has the size in `params` (0 × 0: the context's drawable size). Null when the context lacks
  // OpenGL 3.3 or the fixed-function program does not build.
  static std::unique_ptr<Device> Create(GlContext& context, const D3DPRESENT_PARAMETERS& params);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // [SECTION] Frames and device loss
  HRESULT TestCooperativeLevel();
  // New back-buffer size (0 × 0: the context's drawable size), states back to their defaults, textures,
  // streams and indices unbound, the back buffer as render target, the target stack emptied. Every
  // default-pool object still alive is lost.
  HRESULT Reset(D3DPRESENT_PARAMETERS* params);
  HRESULT BeginScene();
  HRESULT EndScene();
  // Hands the back buffer to the context provider (a window shows it; headless waits for the frame).
  HRESULT Present(const RECT* source = nullptr, const RECT* dest = nullptr, void* window = nullptr,
                  const void* dirtyRegion = nullptr);

  // [SECTION] Objects
  // Pools: D3DPOOL_MANAGED survives loss; D3DPOOL_DEFAULT does not. D3DUSAGE_RENDERTARGET needs
  // D3DPOOL_DEFAULT, one level and A8R8G8B8 or X8R8G8B8. Formats: A8R8G8B8, X8R8G8B8, R8G8B8 (made as
  // X8R8G8B8), A8, L8, V8U8, V16U16, DXT1, DXT3, DXT5.
  TexturePtr CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  VertexBufferPtr CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  // D3DFMT_INDEX16 only.
  IndexBufferPtr CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);

  // [SECTION] Render targets
  SurfacePtr GetBackBuffer(UINT swapChain = 0, UINT index = 0);
  SurfacePtr GetRenderTarget(DWORD index);
  // Binds level 0 of a render-target texture, or the back buffer, and sets the viewport to all of it.
  // Only index 0 exists.
  HRESULT SetRenderTarget(DWORD index, const SurfacePtr& surface);
  // Ours: SetRenderTarget that remembers the target it replaces; PopRenderTarget binds it again.
  HRESULT PushRenderTarget(const SurfacePtr& surface);
  HRESULT PopRenderTarget();
  // Copies a rectangle of one render-target surface (or the back buffer) into a rectangle of another,
  // scaled with `filter` when the sizes differ; null rectangles mean the whole surface. Both surfaces
  // must be level 0 of live render targets of this device. The copy goes straight from one framebuffer
  // to the other, without a draw: the bound target, the states and the viewport stay as they were.
  HRESULT StretchRect(const SurfacePtr& source, const RECT* sourceRect, const SurfacePtr& destination,
                      const RECT* destinationRect, D3DTEXTUREFILTERTYPE filter);
  // There is no depth buffer: this surface only lets code save and restore "the depth surface".
  SurfacePtr GetDepthStencilSurface();
  HRESULT SetDepthStencilSurface(const SurfacePtr& surface);
  // Fills the render target (or the given rectangles of it) with `color` when flags has
  // D3DCLEAR_TARGET. Depth and stencil flags are accepted and do nothing, so a clear that names the
  // depth buffer while none is bound still clears the colour.
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);

  // [SECTION] States
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const;
  // WORLD, VIEW, PROJECTION, TEXTURE0 and TEXTURE1. Texture transforms act when the stage's
  // TEXTURETRANSFORMFLAGS is COUNT2: (u, v, 1, 0) × T for vertex coordinates, (x, y, z, 1) × T for
  // camera-space positions, keeping x and y without a projective divide.
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX* matrix);
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX& matrix) { return SetTransform(state, &matrix); }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DXMATRIX* matrix) const;
  HRESULT SetTexture(DWORD stage, const TexturePtr& texture);
  TexturePtr GetTexture(DWORD stage) const;
  // Light 0 only, directional only.
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light);
  HRESULT LightEnable(DWORD index, BOOL enable);
  HRESULT SetMaterial(const D3DMATERIAL9* material);

  // [SECTION] Geometry and drawing
  HRESULT SetFVF(DWORD fvf);
  // Drawing always goes through the fixed-function program here (effects bind their own); this only
  // exists so the calls read as they do for Direct3D.
  HRESULT SetVertexShader(std::nullptr_t) { return D3D_OK; }
  HRESULT SetStreamSource(UINT stream, const VertexBufferPtr& buffer, UINT offsetBytes, UINT stride);
  HRESULT SetIndices(const IndexBufferPtr& buffer);
  // Triangle lists, strips and point lists. A missing or lost stream (or index buffer) skips the draw.
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertexIndex, UINT minVertexIndex,
                               UINT numVertices, UINT startIndex, UINT primitiveCount);

  // [SECTION] Ours, not Direct3D's
  void MakeCurrent();
  GlContext& Context() { return *context_; }
  // Stands in for losing the device (see the header comment).
  void ProvokeDeviceLoss();
  // The pixels of the back buffer or of a render-target surface, top row first.
  HRESULT ReadSurface(const SurfacePtr& surface, FramePixels* pixels);
  // Waits until every command so far has been carried out.
  void Finish();

 private:
  friend class Texture;
  friend class BufferStorage;
  friend class Effect;

  enum class Cooperative { Operational, LostFresh, NotReset };
  struct Light {
    D3DLIGHT9 light;
    bool enabled = false;
  };
  // GL names of released objects, deleted the next time the device is sure its context is current.
  struct Retired {
    std::vector<unsigned> textures, framebuffers, buffers, programs, samplers;
  };

  explicit Device(GlContext& context);
  bool CreateGl();        // device-wide GL objects: vertex array, samplers, white texture, programs
  // Every GL object, the device's and its resources'; at a loss, the effects' programs stay (below).
  enum class EffectPrograms { Release, Keep };
  void ReleaseGl(EffectPrograms programs = EffectPrograms::Release);
  void LoseDefaultPoolObjects();
  bool MakeBackBuffer(UINT width, UINT height);
  void ResetStates();
  void DeleteRetired();
  void BindTarget(const Texture& target);
  void ApplySamplerState(DWORD sampler);
  bool Drawable() const { return cooperative_ == Cooperative::Operational; }

  // Drawing (device_draw.cpp)
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT first, UINT count, bool indexed, int baseVertex);
  void BindVertexStream(const VertexLayout& layout);
  void ApplyOutputState();
  void ApplyFixedFunction(const VertexLayout& layout, UINT targetWidth, UINT targetHeight);
  void ApplyEffectBuiltins(const ProgramBinding& binding, const VertexLayout& layout, UINT targetWidth,
                           UINT targetHeight);

  // Resources register themselves so that loss, reset and the device's end reach them.
  void Forget(Texture* texture);
  void Forget(BufferStorage* buffer);
  void Forget(Effect* effect);

  GlContext* context_;
  Cooperative cooperative_ = Cooperative::Operational;
  bool glAlive_ = false;  // the device's GL objects exist (false between a loss and Reset)
  bool inScene_ = false;

  std::array<DWORD, 256> renderStates_{};
  std::array<std::array<DWORD, 32>, kMaxTextureStages> stageStates_{};
  std::array<std::array<DWORD, 14>, kMaxSamplers> samplerStates_{};
  D3DXMATRIX world_, view_, projection_;
  std::array<D3DXMATRIX, 2> textureTransforms_;
  std::array<TexturePtr, kMaxTextureStages> textures_;
  Light light0_;
  D3DMATERIAL9 material_;
  DWORD fvf_ = 0;
  VertexBufferPtr stream_;
  UINT streamOffset_ = 0, streamStride_ = 0;
  IndexBufferPtr indices_;

  TexturePtr backBuffer_;
  SurfacePtr renderTarget_;
  SurfacePtr depthSurface_;
  std::vector<SurfacePtr> targetStack_;

  // GL objects of the device itself
  unsigned vertexArray_ = 0;
  std::array<unsigned, kMaxSamplers> samplers_{};
  unsigned whiteTexture_ = 0;  // 1 × 1 opaque white, for effect samplers left unbound
  std::unique_ptr<FixedFunctionCache> fixedFunction_;
  const ProgramBinding* effectProgram_ = nullptr;  // set between an effect's BeginPass and EndPass

  std::vector<Texture*> liveTextures_;
  std::vector<BufferStorage*> liveBuffers_;
  std::vector<Effect*> liveEffects_;
  Retired retired_;
};
