/*
 * Draws a lake over the plain layer's picture: a mirrored, rippled band first, then a tint and a
 * shore strip blended on top. A picture load leads to the reflection copy and then to the
 * geometry, since both depend on the picture just loaded. Each Update turns the speed parameter's
 * phase into a bump matrix, and the next Render hands that matrix to the texture stages. Work done
 * without a device is made good in RestoreDeviceResources, and Render draws no lake until the mesh
 * has its vertex buffer.
 */
#include "layers/fake_lake_2d.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "document/current.h"
#include "document/ds_doc_res_manager.h"

namespace {

constexpr std::uint32_t kLakeVersion = 2;
constexpr unsigned kOwnBumpSide = 256;

// A copy of a 32-bit BGRA picture level at side × side texels, each the mean of the picture's pixels
// under it (the nearest pixel when the picture is smaller).
void Downscale(const std::uint8_t* source, int pitch, UINT width, UINT height, std::uint8_t* out, int outPitch,
               unsigned side) {
  // The products are taken in 64 bits so that a large picture cannot overflow them. With a width
  // of 300 and a side of 128, columns 0, 1 and 2 cover pixels 0–1, 2–3 and 4–6. With a width of
  // 64, column 1 would cover nothing, so x1 is raised to x0 + 1 and pixel 0 is read again.
  for (unsigned ty = 0; ty < side; ++ty) {
    const UINT y0 = static_cast<UINT>(static_cast<std::uint64_t>(ty) * height / side);
    const UINT y1 = std::max(y0 + 1, static_cast<UINT>(static_cast<std::uint64_t>(ty + 1) * height / side));
    for (unsigned tx = 0; tx < side; ++tx) {
      const UINT x0 = static_cast<UINT>(static_cast<std::uint64_t>(tx) * width / side);
      const UINT x1 = std::max(x0 + 1, static_cast<UINT>(static_cast<std::uint64_t>(tx + 1) * width / side));
      std::uint32_t sum[4] = {0, 0, 0, 0};
      for (UINT y = y0; y < y1; ++y) {
        const std::uint8_t* p = source + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x0) * 4;
        for (UINT x = x0; x < x1; ++x, p += 4) {
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      // At least 1, because both ranges hold a pixel or more. Adding n / 2 rounds to the nearest
      // value: a sum of 5 over 2 pixels gives 3, not 2.
      const std::uint32_t n = (y1 - y0) * (x1 - x0);
      std::uint8_t* q = out + static_cast<std::size_t>(ty) * outPitch + static_cast<std::size_t>(tx) * 4;
      for (int c = 0; c < 4; ++c) q[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
    }
  }
}

}  // namespace

// The new id stands until Read replaces it with the stored one.
FakeLake2D::FakeLake2D() : lakeRecord{NewGuid(), {}, true} {
  lakeMesh_.primitiveType = D3DPT_TRIANGLELIST;
  lakeMesh_.primitiveCount = 2;
}

FakeLake2D::~FakeLake2D() = default;

// [SECTION] Reading and storing

void FakeLake2D::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
  // A version 1 record holds none of these parameters, so they keep their defaults. The order must
  // stay that of Write, as the fields carry no names.
  if (version > 1) {
    bumpTiling.Read(ar);
    speed.Read(ar);
    waterLevel.Read(ar);
    bumpGradient.Read(ar);
    tintStrength.Read(ar);
    tintFade.Read(ar);
    bumpAmplitude.Read(ar);
    shoreHeight.Read(ar);
    reflectionSize.Read(ar);
    tintColour.Read(ar);
  }
  ds_string id;
  ar.ReadString(id);
  // A braced GUID; any other text keys nothing (the null id), as the system's parser leaves it.
  lakeRecord.id = GuidFromText(id).value_or(Guid{});
  ar.ReadString(lakeRecord.text);
  ar.ReadBool(lakeRecord.flag);
  ReadLayerSection(ar);
}

void FakeLake2D::Write(DS_IOF_Virtual& ar) const {
  // Write stores the header itself, whereas Read starts after it. The version written here sends
  // Read into its parameter branch.
  WriteObjectHeader(ar, u"FakeLake2D", kLakeVersion);
  bumpTiling.Write(ar);
  speed.Write(ar);
  waterLevel.Write(ar);
  bumpGradient.Write(ar);
  tintStrength.Write(ar);
  tintFade.Write(ar);
  bumpAmplitude.Write(ar);
  shoreHeight.Write(ar);
  reflectionSize.Write(ar);
  tintColour.Write(ar);
  ar.WriteString(GuidText(lakeRecord.id));
  ar.WriteString(lakeRecord.text);
  ar.WriteBool(lakeRecord.flag);
  DS_2D_Light::Write(ar);
}

// [SECTION] Resources

void FakeLake2D::InitResources() {
  DS_2D_Light::InitResources();
  ReloadPicture();
  BindBumpMap();
}

void FakeLake2D::ReloadPicture() {
  // The base call comes first: MakeReflection takes the texture it loads, and PlaceLake the
  // picture's size.
  DS_2D_Light::ReloadPicture();
  MakeReflection();
  PlaceLake();
}

void FakeLake2D::PlaceLake() {
  const auto W = static_cast<float>(PictureWidth()), H = static_cast<float>(PictureHeight());
  // The leading :: picks the free function of lake_geometry.h, which the method of the same name
  // would otherwise hide.
  layout_ = ::PlaceLake(W, H, waterLevel.Result(), shoreHeight.Get(), bumpTiling.Result());
  const TintAlphas alphas = LakeTintAlphas(tintStrength.Result(), tintFade.Result());
  const D3DCOLOR nearEdge = LakeTintColour(tintColour.Get(), alphas.nearEdge);
  const D3DCOLOR waterLine = LakeTintColour(tintColour.Get(), alphas.waterLine);
  // The lake's own colour at alpha 0 rather than plain black, so that across the shore strip the
  // opacity alone changes and the hue stays.
  const D3DCOLOR clear = LakeTintColour(tintColour.Get(), 0);
  const auto& t = layout_.tint;
  // Vertices 1 and 3 lie on the water line in both quads and share one colour there, so tint and
  // shore meet without a step.
  tintQuad_.vertices = {DX_V::PC{t[0].x, t[0].y, 0.0f, nearEdge}, DX_V::PC{t[1].x, t[1].y, 0.0f, waterLine},
                        DX_V::PC{t[2].x, t[2].y, 0.0f, nearEdge}, DX_V::PC{t[3].x, t[3].y, 0.0f, waterLine}};
  const auto& s = layout_.shore;
  shoreQuad_.vertices = {DX_V::PC{s[0].x, s[0].y, 0.0f, clear}, DX_V::PC{s[1].x, s[1].y, 0.0f, waterLine},
                         DX_V::PC{s[2].x, s[2].y, 0.0f, clear}, DX_V::PC{s[3].x, s[3].y, 0.0f, waterLine}};
  Device* device = CurrentDevice();
  tintQuad_.Store(device);
  shoreQuad_.Store(device);
  // Six vertices make the two triangles of the list. The buffer is created once, and later
  // placements just rewrite its contents.
  if (device != nullptr && !lakeMesh_.vertexBuffer) lakeMesh_.CreateVertices(*device, 6);
  lakeMesh_.WriteVertices(layout_.mesh);
}

void FakeLake2D::MakeReflection() {
  const TexturePtr& picture = GetPictureQuad().texture;
  reflection_ = picture;  // a picture that cannot be copied is mirrored as it is
  Device* device = CurrentDevice();
  D3DSURFACE_DESC desc;
  // Downscale reads four bytes per pixel, so other formats leave here, with the picture itself
  // still serving as the reflection.
  if (device == nullptr || !picture || FAILED(picture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0 ||
      (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8)) {
    return;
  }
  const unsigned side = ReflectionSide(reflectionSize.Get());
  // Zero levels asks for the full mip chain. A size value of 1 gives a side of 256.
  TexturePtr copy = device->CreateTexture(side, side, 0, 0, desc.Format, D3DPOOL_MANAGED);
  D3DLOCKED_RECT from, to;
  if (!copy || FAILED(picture->LockRect(0, &from, nullptr, D3DLOCK_READONLY))) return;
  if (SUCCEEDED(copy->LockRect(0, &to, nullptr, 0))) {
    Downscale(static_cast<const std::uint8_t*>(from.pBits), from.Pitch, desc.Width, desc.Height,
              static_cast<std::uint8_t*>(to.pBits), to.Pitch, side);
    copy->UnlockRect(0);
    // The smaller levels are derived from level 0, so this has to follow the unlocking of the
    // filled level.
    copy->GenerateMipSubLevels();
    reflection_ = std::move(copy);
  }
  // Reached whether or not the copy could be locked, so the picture's lock is released on both
  // paths.
  picture->UnlockRect(0);
}

void FakeLake2D::BindBumpMap() {
  bumpMap_ = nullptr;
  if (DS_DocResManager* store = CurrentResourceManager()) {
    const TexturePtr& stored = store->GetMaskTexture(lakeRecord);
    D3DSURFACE_DESC desc;
    // Another format is passed over, since the bump stage needs the signed offset pairs of V8U8.
    if (stored && SUCCEEDED(stored->GetLevelDesc(0, &desc)) && desc.Format == D3DFMT_V8U8) bumpMap_ = stored;
  }
  Device* device = CurrentDevice();
  if (bumpMap_ || device == nullptr) return;
  TexturePtr own = device->CreateTexture(kOwnBumpSide, kOwnBumpSide, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED);
  D3DLOCKED_RECT locked;
  if (!own || FAILED(own->LockRect(0, &locked, nullptr, 0))) return;
  const std::vector<std::uint8_t> texels = MakeLakeBumpTexels(kOwnBumpSide);
  // Copied row by row because the texture's pitch may exceed the 512 bytes that 256 texels of two
  // bytes take.
  for (unsigned y = 0; y < kOwnBumpSide; ++y) {
    std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch,
                texels.data() + static_cast<std::size_t>(y) * kOwnBumpSide * 2, kOwnBumpSide * 2);
  }
  own->UnlockRect(0);
  bumpMap_ = std::move(own);
}

void FakeLake2D::RestoreDeviceResources() {
  DS_2D_Light::RestoreDeviceResources();
  // Made at load without a device (tools): the buffers and textures now.
  if (!lakeMesh_.vertexBuffer || !tintQuad_.vertexBuffer) PlaceLake();
  // A bump map already bound is kept; this runs when loading had neither a stored map nor a device
  // to make one on.
  if (!bumpMap_) BindBumpMap();
  if (reflection_ == nullptr) MakeReflection();
}

// [SECTION] Frames

void FakeLake2D::Update(float time) {
  DS_2D_Light::Update(time);
  // The clock must advance before its phase is read, or the ripples would lag one frame behind.
  speed.Update(time);
  bumpMatrix_ = LakeBumpMatrix(speed.Phase());
}

void FakeLake2D::Render() {
  DS_2D_Light::Render();
  Device* device = CurrentDevice();
  if (device == nullptr || !GetPictureQuad().texture || !lakeMesh_.vertexBuffer) return;
  // Kept so that the last line can put the caller's blending back; the band itself is drawn
  // opaque.
  DWORD blend = FALSE;
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);

  // The mirrored band, its reflection coordinates shifted by the turned bump offsets.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetTexture(0, bumpMap_);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  // The call takes a DWORD but expects a float's bits, so a numeric conversion would turn 0.04
  // into 0.
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, std::bit_cast<DWORD>(bumpMatrix_[0]));
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, std::bit_cast<DWORD>(bumpMatrix_[1]));
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, std::bit_cast<DWORD>(bumpMatrix_[2]));
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, std::bit_cast<DWORD>(bumpMatrix_[3]));
  // This stage yields no colour of its own: its offsets, multiplied by the matrix, are added to
  // stage 1's coordinates. With 0.04 on the diagonal, an offset of 0.5 moves the lookup by 0.02 of
  // the reflection.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTexture(1, reflection_);
  device->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  // An offset can push a coordinate past the edge; mirroring folds it back into the picture
  // instead of smearing the border texels.
  device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  device->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  // Stage 1 reads the vertex's second coordinate pair, as the first belongs to the bump map.
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetVertexShader(nullptr);
  device->SetFVF(LakeVertex::kFVF);
  device->SetStreamSource(0, lakeMesh_.vertexBuffer, 0, sizeof(LakeVertex));
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
  // Stage 1 is released and stage 0 returns to a plain select; otherwise the tint below would
  // still go through the bump operation.
  device->SetTexture(1, nullptr);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);

  // The tint over the lake and the shore strip above it, colour and alpha from their vertices.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Stage 0 already selects its first argument, so pointing that at the vertex colour is enough.
  // An alpha of 64 then lays about a quarter of the lake's colour over three quarters of the
  // water.
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetFVF(DX_V::PC::kFVF);
  for (QuadMesh<DX_V::PC>* quad : {&tintQuad_, &shoreQuad_}) {
    if (!quad->vertexBuffer) continue;
    device->SetStreamSource(0, quad->vertexBuffer, 0, sizeof(DX_V::PC));
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  }
  // Blending and the arguments are set back for textured drawing, so that what follows does not
  // take its colour from the vertices.
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
}
