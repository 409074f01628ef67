/*
 * Stores, loads and copies the values that sprite systems share, and gives out count, size and
 * next cell in a form that is usable whatever the document says. Loading accepts the older layouts
 * and parks a version 1 texture in the legacy fields; writing produces the current layout alone.
 * CreateObject closes the gap: it turns the parked texture into store links and then hands a clone
 * of the system to the sprite array.
 */
#include "particles/ds_base_sprite_prop.h"

#include <algorithm>

#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "particles/ds_sprite_array_obj.h"

namespace {

// Goes up whenever a field is added to WriteSpriteSection, together with a matching version test
// in ReadSpriteSection.
constexpr std::uint32_t kSpriteVersion = 6;

// One filled part is enough, as a picture may be named by path, by library and number, or carried
// as data.
bool RecordSet(const ResourceRecord& record) {
  return !record.path.empty() || !record.library.empty() || !record.data.empty() || record.resourceId != 0;
}

}  // namespace

// Written out by hand because several parameters are rebuilt from their current value instead of
// being copied whole. A new field must be added here too, or clones silently fall back to its
// default.
DS_BaseSpriteProp::DS_BaseSpriteProp(const DS_BaseSpriteProp& other)
    : DS_ViewObjCtrl(other),
      count(other.count.Get()),
      size(other.size.Get()),
      transparency(other.transparency),
      blendMode(other.blendMode.Get()),
      color(other.color.Get()),
      fadeSpeed(other.fadeSpeed),
      alphaMin(other.alphaMin),
      alphaMax(other.alphaMax),
      scaleMin(other.scaleMin),
      scaleMax(other.scaleMax),
      texture(other.texture.Name(), other.texture.Number()),
      overlay(other.overlay.Name(), other.overlay.Number()),
      reservedCount(other.reservedCount),
      reservedValue(other.reservedValue),
      cellCount(other.cellCount),
      cellRate(other.cellRate),
      animated(other.animated),
      textureSource(other.textureSource),
      flipVertical(other.flipVertical.Get()),
      flipHorizontal(other.flipHorizontal.Get()),
      frozen(other.frozen.Get()),
      legacyDelays(other.legacyDelays),
      legacyFrames(other.legacyFrames),
      legacyOverlay(other.legacyOverlay) {}

// Unsigned arithmetic makes -1 step to cell 0, and CellCount is at least 1, so the modulo is
// always defined. With 4 cells, 3 goes back to 0.
int DS_BaseSpriteProp::NextCell(int cell) { return static_cast<int>((static_cast<unsigned>(cell) + 1u) % CellCount()); }

unsigned DS_BaseSpriteProp::SpriteCount() const { return std::min(count.Get(), MaxSprites()); }

unsigned DS_BaseSpriteProp::SpriteSize() const {
  const unsigned s = size.Get();
  // Tested before the limit is applied: -1 is stored as 0xFFFFFFFF and would otherwise come out as
  // the largest size.
  if (s > 0x7FFFFFFFu) return 0;  // a negative number, as the authoring tool would have meant it
  return std::min(s, kMaxSpriteSize);
}

void DS_BaseSpriteProp::ReadSpriteSection(DS_IOF_Virtual& ar) {
  const std::uint32_t v = ReadSectionVersion(ar);
  ReadViewSection(ar);
  count.Read(ar);
  // Versions 1 and 2 keep the speed between count and size. It must be read there, or all that
  // follows would be out of place.
  if (v < 3) speed.Read(ar);
  size.Read(ar);
  transparency.Read(ar);
  blendMode.Read(ar);
  color.Read(ar);
  ar.ReadFloat(fadeSpeed);
  ar.ReadFloat(alphaMin);
  ar.ReadFloat(alphaMax);
  ar.ReadFloat(scaleMin);
  ar.ReadFloat(scaleMax);
  if (v == 1) {
    std::uint32_t n = 0;
    ar.ReadDword(n);
    // No reserve: a damaged count runs out of bytes long before it could allocate much.
    for (std::uint32_t i = 0; i < n; ++i) {
      ds_string file;
      ar.ReadString(file);
      legacyFrames.push_back(std::move(file));
    }
    ar.ReadRecord(legacyOverlay);
  } else {
    texture.Read(ar);
    overlay.Read(ar);
  }
  ar.ReadDword(reservedCount);
  ar.ReadFloat(reservedValue);
  ar.ReadDword(cellCount);
  ar.ReadFloat(cellRate);
  ar.ReadBool(animated);
  // The delays have a count of their own, so their number may differ from that of the frames.
  // Version 1 ends here; later fields keep their defaults.
  if (v == 1) {
    std::uint32_t n = 0;
    ar.ReadDword(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      float delay = 0.0f;
      ar.ReadFloat(delay);
      legacyDelays.push_back(delay);
    }
    return;
  }
  if (v > 3) ar.ReadInt(textureSource);
  if (v > 4) {
    flipVertical.Read(ar);
    flipHorizontal.Read(ar);
  }
  if (v > 5) frozen.Read(ar);
}

// The legacy lists have no place in this layout: a version 1 texture is stored only once
// ConvertLegacyTexture has made links of it.
void DS_BaseSpriteProp::WriteSpriteSection(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_BaseSpriteProp", kSpriteVersion);
  WriteViewSection(ar);
  count.Write(ar);
  size.Write(ar);
  transparency.Write(ar);
  blendMode.Write(ar);
  color.Write(ar);
  ar.WriteFloat(fadeSpeed);
  ar.WriteFloat(alphaMin);
  ar.WriteFloat(alphaMax);
  ar.WriteFloat(scaleMin);
  ar.WriteFloat(scaleMax);
  texture.Write(ar);
  overlay.Write(ar);
  ar.WriteDword(reservedCount);
  ar.WriteFloat(reservedValue);
  ar.WriteDword(cellCount);
  ar.WriteFloat(cellRate);
  ar.WriteBool(animated);
  ar.WriteInt(textureSource);
  flipVertical.Write(ar);
  flipHorizontal.Write(ar);
  frozen.Write(ar);
}

void DS_ParticleSystemCtrl::ConvertLegacyTexture() {
  DS_DocResManager* store = CurrentResourceManager();
  // Only an older layout's texture is converted: a current link whose number happens to be 0 keeps
  // its picture.
  if (store == nullptr || texture.Number() != 0 || (legacyFrames.empty() && !RecordSet(legacyOverlay))) return;
  if (!legacyFrames.empty()) {
    std::vector<ResourceRecord> records;
    for (const ds_string& file : legacyFrames) records.push_back(ResourceRecord{file, {}, 0, {}});
    texture.Set(store->AddFrameSet(records, legacyDelays)->Key());
  }
  if (RecordSet(legacyOverlay)) overlay.Set(store->AddImage(legacyOverlay)->Key());
  // Emptying the lists makes a second call do nothing. Without a store the method returns earlier
  // and keeps them, so a later call can still convert.
  legacyFrames.clear();
  legacyDelays.clear();
  legacyOverlay = ResourceRecord{};
}

std::unique_ptr<DS_ABObj> DS_ParticleSystemCtrl::CreateObject() {
  // Comes before Clone, so that the copy carries the finished links and this system keeps them as
  // well.
  ConvertLegacyTexture();
  return std::make_unique<DS_SpriteArrayObj>(Clone());
}
