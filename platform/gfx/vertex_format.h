// Where each component of a flexible-vertex-format vertex lies. Internal to platform/gfx.
#pragma once

#include "platform/gfx/d3d9_types.h"

struct VertexLayout {
  bool valid = false;           // one position kind and no component the device does not draw
  bool preTransformed = false;  // XYZRHW: x, y in pixels of the target, z, rhw
  UINT size = 0;                // bytes of one vertex
  int normalOffset = -1;        // bytes from the vertex start; -1: absent
  int diffuseOffset = -1;
  int texOffset[2] = {-1, -1};  // the first two coordinate pairs; further pairs are skipped over
};

VertexLayout DescribeFvf(DWORD fvf);
