#include "layers/fake_undervater.h"

#include "document/current.h"

namespace {

constexpr std::uint32_t kUndervaterVersion = 2;

}  // namespace

FakeUndervater::FakeUndervater() { underwater.everywhere = true; }

FakeUndervater::~FakeUndervater() = default;

void FakeUndervater::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
  if (version == 1) {
    underwater.speed.Read(ar);
    underwater.speed.Set(underwater.speed.Get() >> 1);
  } else {
    // The brush is fresh, so reading it in place is the same as reading a copy and taking its values.
    ReadObjectHeader(ar);
    underwater.Read(ar, 1);
  }
  ReadLayerSection(ar);
}

void FakeUndervater::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"FakeUndervater", kUndervaterVersion);
  underwater.Write(ar);
  DS_2D_Light::Write(ar);
}

void FakeUndervater::InitResources() {
  DS_2D_Light::InitResources();
  TexturePtr none;
  underwater.BindResources(none);
}

void FakeUndervater::Update(float time) {
  DS_2D_Light::Update(time);
  underwater.Update(time);
}

TexturePtr FakeUndervater::GetBackground() { return captured_ ? captured_ : DS_2D_Light::GetBackground(); }

void FakeUndervater::DrawBorders() {
  if (Targets().Capturing()) {
    BackgroundTargets* targets = EndBackgroundCopy(false);
    captured_ = targets != nullptr ? targets->Current() : nullptr;
    if (captured_ && underwater.CanDraw()) {
      underwater.Render(*this);
    } else if (captured_) {
      DrawUnchanged(captured_);
    }
    captured_ = nullptr;
  }
  DS_2D_Light::DrawBorders();
}

void FakeUndervater::DrawUnchanged(const TexturePtr& slide) {
  Device* device = CurrentDevice();
  QuadMesh<DX_V::PT>& quad = GetPictureQuad();
  if (device == nullptr || !quad.vertexBuffer) return;
  SetWorld(quad.world);
  device->SetTexture(0, slide);
  device->SetVertexShader(nullptr);
  device->SetFVF(DX_V::PT::kFVF);
  device->SetStreamSource(0, quad.vertexBuffer, 0, sizeof(DX_V::PT));
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}
