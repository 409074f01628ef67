/*
 * Collects a frame's quads in one CPU array and splits them over fixed-size vertex buffers. Add
 * fills the array, End copies each chunk's share to its buffer, and Draw issues one call per chunk
 * in use. End and Draw both derive the shares from written_ and the chunk capacities, so Draw
 * belongs after End and before the next Begin.
 */
#include "layers/glyph_batch.h"

#include <algorithm>
#include <cstring>

void GlyphBatch::Resize(Device* device, unsigned quads) {
  capacity_ = quads;
  written_ = 0;
  chunkCount_ = quads / kChunkQuads + 1;
  chunks_ = std::make_unique<Chunk[]>(chunkCount_);
  for (std::size_t i = 0; i < chunkCount_; ++i) {
    const unsigned first = static_cast<unsigned>(i) * kChunkQuads;
    // first never exceeds quads, so the subtraction cannot wrap. 20000 quads make chunks of 16383
    // and 3617; exactly 16383 make a second chunk of capacity 0, which Ready() accepts without
    // buffers.
    chunks_[i].capacity = std::min(kChunkQuads, quads - first);
    chunks_[i].quads.MakeQuadBuffers(device, chunks_[i].capacity);
  }
  staging_.assign(static_cast<std::size_t>(quads) * 4, DX_V::TLCT{});
}

bool GlyphBatch::Ready() const {
  const std::span<const Chunk> chunks = Chunks();
  return std::all_of(chunks.begin(), chunks.end(),
                     [](const Chunk& c) { return c.capacity == 0 || (c.quads.vertexBuffer && c.quads.indexBuffer); });
}

unsigned GlyphBatch::ChunkQuads(std::size_t chunk) const { return chunk < chunkCount_ ? chunks_[chunk].capacity : 0; }

void GlyphBatch::Add(float x, float y, float hx, float hy, float v0, float v1, D3DCOLOR color) {
  // Also covers a batch that was never resized, whose staging array is empty.
  if (written_ >= capacity_) return;
  // Bottom-left, top-left, bottom-right, top-right: both triangles wind clockwise on screen.
  DX_V::TLCT* v = &staging_[static_cast<std::size_t>(written_) * 4];
  v[0] = {x - hx, y + hy, 0.0f, 1.0f, color, 0.0f, v1};
  v[1] = {x - hx, y - hy, 0.0f, 1.0f, color, 0.0f, v0};
  v[2] = {x + hx, y + hy, 0.0f, 1.0f, color, 1.0f, v1};
  v[3] = {x + hx, y - hy, 0.0f, 1.0f, color, 1.0f, v0};
  ++written_;
}

void GlyphBatch::End() {
  unsigned first = 0;
  for (Chunk& chunk : Chunks()) {
    const unsigned count = std::min(chunk.capacity, written_ > first ? written_ - first : 0u);
    // Advanced before any skip, so that a chunk passed over still uses up its range of staging
    // quads; the copy below therefore steps back by the capacity.
    first += chunk.capacity;
    if (count == 0 || !chunk.quads.vertexBuffer) continue;
    const UINT bytes = count * 4 * static_cast<UINT>(sizeof(DX_V::TLCT));
    void* data = nullptr;
    if (FAILED(chunk.quads.vertexBuffer->Lock(0, bytes, &data, 0)) || data == nullptr) continue;
    std::memcpy(data, &staging_[static_cast<std::size_t>(first - chunk.capacity) * 4], bytes);
    chunk.quads.vertexBuffer->Unlock();
  }
}

void GlyphBatch::Draw(Device& device, const TexturePtr& glyphs) {
  unsigned first = 0;
  device.SetTexture(0, glyphs);
  device.SetVertexShader(nullptr);
  device.SetFVF(DX_V::TLCT::kFVF);
  for (Chunk& chunk : Chunks()) {
    const unsigned count = std::min(chunk.capacity, written_ > first ? written_ - first : 0u);
    first += chunk.capacity;
    if (count == 0 || !chunk.quads.vertexBuffer || !chunk.quads.indexBuffer) continue;
    device.SetIndices(chunk.quads.indexBuffer);
    device.SetStreamSource(0, chunk.quads.vertexBuffer, 0, sizeof(DX_V::TLCT));
    // Indices start again at 0 in each chunk: 4 vertices and 2 triangles a quad.
    device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4 * count, 0, 2 * count);
  }
}
