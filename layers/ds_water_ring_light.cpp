#include "layers/ds_water_ring_light.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "document/current.h"
#include "layers/ripple_surface.h"

namespace {

constexpr std::uint32_t kWaterRingVersion = 2;
const D3DXVECTOR3 kEye{0.0f, 120.0f, 0.0f};  // the water camera's place, above the grid's centre

float Damping(unsigned value) {
  // Stored values above 105 would keep more than all of the velocity and the water would grow without
  // end; they damp as 105 does.
  value = std::min(value, 105u);
  return value < 50 ? 0.9f + 0.0018f * static_cast<float>(value) : 0.99f + 0.00018f * static_cast<float>(value - 50);
}

// A step is stable while speed × 1/3 ≤ 2 × (1 + damping): the checkerboard ripple, the fastest the grid
// holds, has f − height = −4/3 × height. A faster speed makes the water grow without end, so the speed
// stops just short of that.
float SpeedFactor(unsigned value, float damping) {
  return std::min(1.0f + 0.02f * static_cast<float>(value), 5.99f * (1.0f + damping));
}

const D3DXVECTOR3 kLightDirection{0.5f, -1.0f, 1.0f};

// The water over one quad. (u, v) runs 0…1 across the grid; `grid` holds its columns and rows, the
// still picture's scale g (the point at (u, v) shows 0.5 + g × ((u, v) − 0.5) of the picture when the
// water is flat and the eye infinitely far) and the offsets' scale. Grid point (x, y) is texel (x, y),
// so the quad reads the surface from the first texel's centre to the last's, and bilinear filtering
// shades between the points. "Picture" is the picture itself or a copy of the frame, which
// "PicturePlace" reaches from picture uv.
const char* const kWaterEffect = R"(tessaloom-effect 1
parameter texture Picture
parameter float4 PicturePlace 1 1 0 0
parameter texture Surface
parameter float4 grid 128 96 1 0
sampler PictureSampler Picture address=mirror
sampler SurfaceSampler Surface address=clamp
technique Water
pass P0 fragment=Water
state ALPHABLENDENABLE FALSE
state CULLMODE NONE
glsl Water
void main() {
  vec2 at = vTexCoord0;
  vec4 surface = texture(SurfaceSampler, (at * (grid.xy - 1.0) + 0.5) / grid.xy);
  vec2 uv = 0.5 + grid.z * (at - 0.5) + (surface.rg * 255.0 - 128.0) * (grid.w / 127.0);
  vec4 picture = texture(PictureSampler, (1.0 - abs(mod(uv, 2.0) - 1.0)) * PicturePlace.xy + PicturePlace.zw);
  fragColor = vec4(min(picture.rgb + surface.b, vec3(1.0)), picture.a);
}
end
)";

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
  ripples_.damping = Damping(damping.Get());
  ripples_.speedFactor = SpeedFactor(waveSpeed.Get(), ripples_.damping);
  ripples_.dropStrength = 0.1f + 0.007f * static_cast<float>(dropStrength.Get());
  ripples_.depth = 0.01f * static_cast<float>(depth.Get());
}

void DS_WaterRingLight::Rebuild() {
  const auto w = static_cast<float>(PictureWidth()), h = static_cast<float>(PictureHeight());
  const float a = w > 0.0f && h > 0.0f ? h / w : 1.0f;
  BuildRippleGrid(ripples_, 30.0f / a, 30.0f, 1.0f + 0.01f * static_cast<float>(rowFactor.Get()),
                  1.0f + 0.01f * static_cast<float>(columnFactor.Get()));
  AddDrop(ripples_);
  points_.assign(ripples_.VertexCount(), RippleVertex{});
  texels_.assign(ripples_.VertexCount(), 0);
  offsetScale_ = 0.0f;
  const float x = ripples_.sizeX * 0.5f, z = ripples_.sizeY * 0.5f;
  waterQuad_.vertices = {DX_V::PT{-x, 0, -z, 0, 0}, DX_V::PT{x, 0, -z, 1, 0}, DX_V::PT{-x, 0, z, 0, 1},
                         DX_V::PT{x, 0, z, 1, 1}};
  surfaceTexture_.reset();
  Device* device = CurrentDevice();
  if (device != nullptr) {
    if (!waterEffect_) {
      std::string errors;
      waterEffect_ = CreateEffect(*device, {reinterpret_cast<const std::uint8_t*>(kWaterEffect), std::strlen(kWaterEffect)}, &errors);
      if (!waterEffect_) std::fprintf(stderr, "water rings: %s\n", errors.c_str());
    }
    surfaceTexture_ = device->CreateTexture(ripples_.columns, ripples_.rows, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  }
  waterQuad_.Store(device);
  Step();  // the points, so that a frame drawn before the first Update shows the still water
}

void DS_WaterRingLight::Step() {
  for (int i = 0; i < 4; ++i) SimulateRipples(ripples_);
  WriteRippleVertices(ripples_, kEye, points_);
  offsetScale_ = RippleOffsetScale(ripples_, points_, offsetScale_);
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
  surfaceTexture_.reset();
  waterEffect_.reset();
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
  // Over the whole slide the water reads the picture itself when nothing else is on the frame.
  if (wholeSlide.Get() == 1) return RenderUnlessRedrawn(waterEffect_ && surfaceTexture_ && waterQuad_.vertexBuffer);
  DrawWater(GetPictureQuad().texture, {1.0f, 1.0f, 0.0f, 0.0f});
}

void DS_WaterRingLight::DrawBorders() {
  if (wholeSlide.Get() == 1) {
    // The water shows the whole slide, objects and all: the frame is copied, and the water drawn over a
    // cleared target (its grid need not cover the target).
    if (const TexturePtr slide = CaptureTarget(true)) DrawWater(slide, BackgroundPlace());
  }
  DS_2D_Light::DrawBorders();
}

void DS_WaterRingLight::DrawWater(const TexturePtr& texture, const D3DXVECTOR4& place) {
  Device* device = CurrentDevice();
  if (device == nullptr || !waterEffect_ || !surfaceTexture_ || !waterQuad_.vertexBuffer) return;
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

  // The glints depend on the view, so the surface is written as the water draws.
  WriteRippleSurface(ripples_, points_, RippleLighting{waterWorld_ * waterView, kLightDirection, specular.Result(),
                                                       specularPower.Result()},
                     offsetScale_, texels_);
  surfaceTexture_->WriteLevelRows(0, 0, ripples_.rows, reinterpret_cast<const std::uint8_t*>(texels_.data()));

  device->SetTransform(D3DTS_WORLD, waterWorld_);
  device->SetTransform(D3DTS_VIEW, waterView);
  device->SetTransform(D3DTS_PROJECTION, waterProjection_);
  device->SetVertexShader(nullptr);
  device->SetFVF(DX_V::PT::kFVF);
  device->SetStreamSource(0, waterQuad_.vertexBuffer, 0, sizeof(DX_V::PT));
  Effect& effect = *waterEffect_;
  effect.SetTexture("Picture", texture);
  effect.SetVector("PicturePlace", &place);
  effect.SetTexture("Surface", surfaceTexture_);
  const float g = 1.0f - 0.05f * ripples_.depth;
  effect.SetFloatArray("grid", {static_cast<float>(ripples_.columns), static_cast<float>(ripples_.rows), g, offsetScale_});
  UINT passes = 0;
  if (SUCCEEDED(effect.Begin(&passes, 0))) {
    for (UINT pass = 0; pass < passes; ++pass) {
      if (FAILED(effect.BeginPass(pass))) continue;
      device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
      effect.EndPass();
    }
    effect.End();
  }

  device->SetTransform(D3DTS_WORLD, view.identityWorld);
  device->SetTransform(D3DTS_VIEW, view.viewMatrix);
  device->SetTransform(D3DTS_PROJECTION, view.projection);
}
