// Effects, meshes and brush masks of the resource store on a device, and what device loss and reset do
// to what the store made.
#include <gtest/gtest.h>

#include <string>

#include "doc_res_gl_fixture.h"
#include "tests/platform/gfx/test_effect.h"
#include "tests/platform/mesh/x_fixtures.h"

namespace {

// The technique name is the only thing that varies, so it tells which record an effect was made
// from.
fixtures::Bytes EffectNamed(const std::string& technique) {
  const std::string text = "tessaloom-effect 1\ntechnique " + technique +
                           "\npass P0 fragment=F\nglsl F\nvoid main() { fragColor = vec4(1.0); }\nend\n";
  return fixtures::Bytes(text.begin(), text.end());
}

fixtures::Bytes TestEffect() {
  const std::span<const std::uint8_t> bytes = Bytes(kTestEffect);
  return fixtures::Bytes(bytes.begin(), bytes.end());
}

// A compiled effect of another toolchain: bytes that are not our format.
const fixtures::Bytes kForeignEffect = {0x01, 0x09, 0xFF, 0xFE, 'c', 'o', 'm', 'p', 'i', 'l', 'e', 'd'};

// One four-sided face, which loads as two triangles. Its 4 vertices against the 3 of kTriangle
// show which source a mesh came from.
const char* kQuad = R"(xof 0303txt 0032
Mesh { 4; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;; 1; 4;0,1,2,3;; }
)";
const char* kTriangle = R"(xof 0303txt 0032
Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }
)";

class StoreDevice : public DocResGlTest {};

}  // namespace

TEST_F(StoreDevice, EffectsAreMadeFromOurBytesOrTheLibrarysEffectOfTheSameId) {
  // Both ids exist in the library, but only 76 holds bytes in our format, so the fallback can
  // succeed for 76 and must fail for 63.
  data_.PutLibrary("common_res.dll", {{"RCDATA", 76, TestEffect()}, {"RCDATA", 63, kForeignEffect}});
  StoredResources tables;
  tables.otherFiles[{u"common_res.dll", 76}] = {LibraryRecord(u"common_res.dll", 76, kForeignEffect)};
  tables.otherFiles[{u"common_res.dll", 63}] = {LibraryRecord(u"common_res.dll", 63, kForeignEffect)};
  tables.otherFiles[{u"fx\\glow.fxo", 5}] = {FileRecord(u"fx\\glow.fxo", kForeignEffect)};
  tables.otherFiles[{u"mine.fx", 1}] = {FileRecord(u"mine.fx", EffectNamed("First")),
                                        FileRecord(u"mine.fx", EffectNamed("Last"))};
  const auto store = ReadStore(tables);
  // GetEffect on the file object takes no store, so the store has to be made current before that
  // call.
  SetCurrentResourceManager(store.get());

  const EffectPtr light = DS_HLSLEffectFile(u"common_res.dll", 76).GetEffect();
  ASSERT_TRUE(light) << "the document's compiled effect gives way to the library's";
  EXPECT_EQ(store->GetEffect(DS_HLSLEffectFile(u"common_res.dll", 76)), light) << "made once, then shared";

  EXPECT_EQ(store->GetEffect(DS_HLSLEffectFile(u"common_res.dll", 63)), nullptr) << "nothing of ours anywhere";
  EXPECT_EQ(store->GetEffect(DS_HLSLEffectFile(u"fx\\glow.fxo", 5)), nullptr) << "not a library link";

  const EffectPtr mine = store->GetEffect(DS_HLSLEffectFile(u"mine.fx", 1));
  ASSERT_TRUE(mine);
  EXPECT_STREQ(mine->GetCurrentTechniqueName(), "Last") << "an effect comes from the key's last record";

  // A library that is missing leaves a null effect, and the next request tries again.
  const DS_HLSLEffectFile late(u"late.dll", 9);
  EXPECT_EQ(store->GetEffect(late), nullptr);
  // The library appears only after the first request has failed; success now shows that the
  // failure was not remembered.
  data_.PutLibrary("late.dll", {{"RCDATA", 9, TestEffect()}});
  EXPECT_TRUE(store->GetEffect(late));
}

// The order is the reverse of effects: of several records under one key, a mesh takes the first.
TEST_F(StoreDevice, MeshesComeFromTheFirstRecordAndBytesThatDoNotLoadBuildNothing) {
  data_.PutLibrary("common_res.dll", {{"DDS", 68, xfix::FromText(kTriangle)}});
  StoredResources tables;
  tables.otherFiles[{u"shape.x", 1}] = {FileRecord(u"shape.x", xfix::FromText(kQuad)),
                                        FileRecord(u"shape.x", xfix::FromText(kTriangle))};
  tables.otherFiles[{u"bad.x", 2}] = {FileRecord(u"bad.x", xfix::FromText("xof 0303txt 0032\nMesh { 3; 0;0"))};
  const auto store = ReadStore(tables);
  SetCurrentResourceManager(store.get());

  const MeshEntry& shape = DS_MeshFile(u"shape.x", 1).GetMesh(32);
  EXPECT_EQ(shape.vertex_count, 4u);
  EXPECT_EQ(shape.face_count, 2u);
  // An equal buffer pointer means the second request was served from the cache and built nothing
  // new.
  EXPECT_EQ(store->GetMesh(DS_MeshFile(u"shape.x", 1), 32).vertex_buffer, shape.vertex_buffer);

  // Asked twice, because the second request may meet whatever the first failure left behind and
  // must still give an empty entry.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const MeshEntry& bad = store->GetMesh(DS_MeshFile(u"bad.x", 2), 32);
    EXPECT_TRUE(bad.empty());
    EXPECT_EQ(bad.vertex_buffer, nullptr);
    EXPECT_EQ(bad.index_buffer, nullptr);
  }
  // The tables hold no record for this key, so the triangle comes straight from the library file.
  EXPECT_EQ(store->GetMesh(DS_MeshFile(u"common_res.dll", 68), 32).vertex_count, 3u);
  EXPECT_TRUE(store->GetMesh(DS_MeshFile(u"missing.dll", 68), 32).empty());
}

TEST_F(StoreDevice, MeshesMadeFromRecordsAreCachedPerLibraryIdOrPerContent) {
  data_.PutLibrary("common_res.dll", {{"DDS", 70, xfix::FromText(kTriangle)}});
  // Made without any tables: MakeMesh works from the record it is handed, not from a key looked up
  // in the store.
  DS_DocResManager store(device_.get());
  // Two meshes carried in the document: both have the id 0, yet each keeps its own entry.
  const ResourceRecord quad = FileRecord(u"object.x", xfix::FromText(kQuad));
  const ResourceRecord triangle = FileRecord(u"object.x", xfix::FromText(kTriangle));
  // Held by value, so the later comparison does not depend on what further MakeMesh calls do to
  // the cache.
  const MeshEntry first = store.MakeMesh(quad, 32);
  EXPECT_EQ(first.vertex_count, 4u);
  EXPECT_EQ(store.MakeMesh(triangle, 32).vertex_count, 3u);
  EXPECT_EQ(store.MakeMesh(quad, 32).vertex_buffer, first.vertex_buffer) << "the same bytes again: cached";

  EXPECT_EQ(store.MakeMesh(LibraryRecord(u"common_res.dll", 70), 32).vertex_count, 3u);
  EXPECT_TRUE(store.MakeMesh(FileRecord(u"object.x", xfix::FromText("not a mesh")), 32).empty());
}

// Follows one brush and one effect through a first restore, a device loss and a reset. The same
// checks run after both restores, and the effect obtained before the loss is used for drawing at
// the end.
TEST_F(StoreDevice, MasksBecomeTexturesAndBrushTargetsFollowDeviceLossAndReset) {
  // A 512 × 512 alpha mask, half covered: the left half 0x80, the right half 0xFF.
  fixtures::Bytes alpha(512 * 512);
  // `i % 512` is the column, so columns 0 to 255 get 0x80 and 256 to 511 get 0xFF in each row.
  for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = (i % 512) < 256 ? 0x80 : 0xFF;
  fixtures::DdsHeader header;
  header.width = header.height = 512;
  header.pf = fixtures::PfA8();
  const BrushRecord brush{*GuidFromText(u"{229FB83E-BC05-4DCF-A817-79CFE45F30A9}"), u"", true};
  StoredResources tables;
  tables.brushMasks[brush] = FileBlob{u"", fixtures::Dds(header, alpha)};
  data_.PutLibrary("common_res.dll", {{"RCDATA", 76, TestEffect()}});
  const auto store = ReadStore(tables);

  ASSERT_TRUE(store->GetMaskTexture(brush));
  EXPECT_EQ(TextureWidth(store->GetMaskTexture(brush)), 512u);
  EXPECT_EQ(store->GetMaskTexture({Guid{}, u"", true}), nullptr) << "an unknown brush gets an empty entry";

  const EffectPtr effect = store->GetEffect(DS_HLSLEffectFile(u"common_res.dll", 76));
  ASSERT_TRUE(effect);
  // Called for its effect on the store, as the result is unused: check_targets finds the brush
  // with at(), which throws if there is no entry.
  store->GetBrushTextures(brush);
  // Known values for check_targets to read back, so a state that the copy changes and leaves
  // changed would show.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);

  const auto check_targets = [&](const char* when) {
    SCOPED_TRACE(when);
    const BrushTargets& targets = store->BrushTextures().at(brush);
    ASSERT_TRUE(targets.currentTexture);
    ASSERT_TRUE(targets.targets[1]);
    EXPECT_EQ(TextureWidth(targets.currentTexture), kBrushTargetSize);
    FramePixels pixels;
    ASSERT_EQ(device_->ReadSurface(targets.currentTexture->GetSurfaceLevel(0), &pixels), D3D_OK);
    // x = 100 lies in the left half of the mask and x = 400 in the right, so the two points expect
    // alpha 0x80 and 0xFF, both with zero colour.
    EXPECT_TRUE(ColorNear(pixels.At(100, 300), 0x80000000)) << "the mask's alpha, black";
    EXPECT_TRUE(ColorNear(pixels.At(400, 20), 0xFF000000));
    // The copy put back what it changed.
    DWORD blend = 0, colorOp = 0;
    device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    device_->GetTextureStageState(0, D3DTSS_COLOROP, &colorOp);
    EXPECT_EQ(blend, DWORD{TRUE});
    EXPECT_EQ(colorOp, DWORD{D3DTOP_MODULATE});
    // Drawing into a brush target replaces render target 0; if it were left there, later drawing
    // would miss the back buffer.
    D3DSURFACE_DESC target{};
    device_->GetRenderTarget(0)->GetDesc(&target);
    EXPECT_EQ(target.Width, kWidth) << "the back buffer is the target again";
  };
  store->RestoreDeviceResources();
  check_targets("first restore");

  device_->EndScene();
  device_->ProvokeDeviceLoss();
  // Has to come before Reset, which in Direct3D 9 fails while resources in the default pool are
  // still held. Restoring has to wait until after it.
  store->ReleaseVolatileResources();
  // Only the texture is gone; the brush's entry stays, so the next restore knows what to make
  // again.
  EXPECT_EQ(store->BrushTextures().at(brush).currentTexture, nullptr);
  D3DPRESENT_PARAMETERS params;
  params.BackBufferWidth = kWidth;
  params.BackBufferHeight = kHeight;
  ASSERT_EQ(device_->Reset(&params), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // Reset puts device states back to their defaults, so the values that check_targets expects must
  // be set again.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  store->RestoreDeviceResources();
  check_targets("after a reset");

  // The effect draws again after the reset: a flat green through its additive pass.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
  // Covers the whole frame, so the centre pixel read at the end is sure to be drawn.
  const VertexBufferPtr quad = MakeVertices(*device_, PixelQuad(0, 0, float(kWidth), float(kHeight), kWhite),
                                            kFvfRhwDiffuseTex);
  const D3DXVECTOR4 green{0, 1, 0, 1};
  effect->SetTechnique("Flat");
  // The pass adds to what is already there, so opaque green over the cleared black gives plain
  // green.
  effect->SetVector("Tint", &green);
  UINT passes = 0;
  // Begin reports the number of passes, and drawing belongs between BeginPass and EndPass, with
  // End closing the effect last.
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(passes, 1u);
  effect->BeginPass(0);
  DrawStrip<VertexRhwDiffuseTex>(*device_, quad, kFvfRhwDiffuseTex, 4);
  effect->EndPass();
  effect->End();
  EXPECT_TRUE(ColorNear(Frame().At(kWidth / 2, kHeight / 2), kGreen));
}
