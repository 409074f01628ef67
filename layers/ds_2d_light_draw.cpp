// The image layer's drawing: the picture, the borders, overlay quads and the effect draws objects use.
// Draws that change texture-stage or blend states for themselves put them back afterwards, so the
// picture of the next frame draws with the layer's base states whatever was drawn last.
#include "document/current.h"
#include "layers/ds_2d_light.h"
#include "layers/mesh_instance_set.h"
#include "platform/gfx/effect.h"

namespace {

// Render and stage-0 states a draw changes and gives back when it goes out of scope.
class SavedStates {
 public:
  // Create it before the first state change; the destructor then restores on every way out of the
  // scope. It covers three render states and the stage 0 states listed below. Cull mode, texture
  // factor, bound texture, streams and transforms are not included, so a draw that must give one
  // of those back does it by hand.
  explicit SavedStates(Device& device) : device_(device) {
    device_.GetRenderState(D3DRS_ALPHABLENDENABLE, &alphaBlend_);
    device_.GetRenderState(D3DRS_SRCBLEND, &sourceBlend_);
    device_.GetRenderState(D3DRS_DESTBLEND, &destinationBlend_);
    for (std::size_t i = 0; i < kStageStates.size(); ++i) device_.GetTextureStageState(0, kStageStates[i], &stage_[i]);
  }
  ~SavedStates() {
    device_.SetRenderState(D3DRS_ALPHABLENDENABLE, alphaBlend_);
    device_.SetRenderState(D3DRS_SRCBLEND, sourceBlend_);
    device_.SetRenderState(D3DRS_DESTBLEND, destinationBlend_);
    for (std::size_t i = 0; i < kStageStates.size(); ++i) device_.SetTextureStageState(0, kStageStates[i], stage_[i]);
  }
  SavedStates(const SavedStates&) = delete;
  SavedStates& operator=(const SavedStates&) = delete;

 private:
  // Both loops and the size of stage_ follow this list, so a state added here is saved and
  // restored without further changes.
  static constexpr std::array<D3DTEXTURESTAGESTATETYPE, 6> kStageStates = {
      D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
  Device& device_;
  DWORD alphaBlend_ = 0, sourceBlend_ = 0, destinationBlend_ = 0;
  std::array<DWORD, kStageStates.size()> stage_{};
};

// Each pass of the effect's current technique around `draw`.
template <class Draw>
void ForEachPass(Effect& effect, Draw draw) {
  UINT passes = 0;
  // End may only follow a Begin that succeeded, so a failed Begin leaves at once and nothing is
  // drawn.
  if (FAILED(effect.Begin(&passes, 0))) return;
  for (UINT pass = 0; pass < passes; ++pass) {
    // A pass that does not begin is skipped without EndPass, and the remaining passes still run.
    if (SUCCEEDED(effect.BeginPass(pass))) {
      draw();
      effect.EndPass();
    }
  }
  effect.End();
}

// Colour and alpha from the texture alone, blended over what is there when `blend`.
void SetMeshStates(Device& device, bool blend) {
  // Set for each part, since neighbouring parts may differ in blending. Nothing is put back here;
  // the caller's SavedStates does that. The second stage arguments can stay as they are, because
  // SELECTARG1 ignores them.
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE);
  device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

// The part's texture, indices and vertices bound for its draws.
void BindPart(Device& device, const MeshPart& part) {
  // Bound once per part, so that drawing its frames changes only the world transform and the
  // culling.
  device.SetTexture(0, part.texture);
  device.SetIndices(part.indexBuffer);
  // No vertex shader means fixed-function processing, which is what makes the SetTransform
  // matrices and the vertex format apply.
  device.SetVertexShader(nullptr);
  device.SetFVF(kMeshFvf);
  device.SetStreamSource(0, part.vertexBuffer, 0, sizeof(MeshVertex));
}

void DrawPartList(Device& device, const MeshPart& part) {
  device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(part.vertexCount), 0,
                              static_cast<UINT>(part.primitiveCount));
}

}  // namespace

void DS_2D_Light::Render() {
  Device* device = CurrentDevice();
  if (device == nullptr) return;
  // All three transforms are set on every call: objects leave their own world matrix behind, and a
  // device reset loses the matrices, which RestoreDeviceResources does not set.
  device->SetTransform(D3DTS_WORLD, view_.identityWorld);
  device->SetTransform(D3DTS_VIEW, view_.viewMatrix);
  device->SetTransform(D3DTS_PROJECTION, view_.projection);
  if (!pictureQuad_.texture || !pictureQuad_.vertexBuffer) {
    // A picture that did not resolve shows as black rather than as whatever the target held.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    return;
  }
  // The picture goes through the same SetWorld as the objects, so camera and placement move them
  // together.
  SetWorld(pictureQuad_.world);
  device->SetTexture(0, pictureQuad_.texture);
  device->SetVertexShader(nullptr);
  device->SetFVF(DX_V::PT::kFVF);
  device->SetStreamSource(0, pictureQuad_.vertexBuffer, 0, sizeof(DX_V::PT));
  if (pictureFade_ == 0) {
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    return;
  }
  // Black at alpha a blended over the picture leaves picture × (255 − a) / 255: the picture modulated
  // by a grey of 255 − a gives exactly that.
  SavedStates saved(*device);
  DWORD textureFactor = 0;
  device->GetRenderState(D3DRS_TEXTUREFACTOR, &textureFactor);
  // A fade of 64 gives grey 191, so a channel of 200 is drawn as 200 × 191 / 255, about 150. A
  // fade of 255 gives grey 0, a black picture.
  const DWORD grey = 255u - pictureFade_;
  device->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(255, grey, grey, grey));
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  // SavedStates does not hold the texture factor, so it is put back by hand.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, textureFactor);
}

void DS_2D_Light::DrawBorders() {
  // Tests the mode of the current placement, not the user's, so a pushed target gets borders
  // according to its own mode.
  if (view_.mode != kPictureFit) return;
  for (auto& border : borderQuads_) DrawQuad(border);
}

void DS_2D_Light::DrawQuad(QuadMesh<DX_V::TLC>& node) {
  Device* device = CurrentDevice();
  if (device == nullptr || !node.vertexBuffer) return;
  SavedStates saved(*device);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Colour and alpha both come from the vertices. Black at alpha 128 over a channel of 200 leaves
  // 200 × 127 / 255, about 100. The texture stays unbound afterwards, so a later draw that needs
  // one binds its own.
  device->SetTexture(0, nullptr);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetVertexShader(nullptr);
  device->SetFVF(DX_V::TLC::kFVF);
  device->SetStreamSource(0, node.vertexBuffer, 0, sizeof(DX_V::TLC));
  // The vertices are already in target coordinates, so no transform is set and neither camera nor
  // placement moves the quad.
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void DS_2D_Light::DrawTexturedQuad(QuadMesh<DX_V::TLCT>& node) {
  Device* device = CurrentDevice();
  if (device == nullptr || !node.vertexBuffer) return;
  SavedStates saved(*device);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTexture(0, node.texture);
  // Only the alpha is combined: texture alpha 128 with vertex alpha 128 gives about 64. The colour
  // operation is not set here, so under the layer's base states the vertex colour does not tint
  // the texture.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetVertexShader(nullptr);
  device->SetFVF(DX_V::TLCT::kFVF);
  device->SetStreamSource(0, node.vertexBuffer, 0, sizeof(DX_V::TLCT));
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void DS_2D_Light::DrawWithEffect(DS_SimpleMesh<DX_V::PT>& mesh, Effect& effect) {
  Device* device = CurrentDevice();
  if (device == nullptr || !mesh.vertexBuffer) return;
  // Set before the passes begin, so each pass draws with the same world matrix.
  SetWorld(mesh.world);
  device->SetVertexShader(nullptr);
  device->SetFVF(DX_V::PT::kFVF);
  device->SetStreamSource(0, mesh.vertexBuffer, 0, sizeof(DX_V::PT));
  // Only geometry and world are set up here. Blend and texture-stage states are neither chosen nor
  // restored by this method.
  ForEachPass(effect, [&] {
    device->DrawPrimitive(mesh.primitiveType, 0, static_cast<UINT>(mesh.primitiveCount));
  });
}

void DS_2D_Light::DrawIndexedWithEffect(DS_IndexedMesh<DX_V::PT>& mesh, Effect& effect) {
  Device* device = CurrentDevice();
  if (device == nullptr || !mesh.vertexBuffer || !mesh.indexBuffer) return;
  // mesh.world is not read, unlike in DrawColoredWithEffect, so the mesh is drawn with whatever
  // world matrix the device holds.
  device->SetIndices(mesh.indexBuffer);
  device->SetVertexShader(nullptr);
  device->SetFVF(DX_V::PT::kFVF);
  device->SetStreamSource(0, mesh.vertexBuffer, 0, sizeof(DX_V::PT));
  ForEachPass(effect, [&] {
    device->DrawIndexedPrimitive(mesh.primitiveType, 0, 0, static_cast<UINT>(mesh.vertexCount), 0,
                                 static_cast<UINT>(mesh.indexedPrimitiveCount));
  });
}

void DS_2D_Light::DrawColoredWithEffect(DS_IndexedMesh<DX_V::PCT>& mesh, Effect& effect) {
  Device* device = CurrentDevice();
  if (device == nullptr || !mesh.vertexBuffer || !mesh.indexBuffer) return;
  SetWorld(mesh.world);
  // The indices belong to the device, not to the effect, so one binding before the loop serves
  // every pass.
  device->SetIndices(mesh.indexBuffer);
  device->SetVertexShader(nullptr);
  device->SetFVF(DX_V::PCT::kFVF);
  device->SetStreamSource(0, mesh.vertexBuffer, 0, sizeof(DX_V::PCT));
  ForEachPass(effect, [&] {
    device->DrawIndexedPrimitive(mesh.primitiveType, 0, 0, static_cast<UINT>(mesh.vertexCount), 0,
                                 static_cast<UINT>(mesh.indexedPrimitiveCount));
  });
}

void DS_2D_Light::DrawSpriteArray(const SpriteArrayDraw& sprites) {
  Device* device = CurrentDevice();
  DS_SpriteArrayT<DX_V::PCT>* geometry = sprites.geometry;
  if (device == nullptr || geometry == nullptr || !sprites.texture || !geometry->vertexBuffer || !geometry->indexBuffer) return;
  SavedStates saved(*device);
  // Saved separately, since SavedStates does not cover the cull mode.
  DWORD cullMode = 0;
  device->GetRenderState(D3DRS_CULLMODE, &cullMode);
  // The identity world is only a starting point; SetWorld replaces it with the sprites' own matrix
  // just below.
  device->SetTransform(D3DTS_WORLD, view_.identityWorld);
  device->SetTransform(D3DTS_VIEW, view_.viewMatrix);
  device->SetTransform(D3DTS_PROJECTION, view_.projection);
  SetWorld(geometry->world);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  // Texture and vertex colour are multiplied, alpha likewise: a texel of 200 under a tint of 128
  // gives about 100.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  // Without an overlay, any mode other than 0 is additive. With one, the first draw always uses
  // alpha blending, and the mode is looked at again for the second.
  const bool additive = !sprites.overlay && sprites.blendMode != 0;
  device->SetRenderState(D3DRS_DESTBLEND, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
  device->SetTexture(0, sprites.texture);
  device->SetIndices(geometry->indexBuffer);
  device->SetVertexShader(nullptr);
  device->SetFVF(DX_V::PCT::kFVF);
  device->SetStreamSource(0, geometry->vertexBuffer, 0, sizeof(DX_V::PCT));
  const auto draw = [&] {
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(geometry->vertexCount), 0,
                                 static_cast<UINT>(geometry->indexedPrimitiveCount));
  };
  draw();
  if (sprites.overlay) {
    // The overlay's colour replaces the tint; its alpha stays modulated by the sprite's.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTexture(0, sprites.overlay);
    // Here only mode 1 is additive; with any other mode the overlay keeps the alpha blending of
    // the first draw.
    if (sprites.blendMode == 1) device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    draw();
  }
  device->SetRenderState(D3DRS_CULLMODE, cullMode);
}

void DS_2D_Light::DrawMeshInstances(MeshInstanceSet& set) { DrawMeshParts(set, false); }

void DS_2D_Light::DrawTwoSidedInstances(MeshInstanceSet& set) { DrawMeshParts(set, true); }

void DS_2D_Light::DrawMeshParts(MeshInstanceSet& set, bool bothSidesPerFrame) {
  Device* device = CurrentDevice();
  if (device == nullptr) return;
  // One save covers the whole set: SetMeshStates changes these states part by part, and they
  // return to their earlier values when the method ends.
  SavedStates saved(*device);
  device->SetTransform(D3DTS_WORLD, view_.identityWorld);
  device->SetTransform(D3DTS_VIEW, view_.viewMatrix);
  device->SetTransform(D3DTS_PROJECTION, view_.projection);
  const auto draw = [&](const MeshPart& part, const DS_Frame& frame, bool front) {
    SetWorld(frame.world);
    // Culling counter-clockwise triangles leaves the clockwise ones, which are the front faces by
    // Direct3D's default, so `front` true shows those.
    device->SetRenderState(D3DRS_CULLMODE, front ? D3DCULL_CCW : D3DCULL_CW);
    DrawPartList(*device, part);
  };
  for (const MeshPart& part : set.parts) {
    if (!part.HasGeometry() || part.frames.empty()) continue;
    // Tumbling parts are blended whatever their twoSided flag says; otherwise only two-sided parts
    // are.
    SetMeshStates(*device, bothSidesPerFrame || part.twoSided);
    BindPart(*device, part);
    // Both windings of one frame are drawn before the next frame starts, so a later object blends
    // over both sides of an earlier one.
    if (bothSidesPerFrame) {
      for (const DS_Frame* frame : part.frames) {
        if (frame == nullptr) continue;
        draw(part, *frame, true);
        draw(part, *frame, false);
      }
      continue;
    }
    // A frame's front-face flag picks the winding culled first; a two-sided part then draws the other.
    for (const DS_Frame* frame : part.frames) {
      if (frame != nullptr) draw(part, *frame, frame->frontFace);
    }
    // The second winding waits until every frame of the part has drawn its first, unlike the
    // frame-by-frame order above.
    if (!part.twoSided) continue;
    for (const DS_Frame* frame : part.frames) {
      if (frame != nullptr) draw(part, *frame, !frame->frontFace);
    }
  }
  // Culling is left off rather than returned to its earlier mode. Render and DrawQuad set no cull
  // mode, so they would otherwise inherit the winding of the last part drawn.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}
