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

void FakeUndervater::Render() {
  // With the picture alone beneath, the brush reads the picture and covers it, opaque whatever its
  // technique: the slide need not be drawn first.
  RenderUnlessRedrawn(underwater.CanDraw());
}

void FakeUndervater::DrawBorders() {
  // The brush draws everywhere ("MainFX" or "Whole"): it copies the whole frame and draws it back.
  if (underwater.CanDraw()) underwater.Render(*this);
  DS_2D_Light::DrawBorders();
}
