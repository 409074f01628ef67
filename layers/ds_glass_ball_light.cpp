#include "layers/ds_glass_ball_light.h"

#include <cstring>

#include "document/current.h"
#include "layers/glass_ball_effect.h"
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

// The states the ball drawing changes, given back as they were when it ends; texture 0 ends unbound.
class BallStates {
 public:
  explicit BallStates(Device& device) : device_(device) {
    for (auto& [state, value] : render_) device_.GetRenderState(state, &value);
    for (auto& [type, value] : stage_) device_.GetTextureStageState(0, type, &value);
    for (auto& [state, matrix] : transforms_) device_.GetTransform(state, &matrix);
  }
  ~BallStates() {
    for (const auto& [state, value] : render_) device_.SetRenderState(state, value);
    for (const auto& [type, value] : stage_) device_.SetTextureStageState(0, type, value);
    for (const auto& [state, matrix] : transforms_) device_.SetTransform(state, matrix);
    device_.SetTexture(0, nullptr);
  }
  BallStates(const BallStates&) = delete;
  BallStates& operator=(const BallStates&) = delete;

 private:
  Device& device_;
  std::pair<D3DRENDERSTATETYPE, DWORD> render_[4] = {
      {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_SRCBLEND, 0}, {D3DRS_DESTBLEND, 0}, {D3DRS_CULLMODE, 0}};
  std::pair<D3DTEXTURESTAGESTATETYPE, DWORD> stage_[6] = {{D3DTSS_COLOROP, 0},   {D3DTSS_COLORARG1, 0},
                                                          {D3DTSS_COLORARG2, 0}, {D3DTSS_ALPHAOP, 0},
                                                          {D3DTSS_ALPHAARG1, 0}, {D3DTSS_ALPHAARG2, 0}};
  std::pair<D3DTRANSFORMSTATETYPE, D3DXMATRIX> transforms_[3] = {
      {D3DTS_WORLD, {}}, {D3DTS_VIEW, {}}, {D3DTS_PROJECTION, {}}};
};

void SetBallTransforms(Device& device, const BallTransforms& t) {
  device.SetTransform(D3DTS_WORLD, t.world);
  device.SetTransform(D3DTS_VIEW, t.view);
  device.SetTransform(D3DTS_PROJECTION, t.projection);
}

// A pre-transformed textured quad with colour and alpha from its texture, as it is set up.
void DrawTextured(Device& device, const QuadMesh<DX_V::TLCT>& quad) {
  if (!quad.vertexBuffer) return;
  device.SetVertexShader(nullptr);
  device.SetFVF(DX_V::TLCT::kFVF);
  device.SetStreamSource(0, quad.vertexBuffer, 0, sizeof(DX_V::TLCT));
  device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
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
  // The second coordinate pair is the vertex's own x and y, from which the ball's effect finds its
  // camera-space lookups.
  const auto quad = [](float left, float bottom, float right, float top) {
    return std::array<BallVertex, 4>{{{left, bottom, 0.0f, 0.0f, 1.0f, left, bottom},
                                      {left, top, 0.0f, 0.0f, 0.0f, left, top},
                                      {right, bottom, 0.0f, 1.0f, 1.0f, right, bottom},
                                      {right, top, 0.0f, 1.0f, 0.0f, right, top}}};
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
  in.backdropMode = ShowsBackdropPicture() ? 1 : 0;
  in.offsetX = ballOffset.Get().x;
  in.offsetY = ballOffset.Get().y;
  in.magnification = magnification.Get();
  in.swing = motion_.swing;
  in.scroll = motion_.scroll;
  return in;
}

// [SECTION] Device objects

void DS_GlassBallLight::StoreQuads() {
  Device* device = CurrentDevice();
  if (device == nullptr) return;
  if (!ballQuad_.vertexBuffer) ballQuad_.Store(device);
  if (!baseQuad_.vertexBuffer) baseQuad_.Store(device);
  if (!lookup_) lookup_ = MakeBallLookup(*device);
  if (!gradient_) gradient_ = MakeBallGradient(*device, gradientTop.Get(), gradientBottom.Get());
  if (!effect_) effect_ = MakeGlassBallEffect(*device);
  if (!overlay_ && (shadeEnabled.Get() != 0 || glossEnabled.Get() != 0)) {
    overlay_ = MakeBallOverlay(*device, shadeEnabled.Get() != 0 ? shadeTexture_ : nullptr,
                               glossEnabled.Get() != 0 ? glossTexture_ : nullptr);
  }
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
  backdropWidth_ = static_cast<float>(backdrop.width);
  backdropHeight_ = static_cast<float>(backdrop.height);
  // The gradient takes the colours of this moment, the overlay the pictures.
  gradient_.reset();
  overlay_.reset();
  StoreQuads();
  placementMode_ = BackdropMode(userMode_);
  Relayout(Width(), Height());
}

void DS_GlassBallLight::RestoreDeviceResources() {
  DS_2D_Light::RestoreDeviceResources();
  StoreQuads();
}

// [SECTION] Frames

void DS_GlassBallLight::Update(float time) {
  DS_2D_Light::Update(time);
  Relayout(Width(), Height());
  motion_.Advance(time, motionMode.Get(), motionSpeed.Result());
}

void DS_GlassBallLight::DrawBorders() {
  Device* device = CurrentDevice();
  if (effectDisabled.Get() != 0 || device == nullptr || View().mode != kPictureCapture) {
    DS_2D_Light::DrawBorders();
    return;
  }
  // Without a backdrop nothing covers the slide around the ball: the target is cleared after the copy.
  const bool backdrop = backdropMode.Get() == 1 ? !backdropLink.GetImage().frames.empty() : gradient_ != nullptr;
  const TexturePtr slide = CaptureTarget(!backdrop);
  PlacePicture(Width(), Height(), slideMode_, false);
  if (!slide) {
    // No copy could be had: the slide stays as drawn, but in its own layout.
    DS_2D_Light::Render();
    DS_2D_Light::DrawBorders();
    return;
  }
  DrawBall(*device, slide);
}

void DS_GlassBallLight::Render() {
  // The ball reads the slide laid out for it; with nothing but the picture there, it reads the picture
  // (the same layout: stretched over the target, no camera) and the slide is not drawn first.
  RenderUnlessRedrawn(effectDisabled.Get() == 0 && View().mode == kPictureCapture && effect_ && lookup_ &&
                      ballQuad_.vertexBuffer);
}

void DS_GlassBallLight::BeginBackgroundCopy() {
  if (effectDisabled.Get() != 0) return;
  slideMode_ = View().mode;
  PlacePicture(Width(), Height(), kPictureCapture, false);
}

void DS_GlassBallLight::DrawBall(Device& device, const TexturePtr& slide) {
  const BallStates saved(device);
  const BallInputs in = Inputs();
  // Taken as the store holds it now: a backdrop that is also a slide's photograph is on the device only
  // while that slide plays, and may arrive after this layer made its resources.
  const FrameSet& picture = backdropLink.GetImage();
  const TexturePtr& backdrop = ShowsBackdropPicture() && !picture.frames.empty() ? picture.frames.front() : gradient_;
  const BallTransforms ball = PlaceBall(placement_, in, true);
  device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);

  // The backdrop around the ball's square (the ball draws its own square whole, corners and all).
  const bool drawBall = effect_ && lookup_ && ballQuad_.vertexBuffer;
  const ScreenRect square = drawBall ? BallSquareOnScreen(ball, in.targetWidth, in.targetHeight) : ScreenRect{};
  std::array<std::array<DX_V::TLCT, 4>, 4> pieces;
  const int count = BackdropAround(placement_.backdropQuad, square, pieces);
  if (backdrop) {
    device.SetTexture(0, backdrop);
    for (int i = 0; i < count; ++i) {
      StoreIfChanged(backdropPieces_[static_cast<std::size_t>(i)], pieces[static_cast<std::size_t>(i)], &device);
      DrawTextured(device, backdropPieces_[static_cast<std::size_t>(i)]);
    }
  }

  // The ball: the slide bent by the bump map, shading and gloss over it, the backdrop in the corners.
  if (drawBall) {
    SetBallTransforms(device, ball);
    Effect& e = *effect_;
    const D3DXVECTOR4 slideLookup = LookupOf(ball.texture, ball.world);
    const D3DXVECTOR4 backdropLookup = LookupOf(MaskTextureMatrix(placement_, in), PlaceBall(placement_, in, false).world);
    e.SetTechnique("Ball");
    e.SetTexture("Lookup", lookup_);
    e.SetTexture("Slide", slide);
    e.SetTexture("Overlay", overlay_);
    e.SetTexture("Backdrop", backdrop);
    e.SetVector("SlideTransform", &slideLookup);
    e.SetVector("BackdropTransform", &backdropLookup);
    e.SetFloat("OverlayOn", overlay_ ? 1.0f : 0.0f);
    e.SetFloat("MaskOn", backdrop ? 1.0f : 0.0f);
    UINT passes = 0;
    if (SUCCEEDED(e.Begin(&passes, 0))) {
      for (UINT pass = 0; pass < passes; ++pass) {
        if (FAILED(e.BeginPass(pass))) continue;
        DrawStrip(device, ballQuad_);
        e.EndPass();
      }
      e.End();
    }
  }

  // The stand under the ball, blended by its alpha.
  if (baseEnabled.Get() != 0 && baseTexture_ && baseQuad_.vertexBuffer) {
    SetBallTransforms(device, PlaceBall(placement_, in, false));
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device.SetTexture(0, baseTexture_);
    DrawStrip(device, baseQuad_);
  }
  device.SetTexture(0, nullptr);
  if (ShowsBackdropPicture() && placementMode_ == kPictureFit) {
    for (auto& border : borderQuads_) DrawQuad(border);
  }
}
