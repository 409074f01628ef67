/*
 * Passes each call on to the members one by one. Read and Write must keep the same order, or
 * stored values would land in the wrong members.
 */
#include "params/geometric_params.h"

void MediaRectangle::Read(DS_IOF_Virtual& ar) {
  left.Read(ar);
  right.Read(ar);
  top.Read(ar);
  bottom.Read(ar);
  centreX.Read(ar);
  centreY.Read(ar);
}

void MediaRectangle::Write(DS_IOF_Virtual& ar) const {
  left.Write(ar);
  right.Write(ar);
  top.Write(ar);
  bottom.Write(ar);
  centreX.Write(ar);
  centreY.Write(ar);
}

void MediaQuad::Read(DS_IOF_Virtual& ar) {
  for (auto& corner : corners) corner.Read(ar);
}

void MediaQuad::Write(DS_IOF_Virtual& ar) const {
  for (const auto& corner : corners) corner.Write(ar);
}
