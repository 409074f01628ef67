// Areas of the picture, in picture pixels: an axis-aligned rectangle with a centre, and a quad of four
// free corners. Both are stored as bare values and read without change notification.
#pragma once

#include "params/media_param.h"

class MediaRectangle final : public MediaParam {
 public:
  // Stored as six ints: left, right, top, bottom, centre x, centre y.
  void Read(DS_IOF_Virtual& ar);
  void Write(DS_IOF_Virtual& ar) const;

  MediaParamT<int> left, right, top, bottom;
  MediaParamTB<int> centreX, centreY;
};

class MediaQuad final : public MediaParam {
 public:
  // Stored as twelve floats: x, y, z of corner 0, then of corners 1, 2 and 3.
  void Read(DS_IOF_Virtual& ar);
  void Write(DS_IOF_Virtual& ar) const;

  MediaParamTB<D3DXVECTOR3> corners[4];
};
