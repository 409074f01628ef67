#include "layers/ds_water_ring_light.h"

#include <algorithm>

#include "document/current.h"

namespace {

constexpr std::uint32_t kWaterRingVersion = 2;
const D3DXVECTOR3 kEye{0.0f, 120.0f, 0.0f};  // the water camera's place, above the grid's centre

float Damping(unsigned value) {
  // Stored values above 100 would keep more than all of the velocity and the water would grow without
  // end; they damp as 100 does.
  value = std::min(value, 100u);
  return value < 50 ? 0.9f + 0.0018f * static_cast<float>(value) : 0.99f + 0.00018f * static_cast<float>(value - 50);
}

D3DCOLORVALUE Colour(float r, float g, float b, float a) { return D3DCOLORVALUE{r, g, b, a}; }

}  // namespace

DS_WaterRingLight::DS_WaterRingLight() {
  D3DXMatrixIdentity(&waterWorld_);
  D3DXMATRIX waterCamera, lift;
  D3DXMatrixRotationX(&waterCamera, -1.5707964f);
  D3DXMatrixTranslation(&lift, kEye.x, kEye.y, kEye.z);
  waterCamera *= lift;
  D3DXMatrixInverse(&waterView_, nullptr, &waterCamera);
  D3DXMatrixIdentity(&waterProjection_);
  ApplyParameters();
}

DS_WaterRingLight::~DS_WaterRingLight() = default;

// [SECTION] Reading and storing

void DS_WaterRingLight::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
  if (version > 1) {
    waveSpeed.Read(ar);
    rowFactor.Read(ar);
    columnFactor.Read(ar);
    dropStrength.Read(ar);
    damping.Read(ar);
    depth.Read(ar);
    dropRate.Read(ar);
    specular.Read(ar);
    specularPower.Read(ar);
  }
  wholeSlide.Read(ar);
  ReadLayerSection(ar);
  ApplyParameters();
}

void DS_WaterRingLight::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_WaterRingLight", kWaterRingVersion);
  waveSpeed.Write(ar);
  rowFactor.Write(ar);
  columnFactor.Write(ar);
  dropStrength.Write(ar);
  damping.Write(ar);
  depth.Write(ar);
  dropRate.Write(ar);
  specular.Write(ar);
  specularPower.Write(ar);
  wholeSlide.Write(ar);
  DS_2D_Light::Write(ar);
}

// [SECTION] The water

void DS_WaterRingLight::ApplyParameters() {
  ripples_.speedFactor = std::min(1.0f + 0.02f * static_cast<float>(std::min(waveSpeed.Get(), 100u)), 3.0f);
  ripples_.dropStrength = 0.1f + 0.007f * static_cast<float>(dropStrength.Get());
  ripples_.damping = Damping(damping.Get());
  ripples_.depth = 0.01f * static_cast<float>(depth.Get());
}

void DS_WaterRingLight::Rebuild() {
  const auto w = static_cast<float>(PictureWidth()), h = static_cast<float>(PictureHeight());
  const float a = w > 0.0f && h > 0.0f ? h / w : 1.0f;
  BuildRippleGrid(ripples_, 30.0f / a, 30.0f, 1.0f + 0.01f * static_cast<float>(rowFactor.Get()),
                  1.0f + 0.01f * static_cast<float>(columnFactor.Get()));
  AddDrop(ripples_);
  indexBuffer_.reset();
  vertexBuffer_.reset();
  Device* device = CurrentDevice();
  if (device == nullptr) return;
  indexBuffer_ = device->CreateIndexBuffer(ripples_.IndexCount() * sizeof(std::uint16_t), D3DUSAGE_WRITEONLY,
                                           D3DFMT_INDEX16, D3DPOOL_DEFAULT);
  vertexBuffer_ = device->CreateVertexBuffer(ripples_.VertexCount() * sizeof(RippleVertex),
                                             D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, RippleVertex::kFVF, D3DPOOL_DEFAULT);
  void* data = nullptr;
  if (!indexBuffer_ || !vertexBuffer_ || FAILED(indexBuffer_->Lock(0, 0, &data, 0)) || data == nullptr) {
    indexBuffer_.reset();
    vertexBuffer_.reset();
    return;
  }
  WriteRippleIndices(ripples_.columns, ripples_.rows, {static_cast<std::uint16_t*>(data), ripples_.IndexCount()});
  indexBuffer_->Unlock();
  Step();  // the vertices, so that a frame drawn before the first Update shows the still water
}

void DS_WaterRingLight::Step() {
  for (int i = 0; i < 4; ++i) SimulateRipples(ripples_);
  void* data = nullptr;
  if (!vertexBuffer_ || FAILED(vertexBuffer_->Lock(0, 0, &data, D3DLOCK_DISCARD)) || data == nullptr) return;
  WriteRippleVertices(ripples_, kEye, {static_cast<RippleVertex*>(data), ripples_.VertexCount()});
  vertexBuffer_->Unlock();
}

// [SECTION] Layer operations

void DS_WaterRingLight::InitResources() {
  DS_2D_Light::InitResources();
  ApplyParameters();
  Rebuild();
}

void DS_WaterRingLight::RestoreDeviceResources() {
  DS_2D_Light::RestoreDeviceResources();
  ApplyParameters();
  Rebuild();
  Resize(targetWidth_, targetHeight_);
}

void DS_WaterRingLight::ReleaseVolatileResources() {
  DS_2D_Light::ReleaseVolatileResources();
  indexBuffer_.reset();
  vertexBuffer_.reset();
}

void DS_WaterRingLight::Resize(UINT width, UINT height) {
  targetWidth_ = width;
  targetHeight_ = height;
  if (width == 0 || height == 0) return;
  DS_2D_Light::Resize(width, height);
  const auto w = static_cast<float>(PictureWidth()), h = static_cast<float>(PictureHeight());
  const float p = w > 0.0f && h > 0.0f ? h / w : 1.0f;
  const float q = static_cast<float>(width) / static_cast<float>(height);
  float f = 0.0f, e = 0.0f;
  if (p * q > 1.0f) {
    f = 15.0f * q;
    e = 15.0f;
  } else {
    f = 15.0f / p;
    e = f / q;
  }
  D3DXMatrixOrthoOffCenterRH(&waterProjection_, -f, f, -e, e, -1.0f, 2000.0f);
  if (Device* device = CurrentDevice()) device->SetTransform(D3DTS_PROJECTION, waterProjection_);
}

void DS_WaterRingLight::Update(float time) {
  DS_2D_Light::Update(time);
  if (time < lastDropTime_) lastDropTime_ = time;
  if (time - lastDropTime_ > 1.0f / dropRate.Result()) {
    AddDrop(ripples_);
    lastDropTime_ = time;
  }
  Step();
}

void DS_WaterRingLight::Render() {
  if (wholeSlide.Get() == 1) return DS_2D_Light::Render();
  DrawWater(GetPictureQuad().texture);
}

void DS_WaterRingLight::DrawBorders() {
  if (wholeSlide.Get() == 1 && Targets().Capturing()) {
    BackgroundTargets* targets = EndBackgroundCopy(true);
    if (targets != nullptr) DrawWater(targets->Current());
  }
  DS_2D_Light::DrawBorders();
}

void DS_WaterRingLight::DrawWater(const TexturePtr& texture) {
  Device* device = CurrentDevice();
  if (device == nullptr || !vertexBuffer_ || !indexBuffer_) return;
  const ScreenView& view = View();

  // The view follows the camera's pan and zoom and the mode's scale: M = camera × mode translation ×
  // mode scale, its offsets as fractions of the picture, its scale about the grid's centre.
  const auto W = static_cast<float>(PictureWidth()), H = static_cast<float>(PictureHeight());
  const D3DXVECTOR2 offset = view.CombinedOffset();
  const float ox = W > 0.0f ? offset.x / W : 0.0f, oy = H > 0.0f ? offset.y / H : 0.0f;
  D3DXMATRIX T1, T2, scale = view.cameraTransform * view.modeTranslation * view.modeScale;
  D3DXMatrixTranslation(&T1, ripples_.sizeX * (0.5f + ox), 0.0f, ripples_.sizeY * (0.5f + oy));
  D3DXMatrixTranslation(&T2, -ripples_.sizeX * 0.5f, ripples_.sizeY * 0.5f, 0.0f);
  scale.m[3][0] = scale.m[3][1] = 0.0f;
  const D3DXMATRIX waterView = T1 * waterView_ * scale * T2;

  D3DLIGHT9 light;
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = Colour(1.0f, 1.0f, 1.0f, 1.0f);
  light.Specular = Colour(1.0f, 1.0f, 1.0f, 0.0f);
  light.Ambient = Colour(0.0f, 0.0f, 0.0f, 0.0f);
  light.Direction = D3DVECTOR{0.5f, -1.0f, 1.0f};
  D3DMATERIAL9 material;
  material.Diffuse = Colour(0.0f, 0.0f, 0.0f, 1.0f);
  const float s = specular.Result();
  material.Specular = Colour(s, s, s, 0.0f);
  material.Power = specularPower.Result();

  DWORD blend = FALSE;
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetMaterial(&material);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  device->SetTransform(D3DTS_WORLD, waterWorld_);
  device->SetTransform(D3DTS_VIEW, waterView);
  device->SetTransform(D3DTS_PROJECTION, waterProjection_);
  device->SetTexture(0, texture);
  device->SetVertexShader(nullptr);
  device->SetFVF(RippleVertex::kFVF);
  device->SetStreamSource(0, vertexBuffer_, 0, sizeof(RippleVertex));
  device->SetIndices(indexBuffer_);
  device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, ripples_.VertexCount(), 0, ripples_.IndexCount() - 2);

  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
  device->SetTransform(D3DTS_WORLD, view.identityWorld);
  device->SetTransform(D3DTS_VIEW, view.viewMatrix);
  device->SetTransform(D3DTS_PROJECTION, view.projection);
}
