/*
 * Reads and stores the layer's record, lays its picture out on the current target, keeps the
 * device states and resources it draws with, and hands objects the background they read. A layout
 * starts from the target size and a mode, passes through PlacePicture into view_, and from there
 * reaches the border quads, the device transforms and the published frame. Update puts the camera
 * into view_, where SetWorld and TargetPlace pick it up. The background texture and its uv place
 * change together, so that a reader never pairs one with the other's mapping.
 */
#include "layers/ds_2d_light.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "scene/ds_abobj.h"

namespace {

// The back buffer's size, or (0, 0) without a device.
D3DSURFACE_DESC BackBufferDesc(Device* device) {
  D3DSURFACE_DESC desc;
  if (device == nullptr) return desc;
  if (const SurfacePtr back = device->GetBackBuffer(0, 0)) back->GetDesc(&desc);
  return desc;
}

}  // namespace

DS_2D_Light::DS_2D_Light() {
  // The texture coordinates already stand in strip order: bottom left, top left, bottom right, top
  // right. The corners all sit at the origin until SetPictureGeometry gives them the picture's
  // size.
  pictureQuad_.vertices = {{{0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
                            {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                            {0.0f, 0.0f, 0.0f, 1.0f, 1.0f},
                            {0.0f, 0.0f, 0.0f, 1.0f, 0.0f}}};
}

DS_2D_Light::~DS_2D_Light() = default;

// [SECTION] Reading and storing

void DS_2D_Light::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
  // The order matches Write. A version 2 record gives a link but no camera, and a version 1 record
  // neither, so those members keep their defaults.
  if (version >= 2) pictureLink.Read(ar);
  if (version >= 3) {
    // The camera record is read straight into the layer's own camera: it is fresh, so this is the same
    // as reading a temporary camera and copying all of its values over.
    const ObjectHeader header = ReadObjectHeader(ar);
    camera.Read(ar, header.version);
  }
}

void DS_2D_Light::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_2D_Light", 3);
  pictureLink.Write(ar);
  camera.Write(ar);
}

void DS_2D_Light::ReadLayerSection(DS_IOF_Virtual& ar) {
  const ObjectHeader header = ReadObjectHeader(ar);
  // The version is the one in the plain layer's own header, not the effect layer's, and the
  // qualified call reads the plain fields even if a derived layer has a Read of its own.
  DS_2D_Light::Read(ar, header.version);
}

// [SECTION] Placement

void DS_2D_Light::PlacePicture(UINT a, UINT b, int mode, bool keepTargetScale) {
  Device* device = CurrentDevice();
  const D3DSURFACE_DESC back = BackBufferDesc(device);
  // Without a device the target stands for the back buffer.
  const float backWidth = back.Width != 0 ? static_cast<float>(back.Width) : static_cast<float>(a);
  const float backHeight = back.Height != 0 ? static_cast<float>(back.Height) : static_cast<float>(b);
  view_.Place(static_cast<float>(a), static_cast<float>(b), static_cast<float>(pictureWidth_),
              static_cast<float>(pictureHeight_), mode, keepTargetScale, backWidth, backHeight);
  // The border corners depend on the target size, so they are copied from view_ and stored again
  // after every placement.
  for (std::size_t i = 0; i < borderQuads_.size(); ++i) {
    borderQuads_[i].vertices = view_.borders[i];
    borderQuads_[i].Store(device);
  }
  if (device != nullptr) {
    device->SetTransform(D3DTS_WORLD, view_.identityWorld);
    device->SetTransform(D3DTS_VIEW, view_.viewMatrix);
    device->SetTransform(D3DTS_PROJECTION, view_.projection);
  }
}

void DS_2D_Light::PushTarget(const D3DSURFACE_DESC& target, int mode) {
  // Saved first, since the lines below overwrite the size and the placement. The published frame_
  // is left alone; Resize is what writes it.
  sizeStack_.push_back({width_, height_, view_.mode});
  width_ = target.Width;
  height_ = target.Height;
  PlacePicture(width_, height_, mode, true);
}

void DS_2D_Light::PopTarget() {
  if (sizeStack_.empty()) return;
  const PushedTarget pushed = sizeStack_.back();
  // Popped before the placement, so that the emptiness test below sees only outer pushes. With two
  // pushes, the first pop leaves one entry and passes true, the second leaves none and passes
  // false.
  sizeStack_.pop_back();
  width_ = pushed.width;
  height_ = pushed.height;
  // Still inside an outer push: that target keeps its own scale too.
  PlacePicture(width_, height_, pushed.mode, !sizeStack_.empty());
}

void DS_2D_Light::Resize(UINT width, UINT height) {
  width_ = width;
  height_ = height;
  PlacePicture(width, height, view_.mode, false);
  const D3DSURFACE_DESC back = BackBufferDesc(CurrentDevice());
  // A zero size counts as 1, so the ratios never divide by zero. A back buffer 1920 wide and a
  // width of 960 give ratioX 2; without a device the ratio is 1.
  const float a = static_cast<float>(width != 0 ? width : 1), b = static_cast<float>(height != 0 ? height : 1);
  frame_.ratioX = (back.Width != 0 ? static_cast<float>(back.Width) : a) / a;
  frame_.ratioY = (back.Height != 0 ? static_cast<float>(back.Height) : b) / b;
  frame_.quad = view_.fittedQuad;
  frame_.width = static_cast<float>(pictureWidth_);
  frame_.height = static_cast<float>(pictureHeight_);
}

void DS_2D_Light::SetPicturePosition(int mode) {
  pictureMode_ = ValidPicturePosition(mode);
  // Placed first because Resize lays out with view_.mode, which holds the previous mode until this
  // call. Resize then publishes the frame.
  PlacePicture(width_, height_, pictureMode_, false);
  Resize(width_, height_);
}

void DS_2D_Light::SetWorld(const D3DXMATRIX& node) {
  if (Device* device = CurrentDevice()) device->SetTransform(D3DTS_WORLD, view_.World(node));
}

// [SECTION] Picture and device objects

void DS_2D_Light::SetPictureGeometry(const PictureRecord& picture) {
  pictureQuad_.texture = picture.texture;
  pictureWidth_ = picture.width;
  pictureHeight_ = picture.height;
  const float W = static_cast<float>(picture.width), H = static_cast<float>(picture.height);
  // Corners in picture pixels with y downwards, matching v: for 1600 × 1200 the last corner is
  // (1600, 0) with uv (1, 0).
  pictureQuad_.vertices = {{{0.0f, H, 0.0f, 0.0f, 1.0f},
                            {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                            {W, H, 0.0f, 1.0f, 1.0f},
                            {W, 0.0f, 0.0f, 1.0f, 0.0f}}};
  pictureQuad_.Store(CurrentDevice());
  // background_ holds its own reference to a texture, so it has to be moved to the new one.
  UsePictureBeneath();
}

PictureRecord DS_2D_Light::ResolvePicture() const {
  const FrameSet& image = pictureLink.GetImage();
  PictureRecord picture;
  // The size is taken even when there are no frames, so a picture can have a size and a null
  // texture.
  if (!image.frames.empty()) picture.texture = image.frames.front();
  picture.width = image.width;
  picture.height = image.height;
  return picture;
}

void DS_2D_Light::RefreshPictureTexture() {
  const PictureRecord picture = ResolvePicture();
  // A picture measured only as it was read (a folder's, read from disk) is laid out again with its size.
  if (picture.texture && (picture.width != pictureWidth_ || picture.height != pictureHeight_)) {
    // The geometry comes first, because Resize places and publishes with the stored picture size
    // that it sets.
    SetPictureGeometry(picture);
    Resize(width_, height_);
    return;
  }
  pictureQuad_.texture = picture.texture;
  UsePictureBeneath();
}

PictureSize DS_2D_Light::PictureDecodeTarget(UINT width, UINT height) const {
  // With camera motion 0 the zoom counts as 1, whatever camera.zoom holds.
  const float zoom = camera.motion.Get() != 0 ? camera.zoom.Result() : 1.0f;
  return PictureDecodeSize({pictureWidth_, pictureHeight_}, pictureMode_, zoom, {width, height});
}

void DS_2D_Light::InitResources() {
  Device* device = CurrentDevice();
  SetPictureGeometry(ResolvePicture());
  for (std::size_t i = 0; i < borderQuads_.size(); ++i) {
    // Nothing is placed here: the borders take what view_ holds now, and the next Resize rewrites
    // them.
    borderQuads_[i].vertices = view_.borders[i];
    borderQuads_[i].Store(device);
  }
  // The outline markers' pictures. The program carries none of them, so these stay null and the
  // authoring tool's markers (not drawn by the player) would draw without them.
  static constexpr std::array<int, 5> kSharedTextureIds = {54, 55, 56, 57, 61};
  DS_DocResManager* store = CurrentResourceManager();
  for (std::size_t i = 0; i < sharedTextures_.size(); ++i) {
    sharedTextures_[i] = store != nullptr ? store->GetOwnTexture(kSharedTextureIds[i]) : nullptr;
  }
}

void DS_2D_Light::ReloadPicture() {
  SetPictureGeometry(ResolvePicture());
  Resize(width_, height_);
}

void DS_2D_Light::RestoreDeviceResources() {
  Device* device = CurrentDevice();
  if (device == nullptr) return;
  // Without a depth test, what is drawn later covers what was drawn earlier, which is the order
  // DrawObjects relies on.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  // Reads outside the picture are reflected at its edge: u = 1.25 reads the same texel as u =
  // 0.75.
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  // Render's unfaded draw sets no stage states itself and relies on these to show the texture's
  // colour.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  if (DS_DocResManager* store = CurrentResourceManager()) store->RestoreDeviceResources();
}

void DS_2D_Light::ReleaseVolatileResources() {
  backgroundCopy_.Release();
  // background_ may still refer to the copy. A Direct3D 9 device cannot be reset while a
  // default-pool texture is referenced, so that reference goes too.
  UsePictureBeneath();
  if (DS_DocResManager* store = CurrentResourceManager()) store->ReleaseVolatileResources();
}

// [SECTION] Frames

void DS_2D_Light::Update(float time) {
  view_.cameraTransform = camera.Advance(time, view_.pictureWidth, view_.pictureHeight);
}

bool DS_2D_Light::Restart() { return camera.Restart(); }

bool DS_2D_Light::IsRunning() { return camera.IsRunning(); }

bool DS_2D_Light::NeedsBackground() { return false; }

bool DS_2D_Light::TakeFade(std::uint8_t alpha) {
  // Compares the exact type, so every derived layer declines, even one that keeps the plain
  // Render. The fade is cleared then, and the caller has to draw its overlay.
  if (typeid(*this) != typeid(DS_2D_Light)) {
    pictureFade_ = 0;
    return false;
  }
  pictureFade_ = alpha;
  return true;
}

TexturePtr DS_2D_Light::GetBackground() { return background_; }

QuadMesh<DX_V::PT>& DS_2D_Light::GetPictureQuad() { return pictureQuad_; }

UINT DS_2D_Light::PictureWidth() { return pictureWidth_; }

UINT DS_2D_Light::PictureHeight() { return pictureHeight_; }

// [SECTION] Background copies

D3DXVECTOR4 DS_2D_Light::TargetPlace() const {
  // Picture pixel (x, y) lands at (x, y) × world; picture uv (u, v) is pixel (u·W, v·H). The camera zooms
  // and pans, and the modes scale and shift, so the map is a scale and an offset on each axis.
  const D3DXMATRIX world = view_.World(pictureQuad_.world);
  const float a = static_cast<float>(width_ != 0 ? width_ : 1), b = static_cast<float>(height_ != 0 ? height_ : 1);
  // For a picture 1000 wide, world scale 1.5, shift −150 and a target 1200 wide, the scale is 1.25
  // and the offset −0.125. So u = 0.5 lands at 0.5, which is pixel 600.
  return {static_cast<float>(pictureWidth_) * world.m[0][0] / a, static_cast<float>(pictureHeight_) * world.m[1][1] / b,
          world.m[3][0] / a, world.m[3][1] / b};
}

bool DS_2D_Light::CaptureBeneath(float left, float top, float right, float bottom) {
  if (PictureAlone()) {
    UsePictureBeneath();
    return true;
  }
  Device* device = CurrentDevice();
  if (device == nullptr || width_ == 0 || height_ == 0) return false;
  const D3DXVECTOR4 place = TargetPlace();
  const float a = static_cast<float>(width_), b = static_cast<float>(height_);
  // The part in target pixels, a pixel more on each side for the filtering of reads at its edge.
  float x0 = (left * place.x + place.z) * a, x1 = (right * place.x + place.z) * a;
  float y0 = (top * place.y + place.w) * b, y1 = (bottom * place.y + place.w) * b;
  // A mirrored map or reversed arguments would give an inverted rectangle.
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  RECT part;
  // Edges at 100.4 and 200.2 become 99 and 202, then are held within the target.
  part.left = static_cast<LONG>(std::clamp(std::floor(x0) - 1.0f, 0.0f, a));
  part.top = static_cast<LONG>(std::clamp(std::floor(y0) - 1.0f, 0.0f, b));
  part.right = static_cast<LONG>(std::clamp(std::ceil(x1) + 1.0f, 0.0f, a));
  part.bottom = static_cast<LONG>(std::clamp(std::ceil(y1) + 1.0f, 0.0f, b));
  TexturePtr copy = backgroundCopy_.Take(*device, part);
  if (!copy) return false;
  background_ = std::move(copy);
  // The place is the whole target's, not the part's, because the copy is addressed in the frame's
  // own uv.
  backgroundPlace_ = place;
  return true;
}

void DS_2D_Light::UsePictureBeneath() {
  background_ = pictureQuad_.texture;
  backgroundPlace_ = {1.0f, 1.0f, 0.0f, 0.0f};
}

TexturePtr DS_2D_Light::CaptureTarget(bool clear) {
  Device* device = CurrentDevice();
  if (PictureAlone()) {
    UsePictureBeneath();
  } else {
    if (device == nullptr || width_ == 0 || height_ == 0) return nullptr;
    RECT whole;
    whole.right = static_cast<LONG>(width_);
    whole.bottom = static_cast<LONG>(height_);
    TexturePtr copy = backgroundCopy_.Take(*device, whole);
    if (!copy) return nullptr;
    background_ = std::move(copy);
    backgroundPlace_ = TargetPlace();
  }
  // Cleared only after the copy, which would otherwise hold black. A failed copy has returned by
  // now, so the frame drawn so far survives it.
  if (clear && device != nullptr) device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  return background_;
}

void DS_2D_Light::RenderUnlessRedrawn(bool redraws) {
  // The qualified call draws the plain picture; a virtual call made from an override of Render
  // would come back here.
  if (!redraws || !PictureAlone()) DS_2D_Light::Render();
}

void DS_2D_Light::DrawObjects(const std::vector<CountedPtr<DS_ABObj>>& objects, int) {
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    DS_ABObj* object = it->get();
    if (object == nullptr) continue;
    object->Render(*this);
    // Reset after each object, so that the next one does not read a copy taken before this one was
    // drawn.
    UsePictureBeneath();
  }
}
