#include "layers/ds_glass_ball_light.h"

#include <bit>
#include <cstring>

#include "document/current.h"
#include "layers/glass_ball_textures.h"

namespace {

constexpr std::uint32_t kGlassBallVersion = 1;

D3DSURFACE_DESC BackBuffer(Device* device) {
  D3DSURFACE_DESC desc;
  if (device == nullptr) return desc;
  if (const SurfacePtr back = device->GetBackBuffer(0, 0)) back->GetDesc(&desc);
  return desc;
}

// Writes a quad's vertices when they changed (the layout runs every frame; it rarely changes anything).
template <class V>
void StoreIfChanged(QuadMesh<V>& quad, const std::array<V, 4>& vertices, Device* device) {
  if (quad.vertexBuffer && std::memcmp(quad.vertices.data(), vertices.data(), sizeof vertices) == 0) return;
  quad.vertices = vertices;
  quad.Store(device);
}

// The states the ball drawing changes, given back as they were when it ends; textures 0 and 1 end unbound.
class BallStates {
 public:
  explicit BallStates(Device& device) : device_(device) {
    for (auto& [state, value] : render_) device_.GetRenderState(state, &value);
    for (auto& s : stages_) device_.GetTextureStageState(s.stage, s.type, &s.value);
    for (auto& s : samplers_) device_.GetSamplerState(s.sampler, s.type, &s.value);
    for (auto& [state, matrix] : transforms_) device_.GetTransform(state, &matrix);
  }
  ~BallStates() {
    for (const auto& [state, value] : render_) device_.SetRenderState(state, value);
    for (const auto& s : stages_) device_.SetTextureStageState(s.stage, s.type, s.value);
    for (const auto& s : samplers_) device_.SetSamplerState(s.sampler, s.type, s.value);
    for (const auto& [state, matrix] : transforms_) device_.SetTransform(state, matrix);
    device_.SetTexture(0, nullptr);
    device_.SetTexture(1, nullptr);
  }
  BallStates(const BallStates&) = delete;
  BallStates& operator=(const BallStates&) = delete;

 private:
  struct Stage {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value = 0;
  };
  struct Sampler {
    DWORD sampler;
    D3DSAMPLERSTATETYPE type;
    DWORD value = 0;
  };
  Device& device_;
  std::pair<D3DRENDERSTATETYPE, DWORD> render_[4] = {
      {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_SRCBLEND, 0}, {D3DRS_DESTBLEND, 0}, {D3DRS_CULLMODE, 0}};
  Stage stages_[16] = {{0, D3DTSS_COLOROP},       {0, D3DTSS_COLORARG1},     {0, D3DTSS_COLORARG2},
                       {0, D3DTSS_ALPHAOP},       {0, D3DTSS_ALPHAARG1},     {0, D3DTSS_ALPHAARG2},
                       {0, D3DTSS_BUMPENVMAT00},  {0, D3DTSS_BUMPENVMAT01},  {0, D3DTSS_BUMPENVMAT10},
                       {0, D3DTSS_BUMPENVMAT11},  {1, D3DTSS_COLOROP},       {1, D3DTSS_COLORARG1},
                       {1, D3DTSS_COLORARG2},     {1, D3DTSS_ALPHAOP},       {1, D3DTSS_TEXCOORDINDEX},
                       {1, D3DTSS_TEXTURETRANSFORMFLAGS}};
  Sampler samplers_[6] = {{0, D3DSAMP_MIPFILTER}, {1, D3DSAMP_ADDRESSU},  {1, D3DSAMP_ADDRESSV},
                          {1, D3DSAMP_MINFILTER}, {1, D3DSAMP_MAGFILTER}, {1, D3DSAMP_MIPFILTER}};
  std::pair<D3DTRANSFORMSTATETYPE, D3DXMATRIX> transforms_[4] = {
      {D3DTS_WORLD, {}}, {D3DTS_VIEW, {}}, {D3DTS_PROJECTION, {}}, {D3DTS_TEXTURE1, {}}};
};

void SetBallTransforms(Device& device, const BallTransforms& t) {
  device.SetTransform(D3DTS_WORLD, t.world);
  device.SetTransform(D3DTS_VIEW, t.view);
  device.SetTransform(D3DTS_PROJECTION, t.projection);
  device.SetTransform(D3DTS_TEXTURE1, t.texture);
}

void DrawStrip(Device& device, const QuadMesh<BallVertex>& quad) {
  if (!quad.vertexBuffer) return;
  device.SetVertexShader(nullptr);
  device.SetFVF(BallVertex::kFVF);
  device.SetStreamSource(0, quad.vertexBuffer, 0, sizeof(BallVertex));
  device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

}  // namespace

DS_GlassBallLight::DS_GlassBallLight() {
  const auto quad = [](float left, float bottom, float right, float top) {
    return std::array<BallVertex, 4>{{{left, bottom, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f},
                                      {left, top, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                                      {right, bottom, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
                                      {right, top, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f}}};
  };
  ballQuad_.vertices = quad(-256.0f, -256.0f, 256.0f, 256.0f);
  baseQuad_.vertices = quad(-230.4f, -372.19293f, 232.9f, -185.61412f);
}

DS_GlassBallLight::~DS_GlassBallLight() = default;

// [SECTION] Reading and storing

void DS_GlassBallLight::Read(DS_IOF_Virtual& ar, std::uint32_t /*version*/) {
  shadeLink.Read(ar);
  glossLink.Read(ar);
  baseLink.Read(ar);
  backdropLink.Read(ar);
  motionSpeed.Read(ar);
  ballOffset.Read(ar);
  ballSize.Read(ar);
  magnification.Read(ar);
  shadeEnabled.Read(ar);
  glossEnabled.Read(ar);
  baseEnabled.Read(ar);
  backdropMode.Read(ar);
  motionMode.Read(ar);
  gradientTop.Read(ar);
  gradientBottom.Read(ar);
  ReadLayerSection(ar);
}

void DS_GlassBallLight::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_GlassBallLight", kGlassBallVersion);
  shadeLink.Write(ar);
  glossLink.Write(ar);
  baseLink.Write(ar);
  backdropLink.Write(ar);
  motionSpeed.Write(ar);
  ballOffset.Write(ar);
  ballSize.Write(ar);
  magnification.Write(ar);
  shadeEnabled.Write(ar);
  glossEnabled.Write(ar);
  baseEnabled.Write(ar);
  backdropMode.Write(ar);
  motionMode.Write(ar);
  gradientTop.Write(ar);
  gradientBottom.Write(ar);
  DS_2D_Light::Write(ar);
}

// [SECTION] Layout

void DS_GlassBallLight::Relayout(UINT a, UINT b) {
  DS_2D_Light::Resize(a, b);
  Device* device = CurrentDevice();
  const D3DSURFACE_DESC back = BackBuffer(device);
  backdropView_.cameraTransform = View().cameraTransform;
  backdropView_.Place(static_cast<float>(a), static_cast<float>(b), backdropWidth_, backdropHeight_, placementMode_,
                      pushed_, static_cast<float>(back.Width != 0 ? back.Width : a),
                      static_cast<float>(back.Height != 0 ? back.Height : b));
  placement_ = PlaceBackdrop(backdropView_, backdropWidth_, backdropHeight_, ballSize.Get(), magnification.Get());
  StoreIfChanged(backdropQuad_, placement_.backdropQuad, device);
  // Drawn in Fit only, where they are the margins around the fitted backdrop.
  for (std::size_t i = 0; i < borderQuads_.size(); ++i) StoreIfChanged(borderQuads_[i], backdropView_.borders[i], device);
}

void DS_GlassBallLight::Resize(UINT width, UINT height) { Relayout(width, height); }

void DS_GlassBallLight::SetPicturePosition(int mode) {
  userMode_ = mode;
  placementMode_ = BackdropMode(mode);
  DS_2D_Light::SetPicturePosition(mode);  // lays out again through Resize
}

void DS_GlassBallLight::PushTarget(const D3DSURFACE_DESC& target, int mode) {
  savedPlacementMode_ = placementMode_;
  savedWidth_ = Width();
  savedHeight_ = Height();
  placementMode_ = BackdropMode(mode);
  pushed_ = true;
  DS_2D_Light::PushTarget(target, mode);
}

void DS_GlassBallLight::PopTarget() {
  pushed_ = false;
  placementMode_ = savedPlacementMode_;
  DS_2D_Light::PopTarget();
  Relayout(savedWidth_, savedHeight_);
}

BallInputs DS_GlassBallLight::Inputs() const {
  BallInputs in;
  const D3DSURFACE_DESC back = BackBuffer(CurrentDevice());
  in.targetWidth = static_cast<float>(pushed_ || back.Width == 0 ? Width() : back.Width);
  in.targetHeight = static_cast<float>(pushed_ || back.Height == 0 ? Height() : back.Height);
  in.layerWidth = static_cast<float>(Width());
  in.layerHeight = static_cast<float>(Height());
  const float W = Frame().width, H = Frame().height;
  in.pictureAspect = H > 0.0f ? W / H : 1.0f;
  in.backdropAspect = backdropHeight_ > 0.0f ? backdropWidth_ / backdropHeight_ : 1.0f;
  in.backdropMode = backdropMode.Get();
  in.offsetX = ballOffset.Get().x;
  in.offsetY = ballOffset.Get().y;
  in.magnification = magnification.Get();
  in.swing = motion_.swing;
  in.scroll = motion_.scroll;
  return in;
}

BallTransforms DS_GlassBallLight::BallPass(bool refracting) const { return PlaceBall(placement_, Inputs(), refracting); }

// [SECTION] Device objects

void DS_GlassBallLight::StoreQuads() {
  Device* device = CurrentDevice();
  if (device == nullptr) return;
  if (!ballQuad_.vertexBuffer) ballQuad_.Store(device);
  if (!baseQuad_.vertexBuffer) baseQuad_.Store(device);
  if (!bumpMap_) bumpMap_ = MakeBallBumpMap(*device);
  if (!ballMask_) ballMask_ = MakeBallMask(*device);
  if (!gradient_) gradient_ = MakeBallGradient(*device, gradientTop.Get(), gradientBottom.Get());
}

void DS_GlassBallLight::InitResources() {
  DS_2D_Light::InitResources();
  const auto first = [](const DS_ImageFileLink& link) {
    const FrameSet& frames = link.GetImage();
    return frames.frames.empty() ? nullptr : frames.frames.front();
  };
  shadeTexture_ = first(shadeLink);
  glossTexture_ = first(glossLink);
  baseTexture_ = first(baseLink);
  const FrameSet& backdrop = backdropLink.GetImage();
  backdropTexture_ = backdrop.frames.empty() ? nullptr : backdrop.frames.front();
  backdropWidth_ = static_cast<float>(backdrop.width);
  backdropHeight_ = static_cast<float>(backdrop.height);
  // The gradient takes the colours of this moment.
  gradient_.reset();
  StoreQuads();
  placementMode_ = BackdropMode(userMode_);
  Relayout(Width(), Height());
}

void DS_GlassBallLight::RestoreDeviceResources() {
  DS_2D_Light::RestoreDeviceResources();
  StoreQuads();
}

void DS_GlassBallLight::ReleaseVolatileResources() { DS_2D_Light::ReleaseVolatileResources(); }

// [SECTION] Frames

void DS_GlassBallLight::Update(float time) {
  DS_2D_Light::Update(time);
  Relayout(Width(), Height());
  motion_.Advance(time, motionMode.Get(), motionSpeed.Result());
}

void DS_GlassBallLight::DrawBorders() {
  Device* device = CurrentDevice();
  if (effectDisabled.Get() != 0 || device == nullptr || !Targets().Capturing()) {
    // Without a capture (no targets could be made) the slide is already on the target as a plain one.
    DS_2D_Light::DrawBorders();
    return;
  }
  const BackgroundTargets* targets = EndBackgroundCopy(false);
  const TexturePtr slide = targets != nullptr ? targets->Current() : nullptr;
  if (!slide) return;
  DrawBall(*device, slide);
}

void DS_GlassBallLight::DrawBall(Device& device, const TexturePtr& slide) {
  const BallStates saved(device);
  const BallInputs in = Inputs();
  const TexturePtr& backdrop = backdropMode.Get() == 1 ? backdropTexture_ : gradient_;
  const auto stage = [&device](DWORD s, DWORD op, DWORD alphaOp) {
    device.SetTextureStageState(s, D3DTSS_COLOROP, op);
    device.SetTextureStageState(s, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(s, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device.SetTextureStageState(s, D3DTSS_ALPHAOP, alphaOp);
    device.SetTextureStageState(s, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  };
  device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);

  // The backdrop over the whole target.
  stage(0, D3DTOP_SELECTARG1, D3DTOP_SELECTARG1);
  stage(1, D3DTOP_DISABLE, D3DTOP_DISABLE);
  if (backdrop && backdropQuad_.vertexBuffer) {
    device.SetTexture(0, backdrop);
    device.SetVertexShader(nullptr);
    device.SetFVF(DX_V::TLCT::kFVF);
    device.SetStreamSource(0, backdropQuad_.vertexBuffer, 0, sizeof(DX_V::TLCT));
    device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  }

  // The slide through the ball: stage 0 bends stage 1's camera-space lookup by the hemisphere's slopes.
  device.SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 1);
  device.SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  device.SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device.SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device.SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device.SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device.SetSamplerState(1, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  device.SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  if (bumpMap_) {
    SetBallTransforms(device, PlaceBall(placement_, in, true));
    stage(0, D3DTOP_BUMPENVMAP, D3DTOP_DISABLE);
    stage(1, D3DTOP_SELECTARG1, D3DTOP_DISABLE);
    device.SetTextureStageState(0, D3DTSS_BUMPENVMAT00, std::bit_cast<DWORD>(0.2f));
    device.SetTextureStageState(0, D3DTSS_BUMPENVMAT01, std::bit_cast<DWORD>(0.0f));
    device.SetTextureStageState(0, D3DTSS_BUMPENVMAT10, std::bit_cast<DWORD>(0.0f));
    device.SetTextureStageState(0, D3DTSS_BUMPENVMAT11, std::bit_cast<DWORD>(0.25f));
    device.SetTexture(0, bumpMap_);
    device.SetTexture(1, slide);
    DrawStrip(device, ballQuad_);
  }

  // Shading and gloss over the ball, blended by their alpha. A picture that is missing is left out.
  SetBallTransforms(device, PlaceBall(placement_, in, false));
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  stage(0, D3DTOP_MODULATE, D3DTOP_SELECTARG1);
  stage(1, D3DTOP_DISABLE, D3DTOP_DISABLE);
  device.SetTexture(1, nullptr);
  for (const auto& [enabled, texture] : {std::pair{shadeEnabled.Get(), shadeTexture_}, std::pair{glossEnabled.Get(), glossTexture_}}) {
    if (enabled == 0 || !texture) continue;
    device.SetTexture(0, texture);
    DrawStrip(device, ballQuad_);
  }

  // The backdrop again over the square's corners, through the mask: a round ball remains. The backdrop
  // is clamped: at the target's edges its lookup may stray a hair outside it, and wrapping round would
  // draw a line of its far edge there.
  if (ballMask_ && backdrop) {
    device.SetTransform(D3DTS_TEXTURE1, MaskTextureMatrix(placement_, in));
    device.SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device.SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    stage(1, D3DTOP_SELECTARG1, D3DTOP_DISABLE);
    device.SetTexture(0, ballMask_);
    device.SetTexture(1, backdrop);
    DrawStrip(device, ballQuad_);
  }

  stage(1, D3DTOP_DISABLE, D3DTOP_DISABLE);
  device.SetTexture(1, nullptr);
  if (baseEnabled.Get() != 0 && baseTexture_) {
    device.SetTexture(0, baseTexture_);
    DrawStrip(device, baseQuad_);
  }
  device.SetTexture(0, nullptr);
  if (backdropMode.Get() == 1 && placementMode_ == kPictureFit) {
    for (auto& border : borderQuads_) DrawQuad(border);
  }
}
