// Textures, surfaces and buffers: making them, locking them, and their GL side.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gfx/device.h"
#include "platform/gfx/gl_program.h"
#include "platform/gfx/texture_format.h"

namespace {

// Counts the mip levels down to 1x1 by halving the longer side with integer division: 256x64 gives
// 9, and 5x3 gives 3 (5, 2, 1). The shorter side reaches 1 earlier and stays there.
UINT FullChainLength(UINT width, UINT height) {
  UINT levels = 1;
  for (UINT side = std::max(width, height); side > 1; side /= 2) ++levels;
  return levels;
}

}  // namespace

// [SECTION] Textures

TexturePtr Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                 D3DPOOL pool) {
  const TextureFormatInfo* info = FindTextureFormat(format);
  // Zero sides must be rejected here, because the level sizes below are clamped up to 1 and would
  // hide them.
  if (!info || width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide) return nullptr;
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED) return nullptr;
  const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
  // A render target must be in the default pool, have a format marked for it and ask for 0 or 1
  // levels; 0 becomes 1 below, not a full chain.
  if (renderTarget && (pool != D3DPOOL_DEFAULT || !info->renderTarget || levels > 1)) return nullptr;
  // Managed objects can be made while the device is lost (they appear at Reset); others cannot.
  if (!Drawable() && pool == D3DPOOL_DEFAULT) return nullptr;

  const UINT chain = FullChainLength(width, height);
  // For 256x64 the chain is 9, so a request for 0 or 12 levels gives 9 and a request for 4 gives
  // 4.
  levels = renderTarget ? 1 : (levels == 0 ? chain : std::min(levels, chain));
  TexturePtr texture(new Texture);
  texture->format_ = info->format;
  // Other usage bits are dropped, so GetLevelDesc reports just these two.
  texture->usage_ = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC);
  texture->pool_ = pool;
  // Readback of the signed formats is not exact (-128 comes back as -127), and dynamic textures are
  // locked every frame: those keep their copies. Every other level lives in GL alone.
  texture->keepsCopies_ = !renderTarget && (texture->usage_ & D3DUSAGE_DYNAMIC || !(info->averageable || info->compressed));
  try {
    texture->levels_.resize(levels);
    for (UINT i = 0; i < levels; ++i) {
      Texture::Level& level = texture->levels_[i];
      // The shift can reach zero on the shorter side, hence the clamp: level 7 of a 256x64 texture
      // is 2x1, not 2x0.
      level.width = std::max(1u, width >> i);
      level.height = std::max(1u, height >> i);
      level.pitch = RowPitch(*info, level.width);
      level.rows = RowCount(*info, level.height);
      // Zero filling gives a kept copy known contents before its first lock. CreateGl then uploads
      // those zeros and marks the level defined.
      if (texture->keepsCopies_) level.bytes.assign(std::size_t{level.pitch} * level.rows, 0);
    }
  } catch (const std::bad_alloc&) {
    // owner_ is still null here, so the destructor neither retires GL names nor asks the device to
    // forget a texture it has not listed.
    return nullptr;
  }
  // Set together with the registration below: from here on the destructor removes the texture from
  // the device's list.
  texture->owner_ = this;
  liveTextures_.push_back(texture.get());
  // On failure the local pointer destroys the texture, which retires the names CreateGl had
  // already made and takes it off the live list.
  if (glAlive_ && !texture->CreateGl()) return nullptr;
  return texture;
}

// ReleaseGl comes first because it needs owner_ to queue the GL names. A texture without an owner
// has nothing to hand back.
Texture::~Texture() {
  if (!owner_) return;
  ReleaseGl();
  owner_->Forget(this);
}

// Builds the GL texture from levels_, uploading the copies that exist. It runs at creation when GL
// is alive and leaves any names it made in place on failure, for the destructor to retire.
bool Texture::CreateGl() {
  const TextureFormatInfo& info = *FindTextureFormat(format_);
  // Clears errors left by earlier calls, so that the check at the end reports only what happened
  // in here.
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenTextures(1, &glTexture_);
  // Uploads go through one fixed unit, so binding here leaves the textures bound on the other
  // units alone.
  glActiveTexture(kUploadTextureUnit);
  glBindTexture(GL_TEXTURE_2D, glTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // GL's default maximum level is far above a short chain, and a mipmapped filter would then see
  // an incomplete texture and sample black. With 3 levels this sets 2.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels_.size()) - 1);
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, info.swizzle);
  for (UINT i = 0; i < levels_.size(); ++i) {
    Level& level = levels_[i];
    // A level without a copy gets storage only; its pixels come with its first UnlockRect.
    const void* data = level.bytes.empty() ? nullptr : level.bytes.data();
    if (info.compressed) {
      glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), info.internalFormat, static_cast<GLsizei>(level.width),
                             static_cast<GLsizei>(level.height), 0,
                             static_cast<GLsizei>(std::size_t{level.pitch} * level.rows), data);
    } else {
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(info.internalFormat),
                   static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0, info.uploadFormat,
                   info.uploadType, data);
    }
    // Only levels given pixels count as defined; FillCopy reads back no others from GL.
    if (data) level.defined = true;
  }
  // With the pixels in GL, copies that are not kept can go. Levels without data are not defined,
  // and DropCopy passes over them.
  for (UINT i = 0; i < levels_.size(); ++i) DropCopy(i);
  if (usage_ & D3DUSAGE_RENDERTARGET) {
    glGenFramebuffers(1, &glFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, glFramebuffer_);
    // Attaches level 0, the only level a render target has.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glTexture_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      // Direct3D leaves a new target undefined; transparent black is as good and repeatable.
      glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    } else {
      glDeleteFramebuffers(1, &glFramebuffer_);
      glFramebuffer_ = 0;
    }
    // Back to the device's current target.
    const SurfacePtr& current = owner_->renderTarget_;
    // Framebuffer 0, the default one, is used when there is no current target or it has no texture
    // behind it.
    const unsigned framebuffer = current && current->texture_ ? current->texture_->glFramebuffer_ : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Checked after the rebinding, so that a failed target also leaves the device's framebuffer
    // bound as before.
    if (!glFramebuffer_) return false;
  }
  return glGetError() == GL_NO_ERROR;
}

// Queues the GL names in the device's retired_ lists rather than deleting them, and zeroes them so
// that a second call does nothing. Pixels held only in GL go with the texture, so SaveCopies has
// to run first where they must survive.
void Texture::ReleaseGl() {
  if (!owner_) return;
  if (glTexture_) owner_->retired_.textures.push_back(glTexture_);
  if (glFramebuffer_) owner_->retired_.framebuffers.push_back(glFramebuffer_);
  glTexture_ = 0;
  glFramebuffer_ = 0;
}

// Makes sure the level has its bytes in memory: an existing copy is used as it is, otherwise
// memory is allocated and filled from GL. Returns false only when the allocation fails.
bool Texture::FillCopy(UINT index) {
  Level& level = levels_[index];
  // A copy already present may hold writes not yet uploaded, as during a lock, and reading back
  // would overwrite them.
  if (!level.bytes.empty()) return true;
  const TextureFormatInfo& info = *FindTextureFormat(format_);
  const std::size_t size = std::size_t{level.pitch} * level.rows;
  try {
    level.bytes.resize(size);  // zeros, for a level never written
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Without GL contents to read, the zeros stand as the level's pixels.
  if (!glTexture_ || !level.defined) return true;
  glActiveTexture(kUploadTextureUnit);
  glBindTexture(GL_TEXTURE_2D, glTexture_);
  if (info.compressed) {
    glGetCompressedTexImage(GL_TEXTURE_2D, static_cast<GLint>(index), level.bytes.data());
  } else {
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(index), info.uploadFormat, info.uploadType, level.bytes.data());
  }
  return true;
}

// Frees a level's bytes once GL holds the same pixels. The copy stays while a lock has handed out
// a pointer into it, while there is no GL texture, or while the level is not defined, since it may
// then be the only source.
void Texture::DropCopy(UINT index) {
  Level& level = levels_[index];
  if (keepsCopies_ || level.locked || !glTexture_ || !level.defined) return;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(level.bytes);
}

// Reads managed levels back so that CreateGl can upload them again later. It has to run while the
// GL texture still exists, before ReleaseGl zeroes the name. Default-pool textures are skipped.
void Texture::SaveCopies() {
  if (!glTexture_ || keepsCopies_ || pool_ != D3DPOOL_MANAGED) return;
  for (UINT i = 0; i < levels_.size(); ++i) {
    if (levels_[i].defined) FillCopy(i);
  }
}

// Sends the whole level from its copy to GL, so the copy must be filled before the call. Without a
// GL texture it only marks the level, and the copy waits for CreateGl.
void Texture::UploadLevel(UINT index) {
  levels_[index].defined = !levels_[index].bytes.empty() || levels_[index].defined;
  if (!glTexture_) return;
  const TextureFormatInfo& info = *FindTextureFormat(format_);
  const Level& level = levels_[index];
  glActiveTexture(kUploadTextureUnit);
  glBindTexture(GL_TEXTURE_2D, glTexture_);
  if (info.compressed) {
    glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(index), 0, 0, static_cast<GLsizei>(level.width),
                              static_cast<GLsizei>(level.height), info.internalFormat,
                              static_cast<GLsizei>(level.bytes.size()), level.bytes.data());
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(index), 0, 0, static_cast<GLsizei>(level.width),
                    static_cast<GLsizei>(level.height), info.uploadFormat, info.uploadType, level.bytes.data());
  }
}

// Hands out a pointer into the level's copy; GL sees the changes at UnlockRect. Each level takes
// one lock at a time, and render targets cannot be locked.
HRESULT Texture::LockRect(UINT index, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked || index >= levels_.size() || lost_ || !owner_ || (usage_ & D3DUSAGE_RENDERTARGET)) {
    return D3DERR_INVALIDCALL;
  }
  Level& level = levels_[index];
  if (level.locked) return D3DERR_INVALIDCALL;
  const TextureFormatInfo& info = *FindTextureFormat(format_);
  std::size_t offset = 0;
  if (rect) {
    // Empty or reversed rectangles fail too. The sign checks come before the casts, which would
    // turn negative coordinates into huge unsigned ones.
    if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
        static_cast<UINT>(rect->right) > level.width || static_cast<UINT>(rect->bottom) > level.height) {
      return D3DERR_INVALIDCALL;
    }
    const UINT block = info.compressed ? 4 : 1;
    // Compressed data is addressed in 4x4 blocks, so the corner must lie on a block edge. The
    // right and bottom edges are not tested for this.
    if (rect->left % block != 0 || rect->top % block != 0) return D3DERR_INVALIDCALL;
    // With 4 bytes per element and a pitch of 64, left 3 and top 2 give 2 * 64 + 3 * 4 = 140. In a
    // compressed level, left 8 and top 4 give one block row plus two blocks.
    offset = std::size_t{static_cast<UINT>(rect->top) / block} * level.pitch +
             std::size_t{static_cast<UINT>(rect->left) / block} * info.bytesPerElement;
  }
  // Filled before the level is marked locked, so a failed allocation leaves it unlocked.
  if (!FillCopy(index)) return D3DERR_NOTAVAILABLE;
  level.locked = true;
  level.readOnlyLock = (flags & D3DLOCK_READONLY) != 0;
  // The pitch is that of the full level even for a partial rectangle, since the pointer lies
  // inside the full copy.
  locked->Pitch = static_cast<int>(level.pitch);
  locked->pBits = level.bytes.data() + offset;
  return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT index) {
  if (index >= levels_.size() || !levels_[index].locked) return D3DERR_INVALIDCALL;
  Level& level = levels_[index];
  // Cleared before DropCopy, which refuses to free a locked level.
  level.locked = false;
  // The whole level goes up, whatever rectangle was locked; a read-only lock uploads nothing.
  if (!level.readOnlyLock && !lost_ && owner_) UploadLevel(index);
  DropCopy(index);
  return D3D_OK;
}

// Replaces a whole level by taking over the caller's vector. The size must match pitch times rows
// exactly, and a rejected call leaves the vector untouched.
HRESULT Texture::SetLevelBytes(UINT index, std::vector<std::uint8_t>&& bytes) {
  if (index >= levels_.size() || lost_ || !owner_ || (usage_ & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
  Level& level = levels_[index];
  if (level.locked || bytes.size() != std::size_t{level.pitch} * level.rows) return D3DERR_INVALIDCALL;
  level.bytes = std::move(bytes);
  UploadLevel(index);
  DropCopy(index);
  return D3D_OK;
}

// Replaces full-width rows, packed at the level's pitch, without a lock. If GL has the texture and
// no copy exists, the rows go straight to GL and no copy is made.
HRESULT Texture::WriteLevelRows(UINT index, UINT first_row, UINT row_count, const std::uint8_t* bytes) {
  if (index >= levels_.size() || lost_ || !owner_ || (usage_ & D3DUSAGE_RENDERTARGET) || bytes == nullptr) {
    return D3DERR_INVALIDCALL;
  }
  Level& level = levels_[index];
  const TextureFormatInfo& info = *FindTextureFormat(format_);
  // Subtracting instead of adding avoids unsigned wraparound. With 64 rows and first_row 60, a
  // row_count of 5 exceeds the 4 left and fails. The test of first_row before it keeps the
  // subtraction from going below zero.
  if (info.compressed || level.locked || row_count == 0 || first_row >= level.rows || row_count > level.rows - first_row) {
    return D3DERR_INVALIDCALL;
  }
  const std::size_t size = std::size_t{level.pitch} * row_count;
  if (!glTexture_ || !level.bytes.empty()) {
    // No GL now (the device is lost) or a copy kept: the rows go into the copy, which goes up with it.
    if (!FillCopy(index)) return D3DERR_NOTAVAILABLE;
    // FillCopy has supplied the rest of the level, so the rows outside this range keep their
    // contents when the full copy is uploaded.
    std::memcpy(level.bytes.data() + std::size_t{level.pitch} * first_row, bytes, size);
    level.defined = true;
    if (glTexture_) UploadLevel(index);
    DropCopy(index);
    return D3D_OK;
  }
  glActiveTexture(kUploadTextureUnit);
  glBindTexture(GL_TEXTURE_2D, glTexture_);
  glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(index), 0, static_cast<GLint>(first_row),
                  static_cast<GLsizei>(level.width), static_cast<GLsizei>(row_count), info.uploadFormat,
                  info.uploadType, bytes);
  level.defined = true;
  return D3D_OK;
}

HRESULT Texture::GetLevelDesc(UINT index, D3DSURFACE_DESC* desc) const {
  if (!desc || index >= levels_.size()) return D3DERR_INVALIDCALL;
  desc->Format = format_;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Width = levels_[index].width;
  desc->Height = levels_[index].height;
  return D3D_OK;
}

// Each call makes a new Surface. It shares ownership of the texture, so the texture lives at least
// as long as the surface.
SurfacePtr Texture::GetSurfaceLevel(UINT index) {
  if (index >= levels_.size()) return nullptr;
  SurfacePtr surface(new Surface);
  surface->texture_ = shared_from_this();
  surface->level_ = index;
  return surface;
}

// Rebuilds levels 1 and down, each averaged from the one above, so level 0 must hold its final
// pixels first. Formats that cannot be averaged are left as they are, without an error.
void Texture::GenerateMipSubLevels() {
  const TextureFormatInfo& info = *FindTextureFormat(format_);
  if (!info.averageable || lost_ || !owner_ || (usage_ & D3DUSAGE_RENDERTARGET)) return;
  for (UINT i = 1; i < levels_.size(); ++i) {
    if (!FillCopy(i - 1) || !FillCopy(i)) return;
    const Level& above = levels_[i - 1];
    Level& level = levels_[i];
    AverageLevel(info, above.bytes.data(), above.width, above.height, above.pitch, level.bytes.data(), level.width,
                 level.height, level.pitch);
    UploadLevel(i);
    // Level i keeps its copy for the next step, which reads it as the level above; dropping it now
    // would cost a readback from GL.
    DropCopy(i - 1);
  }
  // The loop drops only the level above, so the last one is left for here.
  if (!levels_.empty()) DropCopy(static_cast<UINT>(levels_.size() - 1));
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  // A surface without a texture is described as a 16-bit depth surface with its own stored size;
  // fields not set below stay zero.
  if (!texture_) {
    *desc = D3DSURFACE_DESC{};
    desc->Format = D3DFMT_D16;
    desc->Width = depthWidth_;
    desc->Height = depthHeight_;
    return D3D_OK;
  }
  return texture_->GetLevelDesc(level_, desc);
}

// [SECTION] Buffers

VertexBufferPtr Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool) {
  // The buffer's bytes stay in memory for its whole life, unlike most texture levels, so locks and
  // later GL creation need no readback.
  if (length == 0 || (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED)) return nullptr;
  if (!Drawable() && pool == D3DPOOL_DEFAULT) return nullptr;
  VertexBufferPtr buffer(new VertexBuffer);
  buffer->owner_ = this;
  buffer->pool_ = pool;
  buffer->usage_ = usage & (D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
  buffer->fvf_ = fvf;
  try {
    buffer->bytes_.assign(length, 0);
  } catch (const std::bad_alloc&) {
    // The buffer is not in liveBuffers_ yet; clearing the owner keeps the destructor from asking
    // the device to forget it.
    buffer->owner_ = nullptr;
    return nullptr;
  }
  buffer->length_ = length;
  liveBuffers_.push_back(buffer.get());
  if (glAlive_) buffer->CreateGl();
  return buffer;
}

IndexBufferPtr Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  // Only 16-bit indices are accepted, which is why IndexBuffer::GetDesc can report a fixed format.
  if (length == 0 || format != D3DFMT_INDEX16 || (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED)) return nullptr;
  if (!Drawable() && pool == D3DPOOL_DEFAULT) return nullptr;
  IndexBufferPtr buffer(new IndexBuffer);
  buffer->owner_ = this;
  buffer->pool_ = pool;
  buffer->usage_ = usage & (D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
  try {
    buffer->bytes_.assign(length, 0);
  } catch (const std::bad_alloc&) {
    buffer->owner_ = nullptr;
    return nullptr;
  }
  buffer->length_ = length;
  liveBuffers_.push_back(buffer.get());
  if (glAlive_) buffer->CreateGl();
  return buffer;
}

BufferStorage::~BufferStorage() {
  if (!owner_) return;
  ReleaseGl();
  owner_->Forget(this);
}

// Uploads all of bytes_, including anything written while there was no GL buffer.
void BufferStorage::CreateGl() {
  // Element array bindings belong to the vertex array; the next indexed draw binds its own again.
  const GLenum target = index_ ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
  glGenBuffers(1, &glBuffer_);
  glBindBuffer(target, glBuffer_);
  glBufferData(target, static_cast<GLsizeiptr>(bytes_.size()), bytes_.data(),
               (usage_ & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

// Queues the name for the device and zeroes it; bytes_ stays, so CreateGl can build the buffer
// again.
void BufferStorage::ReleaseGl() {
  if (owner_ && glBuffer_) owner_->retired_.buffers.push_back(glBuffer_);
  glBuffer_ = 0;
}

// Returns a pointer into bytes_ and records the writable range for the final Unlock. Locks may
// nest.
HRESULT BufferStorage::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  if (!data || lost_ || !owner_ || offset > bytes_.size()) return D3DERR_INVALIDCALL;
  // Size 0 means everything from offset to the end: offset 40 in a 100-byte buffer gives 60. An
  // offset at the very end gives an empty lock, which marks nothing dirty.
  if (size == 0) size = static_cast<UINT>(bytes_.size()) - offset;
  if (size > bytes_.size() - offset) return D3DERR_INVALIDCALL;
  if (!(flags & D3DLOCK_READONLY) && size > 0) {
    // Equal ends mean that nothing is dirty yet. Taking the minimum with the resting value 0 would
    // stretch the first range back to the buffer's start.
    if (dirtyEnd_ == dirtyBegin_) {
      dirtyBegin_ = offset;
      dirtyEnd_ = offset + size;
    } else {
      // One range covers all writable locks: 0 to 16 and 64 to 80 become 0 to 80, and the
      // untouched bytes between them are uploaded too.
      dirtyBegin_ = std::min(dirtyBegin_, offset);
      dirtyEnd_ = std::max(dirtyEnd_, offset + size);
    }
  }
  ++lockCount_;
  *data = bytes_.data() + offset;
  return D3D_OK;
}

HRESULT BufferStorage::Unlock() {
  if (lockCount_ == 0) return D3DERR_INVALIDCALL;
  // Only the last of nested unlocks uploads, so earlier ones leave GL with the old data.
  if (--lockCount_ > 0) return D3D_OK;
  if (glBuffer_ && dirtyEnd_ > dirtyBegin_) {
    const GLenum target = index_ ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    glBindBuffer(target, glBuffer_);
    glBufferSubData(target, dirtyBegin_, dirtyEnd_ - dirtyBegin_, bytes_.data() + dirtyBegin_);
  }
  // Also reset when there is no GL buffer, because CreateGl will send the full contents.
  dirtyBegin_ = dirtyEnd_ = 0;
  return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = length_;
  desc->FVF = fvf_;
  return D3D_OK;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = D3DFMT_INDEX16;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = length_;
  return D3D_OK;
}
