/*
 * Walks the flags of a vertex format in Direct3D's component order and adds up byte offsets; an
 * early return leaves the layout invalid. XYZ with a normal and one texture pair puts the normal
 * at 12, the pair at 24 and the size at 32.
 */
#include "platform/gfx/vertex_format.h"

VertexLayout DescribeFvf(DWORD fvf) {
  VertexLayout layout;
  const DWORD position = fvf & (D3DFVF_XYZ | D3DFVF_XYZRHW);
  const DWORD known = D3DFVF_XYZ | D3DFVF_XYZRHW | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEXCOUNT_MASK;
  // A code with both position bits, or with neither, matches no accepted kind and is refused.
  if ((position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) || (fvf & ~known) != 0) return layout;
  layout.preTransformed = position == D3DFVF_XYZRHW;
  UINT offset = layout.preTransformed ? 16 : 12;
  if (fvf & D3DFVF_NORMAL) {
    // Direct3D has no normals on pre-transformed vertices.
    if (layout.preTransformed) return layout;
    layout.normalOffset = static_cast<int>(offset);
    offset += 12;
  }
  if (fvf & D3DFVF_DIFFUSE) {
    layout.diffuseOffset = static_cast<int>(offset);
    offset += 4;
  }
  const DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (texCount > 8) return layout;
  // Coordinate-size flags were refused above, so each set is two floats, 8 bytes.
  for (DWORD i = 0; i < texCount; ++i) {
    if (i < 2) layout.texOffset[i] = static_cast<int>(offset);
    offset += 8;
  }
  layout.size = offset;
  layout.valid = true;
  return layout;
}
