// The image layer: a slide's picture, laid out on the render target in the user's picture-position
// mode, moved by its camera, and the drawing context through which every object of the slide draws.
//
// Call order (the slide and the slide show make these calls):
//   after loading      InitResources(); Resize(1, 1); SetPicturePosition(setting)
//   slide made current Resize(back-buffer width, height); Restart(); RestoreDeviceResources()
//   every frame        Update(time); [BeginBackgroundCopy() when n > 0]; Render(); DrawObjects(objects, n);
//                      DrawBorders(); DrawQuad(fade quad)
//   device lost        ReleaseVolatileResources()     device reset  RestoreDeviceResources()
//
// Placement (ScreenView) and the published picture frame belong to the layer itself, so every render
// unit, having its own document, lays its pictures out for its own back buffer.
//
// Background copies: everything draws straight onto the render target. An object that reads what lies
// beneath it asks the layer for a copy of the part of the frame drawn so far that it reads
// (CaptureBeneath), which then is its GetBackground() until its draw ends; an effect layer that redraws
// the whole slide takes the whole target (CaptureTarget) in its DrawBorders. The copy lies as the frame
// does, so effects read it through BackgroundPlace(), which takes picture uv to the copy's uv: the
// camera's zoom and pan and the picture-position mode are in it, and a shift of so much picture moves
// the same picture pixels whatever the zoom. On a frame where nothing but the picture lies beneath
// (no objects, PictureAlone), the picture itself is what a copy would hold: it is read directly, and a
// layer that redraws the whole slide does not draw the slide first.
//
// The device is the current device of the unit being served (CurrentDevice()); without one, placement,
// camera and timing still work and nothing is drawn.
//
// Does not: draw the authoring tool's outline markers and glow quad; their slots are here, in their place
// among the layer's operations.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "document/counted_ptr.h"
#include "document/ds_iof_item.h"
#include "document/file_link.h"
#include "layers/background_copy.h"
#include "layers/ds_mesh.h"
#include "layers/picture_decode_size.h"
#include "layers/screen_view.h"
#include "params/bound_control.h"
#include "scene/dsm_camera.h"

class DS_ABObj;
class Effect;
struct MeshInstanceSet;  // the parts of a 3D object array

// The picture as the layer draws it: the first frame of what its link names.
struct PictureRecord {
  TexturePtr texture;  // null when the link resolves to nothing
  UINT width = 0;      // pixels of the source picture
  UINT height = 0;
};

// The drawing context objects draw through; it has no data of its own.
class DS_ABRender : public DS_IOF_Item {};

class DS_2D_Light : public DS_ABRender {
 public:
  DS_2D_Light();
  ~DS_2D_Light() override;

  // The fields after the object header: the picture link (version ≥ 2) and a complete camera record
  // (version ≥ 3).
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  // Header "DS_2D_Light" version 3, the picture link, the camera record.
  void Write(DS_IOF_Virtual& ar) const override;

  // [SECTION] Operations, in slot order

  // Draws into a target described by `target` in `mode` (the target itself is bound by the caller):
  // remembers the current size and view mode, then places the picture for the target's size without
  // back-buffer rescaling. Pair with PopTarget.
  virtual void PushTarget(const D3DSURFACE_DESC& target, int mode);
  // Back to the size and mode of the matching PushTarget, picture placed again.
  virtual void PopTarget();
  // The authoring tool's outline markers at the node's four corners; the player draws none.
  virtual void DrawPointMarkers(QuadMesh<DX_V::PC>&, int /*plain*/, int /*steady*/) {}
  // The mesh's index buffer, 20-byte XYZ|TEX1 vertices, each pass of `effect` drawing the indexed
  // primitives. The world transform is the caller's.
  virtual void DrawIndexedWithEffect(DS_IndexedMesh<DX_V::PT>& mesh, Effect& effect);
  // World = the mesh node's through SetWorld; each pass of `effect` draws the mesh's primitives.
  virtual void DrawWithEffect(DS_SimpleMesh<DX_V::PT>& mesh, Effect& effect);
  // World through SetWorld; 24-byte XYZ|DIFFUSE|TEX1 vertices with indices, once per pass.
  virtual void DrawColoredWithEffect(DS_IndexedMesh<DX_V::PCT>& mesh, Effect& effect);
  // The parts of 3D objects, in order: each part at each of its frames, culling the winding its frame's
  // front-face flag names; a two-sided part is blended and drawn again with the other winding. Colour
  // and alpha come from the texture. Parts without geometry or frames draw nothing.
  virtual void DrawMeshInstances(MeshInstanceSet& set);
  // A particle system's sprites: one indexed draw (two with an overlay), tinted texture, alpha or
  // additive blending, no culling. Nothing without geometry or texture. States are put back after.
  virtual void DrawSpriteArray(const SpriteArrayDraw& sprites);
  // Tumbling objects: each part at each of its frames with both windings, blended, colour and alpha
  // from the texture.
  virtual void DrawTwoSidedInstances(MeshInstanceSet& set);
  // A textured quad scaled by the glow scale, optionally pulsing; no object of ours draws one yet.
  virtual void DrawGlowQuad(QuadMesh<DX_V::PT>&, bool /*pulsing*/) {}
  // What objects take as lying beneath them: during an object's Render, the background copy it asked
  // for (CaptureBeneath); otherwise the picture texture. Read it through BackgroundPlace().
  virtual TexturePtr GetBackground();
  virtual QuadMesh<DX_V::PT>& GetPictureQuad();
  virtual UINT PictureWidth();
  virtual UINT PictureHeight();
  // Makes the picture quad from the picture link (resolved through the current resource manager; the
  // store is read after the slides, so never earlier) and the black border quads.
  virtual void InitResources();
  // Base render states and the resource store's device objects.
  virtual void RestoreDeviceResources();
  // Drops the background copy (default pool) and the resource store's device objects.
  virtual void ReleaseVolatileResources();
  // The four black borders, in Fit mode only.
  virtual void DrawBorders();
  // Draws the picture.
  virtual void Render();
  // Advances the camera to `time` (seconds) and takes its transform.
  virtual void Update(float time);
  // Lays the picture out for a target of width × height in the current view mode and publishes the
  // picture frame.
  virtual void Resize(UINT width, UINT height);
  // Takes the user's picture-position mode (0 Stretch, 1 Fit, 2 Fill; anything else is Fit) and lays
  // the picture out with it.
  virtual void SetPicturePosition(int mode);
  // Hooks that effect layers answer; the plain layer answers 0, 0, false and true.
  virtual int LayerHook3(std::intptr_t, std::intptr_t, std::intptr_t) { return 0; }
  virtual int LayerHook1(std::intptr_t) { return 0; }
  virtual bool LayerHookFalse() { return false; }
  virtual bool LayerHookTrue() { return true; }
  virtual bool IsRunning();
  // A pre-transformed coloured quad, blended with the colour and alpha of its vertices.
  virtual void DrawQuad(QuadMesh<DX_V::TLC>& node);
  // A pre-transformed textured quad, blended with alpha = texture × vertex alpha.
  virtual void DrawTexturedQuad(QuadMesh<DX_V::TLCT>& node);
  // Called before Render on a frame whose objects or layer read a background copy. The frame is drawn on
  // the render target all the same and copies are taken where they are read, so the plain layer has
  // nothing to prepare; an effect layer may lay its picture out for its own copy here.
  virtual void BeginBackgroundCopy() {}
  // Whether the layer itself needs a background copy (CaptureTarget) for its own drawing; the plain
  // layer does not.
  virtual bool NeedsBackground();
  // Resolves the picture link again and lays the new picture out for the current size.
  virtual void ReloadPicture();

  // [SECTION] Not virtual

  // The layer's slide became current: the camera runs again from the centre. True when it was running.
  bool Restart();
  // Draws a slide's runtime objects from the last to the first, each over everything drawn before it.
  // `n`, the number of objects and layers that read a background copy, is only a count: each reader takes
  // its own copy as it draws.
  void DrawObjects(const std::vector<CountedPtr<DS_ABObj>>& objects, int n);

  // Lets the plain layer darken its picture by a fade of `alpha` (0 … 255, as the slide show's overlay
  // would) while drawing it, for a slide that draws nothing over its picture: the same pixels as the
  // overlay, one full-screen pass fewer. Effect layers draw their pictures their own way and decline.
  // Returns whether the layer took the fade; 0 draws the picture as it is.
  bool TakeFade(std::uint8_t alpha);

  // Takes the picture's texture as the resource store holds it now: a slide's photograph is on the device
  // only while its slide (or the one before it) is shown, and null otherwise. Size and layout stay,
  // unless the picture's size was not known before it was read (then it is laid out again).
  void RefreshPictureTexture();
  // The size the picture is worth decoding to on a back buffer of width × height: the picture-position
  // mode and the camera's largest zoom decide (PictureDecodeSize).
  PictureSize PictureDecodeTarget(UINT width, UINT height) const;

  // Before Render, the slide says whether objects draw over the picture this frame (see PictureAlone).
  void SetObjectsThisFrame(bool any) { pictureAlone_ = !any; }

  // Copies the part of the frame drawn so far that lies under the picture's part left … right ×
  // top … bottom (fractions of the picture, through the camera, clipped to the target) into the
  // background copy, which is GetBackground() until the object's draw ends. False, the background
  // staying the picture, when no copy can be had. While the picture is alone on the frame
  // (PictureAlone), the picture itself is what lies beneath: nothing is copied, and true is returned.
  bool CaptureBeneath(float left, float top, float right, float bottom);
  // Copies the whole render target into the background copy and makes it the background; then, with
  // `clear`, clears the target to opaque black. Returns the copy, null when none can be had. While the
  // picture is alone on the frame, returns the picture itself (BackgroundPlace the identity), uncopied.
  TexturePtr CaptureTarget(bool clear);
  // Picture uv to the uv of GetBackground(): (scale x, scale y, offset x, offset y); (1, 1, 0, 0) when the
  // background is the picture itself.
  D3DXVECTOR4 BackgroundPlace() const { return backgroundPlace_; }
  // Picture uv to target uv as the picture is laid out now (the camera in it).
  D3DXVECTOR4 TargetPlace() const;

  // Sets the device's world transform for a node drawn on the layer.
  void SetWorld(const D3DXMATRIX& node);
  const ScreenView& View() const { return view_; }
  const PictureFrame& Frame() const { return frame_; }
  UINT Width() const { return width_; }
  UINT Height() const { return height_; }
  // The user's mode.
  int PictureMode() const { return pictureMode_; }

  DS_ImageFileLink pictureLink{u"common_res.dll", 5};  // the picture
  DSM_Camera camera;

 protected:
  // For effect layers, which store the plain layer as a complete record after their own fields.
  void ReadLayerSection(DS_IOF_Virtual& ar);
  // Places the picture for a target of a × b in `mode` (see ScreenView::Place), writes the border quads
  // and sets the device's world, view and projection.
  void PlacePicture(UINT a, UINT b, int mode, bool keepTargetScale);
  // Whether the frame drawn so far is the picture alone, as the layer lays it out: no object draws on
  // this frame and the layer drew nothing over the picture. A layer that redraws the whole slide then
  // reads the picture itself, which is what a copy of the frame would hold (filtered once rather than
  // twice), and need not draw the slide first (RenderUnlessRedrawn).
  bool PictureAlone() const { return pictureAlone_ && pictureQuad_.texture != nullptr; }
  // An effect layer that draws over its picture before it redraws the slide says so.
  void DrawnOverPicture() { pictureAlone_ = false; }
  // Render for a layer that redraws the whole slide from what lies beneath it in DrawBorders: while
  // the picture is alone and the layer `redraws` this frame, the slide is not drawn (the redraw reads
  // the picture, and covers at least what the picture would have, or clears the target first);
  // otherwise the picture is drawn as usual.
  void RenderUnlessRedrawn(bool redraws);
  // The picture quad's texture and vertices for `picture`.
  void SetPictureGeometry(const PictureRecord& picture);
  // The first frame of the picture the link names, with its size; empty without a resource manager.
  PictureRecord ResolvePicture() const;

 private:
  // The mesh parts of 3D objects: with `bothSidesPerFrame` every frame with both windings in turn
  // (tumbling objects), otherwise as DrawMeshInstances says.
  void DrawMeshParts(MeshInstanceSet& set, bool bothSidesPerFrame);
  // The picture as the background, read in picture uv.
  void UsePictureBeneath();

  struct PushedTarget {
    UINT width, height;  // size before the push, pixels
    int mode;            // view mode before the push
  };

  QuadMesh<DX_V::PT> pictureQuad_;          // the picture, in picture pixels; its texture is the picture
  UINT pictureWidth_ = 0;                   // pixels
  UINT pictureHeight_ = 0;
  TexturePtr background_;                   // see GetBackground()
  D3DXVECTOR4 backgroundPlace_{1.0f, 1.0f, 0.0f, 0.0f};  // see BackgroundPlace()
  std::array<TexturePtr, 5> sharedTextures_;  // the program's pictures 54, 55, 56, 57, 61 (marker art)
  BackgroundCopy backgroundCopy_;
  int pictureMode_ = kPictureFit;
  bool pictureAlone_ = false;               // see PictureAlone(); the slide sets it each frame
  std::uint8_t pictureFade_ = 0;            // fade the picture is darkened by as it is drawn (TakeFade)
  UINT width_ = 0;                          // current target, pixels
  UINT height_ = 0;
  std::vector<PushedTarget> sizeStack_;

  ScreenView view_;
  std::array<QuadMesh<DX_V::TLC>, 4> borderQuads_;  // left, right, top, bottom
  PictureFrame frame_;
  // Lays the new picture out when the link changes (the authoring tool's edits; never while playing).
  DS_FunLightCtrl2<DS_2D_Light> pictureController_{pictureLink, *this, &DS_2D_Light::ReloadPicture};
};
