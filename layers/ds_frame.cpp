/*
 * Works out world matrices down a tree of frames, finishing a parent before its children, which
 * multiply their own by it.
 */
#include "layers/ds_frame.h"

DS_Frame::DS_Frame() {
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&local);
}

DS_Frame::~DS_Frame() = default;

void DS_Frame::UpdateMatrices(const D3DXMATRIX* parent) {
  if (animator) {
    animator->Animate(*this);
  } else {
    world = local;
  }
  if (parent != nullptr) world = world * *parent;
  for (DS_Frame* child : children) {
    if (child != nullptr) child->UpdateMatrices(&world);
  }
}
