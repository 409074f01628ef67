/*
 * Draws one texture over the whole of another as a quad of two triangles, and uses that to build a
 * brush's pair of render targets. MakeBrushTargets creates and clears both targets, then has
 * CopyIntoTarget fill the first from the mask. CopyIntoTarget draws inside a StateScope, whose
 * destructor puts the saved states back before the render target is popped.
 */
#include "document/brush_targets.h"

#include <vector>

namespace {

// Positions are already in target pixels and skip the vertex transform. The fields must keep the
// order the format prescribes: position, rhw, then texture coordinates.
struct PixelVertex {  // D3DFVF_XYZRHW | D3DFVF_TEX1
  float x, y, z, rhw, u, v;
};
constexpr DWORD kPixelFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

// Sets states for the copy and puts the old values back when it goes, so that the copy leaks nothing
// into the scene's drawing (which relies on states staying as it set them).
class StateScope {
 public:
  explicit StateScope(Device& device) : device_(device) {}
  // Each list is undone backwards, so a state set twice ends with the value it had before the
  // first change. The texture of stage 0 is set unconditionally, so a scope in which Texture was
  // not called would leave that stage without one.
  ~StateScope() {
    for (auto it = render_.rbegin(); it != render_.rend(); ++it) device_.SetRenderState(it->first, it->second);
    for (auto it = stage_.rbegin(); it != stage_.rend(); ++it) device_.SetTextureStageState(it->stage, it->type, it->value);
    for (auto it = sampler_.rbegin(); it != sampler_.rend(); ++it) device_.SetSamplerState(0, it->first, it->second);
    device_.SetTexture(0, texture_);
  }
  // A copy would restore the same states a second time.
  StateScope(const StateScope&) = delete;
  StateScope& operator=(const StateScope&) = delete;

  void Render(D3DRENDERSTATETYPE state, DWORD value) {
    DWORD old = 0;
    device_.GetRenderState(state, &old);
    render_.emplace_back(state, old);
    device_.SetRenderState(state, value);
  }
  void Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    DWORD old = 0;
    device_.GetTextureStageState(stage, type, &old);
    stage_.push_back({stage, type, old});
    device_.SetTextureStageState(stage, type, value);
  }
  void Sampler(D3DSAMPLERSTATETYPE type, DWORD value) {
    DWORD old = 0;
    device_.GetSamplerState(0, type, &old);
    sampler_.emplace_back(type, old);
    device_.SetSamplerState(0, type, value);
  }
  // There is one slot for the old texture, so call this once per scope; a second call would save
  // the copy's own texture as the old one.
  void Texture(const TexturePtr& texture) {
    texture_ = device_.GetTexture(0);
    device_.SetTexture(0, texture);
  }

 private:
  struct StageValue {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
  };
  Device& device_;
  std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> render_;
  std::vector<StageValue> stage_;
  std::vector<std::pair<D3DSAMPLERSTATETYPE, DWORD>> sampler_;
  TexturePtr texture_;
};

}  // namespace

bool CopyIntoTarget(Device& device, const TexturePtr& source, const TexturePtr& target) {
  if (!source || !target) return false;
  const SurfacePtr surface = target->GetSurfaceLevel(0);
  D3DSURFACE_DESC desc{};
  if (!surface || FAILED(surface->GetDesc(&desc))) return false;
  const auto w = static_cast<float>(desc.Width), h = static_cast<float>(desc.Height);
  // Strip order is top left, top right, bottom left, bottom right. For a 512 × 512 target the
  // corners run from (0, 0) to (512, 512) while u and v run from 0 to 1, so the source is
  // stretched to fit whatever its size.
  const std::vector<PixelVertex> quad = {
      {0, 0, 0.5f, 1, 0, 0}, {w, 0, 0.5f, 1, 1, 0}, {0, h, 0.5f, 1, 0, 1}, {w, h, 0.5f, 1, 1, 1}};
  const VertexBufferPtr vertices = device.CreateVertexBuffer(static_cast<UINT>(quad.size() * sizeof(PixelVertex)),
                                                             D3DUSAGE_WRITEONLY, kPixelFvf, D3DPOOL_MANAGED);
  void* data = nullptr;
  if (!vertices || FAILED(vertices->Lock(0, 0, &data, 0))) return false;
  std::copy(quad.begin(), quad.end(), static_cast<PixelVertex*>(data));
  vertices->Unlock();

  // From here on there is no early return, so the push is matched by the pop below.
  if (FAILED(device.PushRenderTarget(surface))) return false;
  bool drawn = false;
  {
    StateScope states(device);
    // Without blending the source's pixels replace the target's, alpha included.
    states.Render(D3DRS_ALPHABLENDENABLE, FALSE);
    states.Render(D3DRS_CULLMODE, D3DCULL_NONE);
    states.Render(D3DRS_LIGHTING, FALSE);
    states.Render(D3DRS_SPECULARENABLE, FALSE);
    // Selecting the texture argument alone passes colour and alpha through without mixing in the
    // vertex colour.
    states.Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    states.Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    states.Stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    states.Stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    states.Stage(0, D3DTSS_TEXCOORDINDEX, 0);
    states.Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    // Disabling stage 1 ends the texture cascade, so later stages left on by the scene have no
    // effect.
    states.Stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // With wrapping, linear filtering would blend the opposite edge into the border pixels.
    states.Sampler(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    states.Sampler(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    states.Sampler(D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    states.Sampler(D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    states.Sampler(D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    states.Texture(source);
    device.SetFVF(kPixelFvf);
    device.SetStreamSource(0, vertices, 0, sizeof(PixelVertex));
    drawn = SUCCEEDED(device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
  }
  device.PopRenderTarget();
  return drawn;
}

BrushTargets MakeBrushTargets(Device& device, const TexturePtr& mask) {
  BrushTargets pair;
  for (TexturePtr& target : pair.targets) {
    target = device.CreateTexture(kBrushTargetSize, kBrushTargetSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                  D3DPOOL_DEFAULT);
    // Both targets or neither: the early return drops the handle of a target already made.
    if (!target) return {};
    // A new render target has undefined content, so it is cleared before use.
    if (SUCCEEDED(device.PushRenderTarget(target->GetSurfaceLevel(0)))) {
      device.Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
      device.PopRenderTarget();
    }
  }
  pair.current = 0;
  pair.currentTexture = pair.targets[0];
  // The result is not checked; if the copy cannot be drawn, the brush starts without its mask.
  if (mask) CopyIntoTarget(device, mask, pair.currentTexture);
  return pair;
}
