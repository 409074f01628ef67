// The falling code's glyph quads: pre-transformed textured quads (target pixels) in chunks of at most
// 16,383 quads, so that every chunk's vertices stay within 16-bit indices. The chunks' buffers are made
// once for a quad count and rewritten every frame with the quads of the cells that hold a glyph; only the
// quads written are drawn.
//
// Call order: Resize(device, quads) when the grid changes; each frame Begin(), Add() per glyph cell,
// End(); then Draw().
//
// Does not: allocate per frame, or set any device state but the stream, indices and texture.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "layers/ds_mesh.h"

class GlyphBatch {
 public:
  static constexpr unsigned kChunkQuads = 16383;

  // Chunks for `quads` quads: quads ÷ 16383 + 1 of them. Without a device only the count is kept.
  void Resize(Device* device, unsigned quads);
  unsigned Capacity() const { return capacity_; }
  // Every chunk has its buffers (false after a Resize without a device, or when the device refused).
  bool Ready() const;
  std::size_t ChunkCount() const { return chunkCount_; }
  // Quads each chunk holds, in order.
  unsigned ChunkQuads(std::size_t chunk) const;

  // Starts the frame's quads.
  void Begin() { written_ = 0; }
  // A quad centred at (x, y) with half sizes (hx, hy), texture rows v0 … v1, colour 0xAARRGGBB. Ignored once
  // the batch is full.
  void Add(float x, float y, float hx, float hy, float v0, float v1, D3DCOLOR color);
  // Writes the frame's quads into the chunks' buffers (only the part each chunk uses goes to the device).
  void End();
  unsigned Written() const { return written_; }

  // Draws the quads written, textured with `glyphs` (stage 0); the caller sets the blend and stage states.
  void Draw(Device& device, const TexturePtr& glyphs);

 private:
  struct Chunk {
    DS_SpriteArrayT<DX_V::TLCT> quads;
    unsigned capacity = 0;  // quads
  };
  std::span<Chunk> Chunks() { return {chunks_.get(), chunkCount_}; }
  std::span<const Chunk> Chunks() const { return {chunks_.get(), chunkCount_}; }

  std::unique_ptr<Chunk[]> chunks_;  // the meshes cannot move, so they live in one array
  std::size_t chunkCount_ = 0;
  unsigned capacity_ = 0;  // quads over all chunks
  unsigned written_ = 0;   // quads written since Begin
  std::vector<DX_V::TLCT> staging_;  // 4 vertices a quad, for the whole capacity; made by Resize
};
