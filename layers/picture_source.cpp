/*
 * Reads and writes a picture link as its name and then its number, an order both directions must
 * share, and resolves links through one replaceable process-wide function.
 */
#include "layers/picture_source.h"

#include <utility>

namespace {
PictureResolver g_resolver;  // empty: the resource manager resolves
}  // namespace

void PictureLink::Read(DS_IOF_Virtual& ar) {
  ar.ReadString(name);
  ar.ReadInt64(number);
}

void PictureLink::Write(DS_IOF_Virtual& ar) const {
  ar.WriteString(name);
  ar.WriteInt64(number);
}

PictureRecord ResolvePicture(const PictureLink& link) {
  if (g_resolver) return g_resolver(link);
  return {};
}

void SetPictureResolver(PictureResolver resolver) { g_resolver = std::move(resolver); }
