/*
 * Reads stored layers and slide objects into JSON by walking tables. A ClassSpec constant lists
 * the fields of one class section in stored order, with the versions that hold them, and may point
 * to the section it builds on. ReadFields walks such a table, asks ReadValue for the value of each
 * stored field and recurses into the base section; ReadValue goes back to ReadFields for a field
 * that is itself an object. The bytes carry no field names, so a wrong kind, range or order in a
 * table can shift everything read after it.
 */
#include "tools/object_fields.h"

#include <stdexcept>
#include <string>

#include "document/ds_iof_item.h"

namespace {

using Json = nlohmann::ordered_json;
using K = FieldKind;

// [SECTION] Layers

const ClassSpec kImageLayer{u"DS_2D_Light", 3, {{"pictureLink", K::Link, 2}, {"camera", K::Camera, 3}}};

// [SECTION] Constructor sections

const ClassSpec kConstructorBase{u"DS_ABObj_Constructor", 1, {{"name", K::String}}};

// The numbers after a kind are the first and last version of this section that store the field,
// both included, so speed is read from version 2 on. The rectangle becomes a nested object with a
// left, right, top and bottom of its own; the four floats are separate keys beside it and do not
// overwrite them.
const ClassSpec kViewObjCtrl{u"DS_ViewObjCtrl",
                             2,
                             {{"rectangle", K::Rectangle},
                              {"left", K::Float},
                              {"right", K::Float},
                              {"top", K::Float},
                              {"bottom", K::Float},
                              {"viewFlag", K::Bool},
                              {"speed", K::UInt, 2}},
                             &kConstructorBase};

// The closing true makes ReadFields take the view section before these fields instead of after
// them. A version 1 section holds speed and the three legacy fields but no links; version 2 has
// the two links in place of the legacy fields and still has speed; from version 3 speed is gone.
// If the view section stored a speed too, it was read earlier, and the one here replaces it under
// the same key: with both sections at version 2, the JSON keeps the sprite's value.
const ClassSpec kBaseSpriteProp{u"DS_BaseSpriteProp",
                                6,
                                {{"count", K::UInt},
                                 {"speed", K::UInt, 0, 2},
                                 {"size", K::UInt},
                                 {"transparency", K::UInt},
                                 {"blendMode", K::Int},
                                 {"color", K::Dword},
                                 {"fadeSpeed", K::Float},
                                 {"alphaMin", K::Float},
                                 {"alphaMax", K::Float},
                                 {"scaleMin", K::Float},
                                 {"scaleMax", K::Float},
                                 {"legacyFrames", K::StringList, 0, 1},
                                 {"legacyOverlay", K::Record, 0, 1},
                                 {"texture", K::Link, 2},
                                 {"overlay", K::Link, 2},
                                 {"reservedCount", K::Dword},
                                 {"reservedValue", K::Float},
                                 {"cellCount", K::Dword},
                                 {"cellRate", K::Float},
                                 {"animated", K::Bool},
                                 {"legacyDelays", K::FloatList, 0, 1},
                                 {"textureSource", K::Int, 4},
                                 {"flipVertical", K::Int, 5},
                                 {"flipHorizontal", K::Int, 5},
                                 {"frozen", K::Int, 6}},
                                &kViewObjCtrl,
                                true};

// [SECTION] Particle systems

const ClassSpec kFlow{u"DS_FlowConstructor",
                      3,
                      {{"direction", K::UInt},
                       {"sway", K::UInt},
                       {"swayRate", K::UInt},
                       {"flowSpeed", K::Float},
                       {"orientation", K::Int, 2}},
                      &kBaseSpriteProp};

// An empty list still stands for a section with a version. After the version of the object itself
// come the version and fields of kFlow, the version of the sprite section, the version and fields
// of the view section, the version and name of the constructor section, and last the sprite
// fields, because that section takes its base first.
const ClassSpec kRain{u"DS_RainConstructor", 1, {}, &kFlow};

// [SECTION] Brush effects

const ClassSpec kFxConstructor{u"DS_FX_Constructor",
                               2,
                               {{"speed", K::UInt},
                                {"effectMode", K::Int},
                                {"brushId", K::String},
                                {"brushText", K::String},
                                {"brushFlag", K::Bool},
                                {"effectFile", K::Link},
                                {"scale", K::UInt, 2}},
                               &kConstructorBase};

// The list follows the stored order, with flipV ahead of flipU. Both are Int, so swapping them
// would still read without an error and put the values under the wrong names.
const ClassSpec kPatternBrush{u"DS_PatternBrush",
                              1,
                              {{"pattern", K::Link},
                               {"flipV", K::Int},
                               {"flipU", K::Int},
                               {"angle", K::UInt},
                               {"patternSize", K::UInt},
                               {"shiftX", K::UInt},
                               {"shiftY", K::UInt}},
                              &kFxConstructor};
// Cannot be replaced by kPatternBrush although it adds no field: one more section version stands
// before the pattern link, and without this level that number would be read as the start of the
// link.
const ClassSpec kPatternBrushC{u"DS_PatternBrushC", 1, {}, &kPatternBrush};
const ClassSpec kBackgroundCopy{u"DS_BackgroundCopy",
                                1,
                                {{"sourceRectangle", K::Rectangle}, {"yFlag", K::Int}, {"xFlag", K::Int}},
                                &kFxConstructor};
const ClassSpec kWaves{u"DS_WavesFX",
                       1,
                       {{"amplitude", K::UInt}, {"wavelength", K::UInt}, {"direction", K::UInt}, {"reverseNormal", K::Int}},
                       &kFxConstructor};
const ClassSpec kWater{u"DS_WaterFX",
                       1,
                       {{"lens", K::UInt},
                        {"bumpScale", K::UInt},
                        {"drift", K::UInt},
                        {"rippleLength", K::UInt},
                        {"direction", K::UInt},
                        {"shadows", K::UInt},
                        {"lightHeight", K::UInt},
                        {"color", K::Dword},
                        {"bumpMap", K::Link}},
                       &kFxConstructor};
const ClassSpec kLight{u"DS_LightFX", 1, {{"intensity", K::UInt}, {"lightMode", K::Int}}, &kFxConstructor};
// A version 1 section stores none of these ten fields, so ReadFields goes straight on to the brush
// section. The table serves both a fire object on a slide and the fire field of kFlameLayer; there
// the version comes from the header of the nested object, not from the layer.
const ClassSpec kFire{u"DS_FireFX",
                      2,
                      {{"fireQuad", K::Quad, 2},
                       {"color1", K::Dword, 2},
                       {"color2", K::Dword, 2},
                       {"reservedMode", K::Int, 2},
                       {"pattern", K::Link, 2},
                       {"noise", K::Link, 2},
                       {"reservedValue", K::Int, 2},
                       {"density", K::UInt, 2},
                       {"brightness", K::UInt, 2},
                       {"patternRepeat", K::UInt, 2}},
                      &kFxConstructor};
const ClassSpec kDirectionBased{u"DS_DirectionBased", 1, {{"amount", K::UInt}, {"direction", K::UInt}}, &kFxConstructor};
// Reads motionMode, then the version, amount and direction of kDirectionBased, then the brush
// section. kDirectionBased is reached through this pointer and is not in kConstructors.
const ClassSpec kMove{u"DS_MoveFX", 1, {{"motionMode", K::Int}}, &kDirectionBased};

// [SECTION] Effect layers

const ClassSpec kFlameLayer{u"DS_FlameLight",
                            2,
                            {{"flameEnabled", K::Int},
                             {"hazeEnabled", K::Int},
                             {"flameDrop", K::UInt},
                             {"density", K::UInt, 0, 1},
                             {"bumpLink", K::Link},
                             {"effectLink", K::Link},
                             {"hazeSpeed", K::UInt},
                             {"hazeStrength", K::UInt},
                             {"bumpScale", K::UInt},
                             {"discardedLink1", K::Link, 0, 1},
                             {"discardedLink2", K::Link, 0, 1},
                             {"fire", K::Object, 2, std::numeric_limits<std::uint32_t>::max(), &kFire}},
                            &kImageLayer};

// The glass ball and the falling code.
const ClassSpec kGlassBallLayer{u"DS_GlassBallLight",
                                1,
                                {{"shadeLink", K::Link},
                                 {"glossLink", K::Link},
                                 {"baseLink", K::Link},
                                 {"backdropLink", K::Link},
                                 {"motionSpeed", K::UInt},
                                 {"ballOffsetX", K::Int},
                                 {"ballOffsetY", K::Int},
                                 {"ballSize", K::UInt},
                                 {"magnification", K::UInt},
                                 {"shadeEnabled", K::Int},
                                 {"glossEnabled", K::Int},
                                 {"baseEnabled", K::Int},
                                 {"backdropMode", K::Int},
                                 {"motionMode", K::Int},
                                 {"gradientTop", K::Dword},
                                 {"gradientBottom", K::Dword}},
                                &kImageLayer};
// In version 1 the own fields end at brightness, and the next number is the version of the
// kImageLayer section. Reading glyphLink there would take that number for part of a string.
const ClassSpec kMatrixCodeLayer{u"DS_MatrixCodeLight",
                                 2,
                                 {{"cellSize", K::UInt},
                                  {"density", K::UInt},
                                  {"spinnerCount", K::UInt},
                                  {"glimmer", K::Int},
                                  {"backgroundMode", K::Int},
                                  {"dropMode", K::Int},
                                  {"bodyColor", K::Dword},
                                  {"headColor", K::Dword},
                                  {"brightness", K::UInt},
                                  {"glyphLink", K::Link, 2}},
                                 &kImageLayer};
// The water layers. The underwater layer's brush is no slide object; version 1 stored its speed alone.
const ClassSpec kWaterRingLayer{u"DS_WaterRingLight",
                                2,
                                {{"waveSpeed", K::UInt, 2},
                                 {"rowFactor", K::UInt, 2},
                                 {"columnFactor", K::UInt, 2},
                                 {"dropStrength", K::UInt, 2},
                                 {"damping", K::UInt, 2},
                                 {"depth", K::UInt, 2},
                                 {"dropRate", K::UInt, 2},
                                 {"specular", K::UInt, 2},
                                 {"specularPower", K::UInt, 2},
                                 {"wholeSlide", K::Int}},
                                &kImageLayer};
// A version 1 layer stores just the last three fields before its image section. The ten that need
// version 2 stand in front of them in the bytes, so the list cannot be sorted by version. The last
// three have the same kinds, in the same order, as brushId, brushText and brushFlag in
// kFxConstructor.
const ClassSpec kLakeLayer{u"FakeLake2D",
                           2,
                           {{"bumpTiling", K::UInt, 2},
                            {"speed", K::UInt, 2},
                            {"waterLevel", K::UInt, 2},
                            {"bumpGradient", K::UInt, 2},
                            {"tintStrength", K::UInt, 2},
                            {"tintFade", K::UInt, 2},
                            {"bumpAmplitude", K::UInt, 2},
                            {"shoreHeight", K::UInt, 2},
                            {"reflectionSize", K::Int, 2},
                            {"tintColour", K::Dword, 2},
                            {"lakeId", K::String},
                            {"lakeText", K::String},
                            {"lakeFlag", K::Bool}},
                           &kImageLayer};
const ClassSpec kUnderwaterBrush{u"DS_UnderwaterFX", 1, {{"amplitude", K::UInt}, {"wavelength", K::UInt}}, &kFxConstructor};
// One range cannot skip a version in the middle, so underwater is listed twice. Version 0 and
// versions from 2 on read the object, version 1 reads the number. The ranges do not overlap, so
// exactly one entry applies and the JSON has either underwater or speed.
const ClassSpec kUndervaterLayer{u"FakeUndervater",
                                 2,
                                 {{"underwater", K::Object, 0, 0, &kUnderwaterBrush},
                                  {"speed", K::UInt, 1, 1},
                                  {"underwater", K::Object, 2, std::numeric_limits<std::uint32_t>::max(), &kUnderwaterBrush}},
                                 &kImageLayer};

// [SECTION] 3D objects

const ClassSpec k3DObjCtrl{u"DS_3D_Obj_Ctrl",
                           1,
                           {{"count", K::UInt}, {"size", K::UInt}, {"texture", K::Link}, {"mesh", K::Link}},
                           &kViewObjCtrl};

// A version 1 object gets no wingScale key at all rather than a zero, so a missing key tells an
// unstored value from a stored 0.
const ClassSpec kButterfly{u"DS_ButterflyConstructor",
                           2,
                           {{"bodyTexture", K::Link},
                            {"bodyMesh", K::Link},
                            {"reserved1", K::UInt},
                            {"reserved2", K::UInt},
                            {"wingScale", K::Float, 2}},
                           &k3DObjCtrl};

// clockRectangle needs a name other than rectangle: the view section is read later into the same
// JSON object and would overwrite it with its own rectangle.
const ClassSpec kClock{u"DS_ClockConstructor", 1, {{"clockRectangle", K::Rectangle}, {"handsTexture", K::Link}}, &k3DObjCtrl};

// The name comes first and again in the constructor section; both hold the one value.
const ClassSpec kDrift3d{u"DS_3D_in_2D_array_Constructor",
                         1,
                         {{"name", K::String},
                          {"count", K::UInt},
                          {"meshFile", K::Record},
                          {"textureFile", K::Record},
                          {"size", K::UInt},
                          {"speed", K::UInt},
                          {"sway", K::UInt},
                          {"swayRate", K::UInt},
                          {"spin", K::UInt},
                          {"direction", K::UInt}},
                         &kConstructorBase};

// [SECTION] Other particle systems

const ClassSpec kFish{u"DS_FishConstructor", 1, {{"cruiseX", K::Float}, {"cruiseY", K::Float}}, &kBaseSpriteProp};
// Both this and kGhost add a version but no field; cruiseX and cruiseY come from the kFish section
// that follows.
const ClassSpec kBird{u"DS_BirdConstructor", 1, {}, &kFish};
const ClassSpec kGhost{u"DS_GhostConstructor", 1, {}, &kFish};

// The sprite section has flipVertical and flipHorizontal as well, from its version 5 on. These two
// are read first, so where both sections store them the sprite's values replace them under the
// same keys. From version 2 on this section has none, and the sprite section is the one source.
const ClassSpec kStatObj{u"DS_StatObjConstructor",
                         2,
                         {{"placement", K::Rectangle},
                          {"angle", K::UInt},
                          {"flipVertical", K::Int, 0, 1},
                          {"flipHorizontal", K::Int, 0, 1}},
                         &kBaseSpriteProp};
const ClassSpec kFlower{u"DS_FlowerConstructor", 1, {{"swayAngle", K::Float}}, &kStatObj};
const ClassSpec kDischarge{u"DS_DischargeConstructor", 1, {}, &kStatObj};

const ClassSpec kFXParticles{u"DS_FXParticleSystemCtrl", 1, {{"effectFile", K::Link}}, &kBaseSpriteProp};
const ClassSpec kGlowEffect{u"DS_GlowEffectCtrl", 1, {{"glowColor", K::Dword}, {"glowStrength", K::UInt}}, &kFXParticles};
// Five more sections follow the ten fields, each with its own version: glow, effect file, sprite,
// view and constructor. A version 1 object can therefore hold a version 6 sprite section, and each
// range is checked against the version of its own section.
const ClassSpec kDischargeFX{u"DS_DischargeFXConstructor",
                             1,
                             {{"startX", K::Float},
                              {"startY", K::Float},
                              {"startZ", K::Float},
                              {"endX", K::Float},
                              {"endY", K::Float},
                              {"endZ", K::Float},
                              {"jitter", K::UInt},
                              {"variant", K::Int},
                              {"flickerInterval", K::UInt},
                              {"morphRate", K::UInt}},
                             &kGlowEffect};

const ClassSpec kSparkle{u"DS_SparkleConstructor", 1, {}, &kBaseSpriteProp};
const ClassSpec kFog{u"DS_FogConstructor", 1, {{"driftX", K::Float}, {"driftY", K::Float}}, &kBaseSpriteProp};
const ClassSpec kLighting{u"DS_LightingConstructor", 1, {}, &kBaseSpriteProp};
const ClassSpec kGodRay{u"DS_GodRayConstructor", 1, {{"rayAngle", K::UInt}}, &kBaseSpriteProp};
const ClassSpec kGrass{u"DS_GrassConstructor", 1, {{"swayAngle", K::Float}}, &kBaseSpriteProp};

// A layer class that is registered but not listed here makes ReadRegisteredObject throw
// std::logic_error, so a new layer needs its table and an entry in this array.
const ClassSpec* const kLayers[] = {&kImageLayer,     &kFlameLayer, &kGlassBallLayer,  &kMatrixCodeLayer,
                                   &kWaterRingLayer, &kLakeLayer,  &kUndervaterLayer};
// Holds the classes that can be looked up as slide objects. Tables that serve as bases alone, such
// as kGlowEffect or k3DObjCtrl, are left out, so FindConstructorSpec gives null for their names.
const ClassSpec* const kConstructors[] = {
    &kFlow,  &kRain,     &kFish,   &kBird,     &kGhost,  &kStatObj,       &kFlower,         &kDischarge, &kDischargeFX,
    &kSparkle, &kFog,    &kLighting, &kGodRay, &kGrass,  &kPatternBrush,  &kPatternBrushC,  &kBackgroundCopy,
    &kWaves, &kWater,    &kLight,  &kFire,     &kMove,   &kButterfly,     &kClock,          &kDrift3d};

// Compares whole names, case included, so a table has to spell its class exactly as the object
// header does, odd spellings too. An unlisted name gives null, which the caller must test before
// using the result.
template <class Range>
const ClassSpec* FindIn(const Range& specs, std::u16string_view name) {
  for (const ClassSpec* spec : specs) {
    if (spec->className == name) return spec;
  }
  return nullptr;
}

// [SECTION] Reading

std::string Text(const ds_string& s) { return ToUtf8(s); }

// The header is read to move past it; skipping the call would make its bytes come out as motion.
// The three numbers are passed on as stored, without scaling.
Json ReadCamera(DS_IOF_Virtual& ar) {
  ReadObjectHeader(ar);  // "DSM_Camera" and its version; one layout
  int motion = 0;
  unsigned zoom = 0, speed = 0;
  ar.ReadInt(motion);
  ar.ReadUInt(zoom);
  ar.ReadUInt(speed);
  return Json{{"motion", motion}, {"zoom", zoom}, {"speed", speed}};
}

Json ReadValue(DS_IOF_Virtual& ar, const FieldSpec& field);

// Consumes exactly one value of the given kind. Int, UInt and Dword go through different reader
// calls, so a table must name the kind the class stores, even where the number would look the same
// in JSON.
Json ReadValue(DS_IOF_Virtual& ar, K kind) {
  switch (kind) {
    case K::Int: { int v = 0; ar.ReadInt(v); return v; }
    case K::UInt: { unsigned v = 0; ar.ReadUInt(v); return v; }
    case K::Dword: { std::uint32_t v = 0; ar.ReadDword(v); return v; }
    // JSON numbers are held as double, so a stored 0.1f prints as 0.10000000149011612. That is the
    // exact float widened, not a reading error.
    case K::Float: { float v = 0; ar.ReadFloat(v); return v; }
    case K::Bool: { bool v = false; ar.ReadBool(v); return v; }
    case K::Int64: { std::int64_t v = 0; ar.ReadInt64(v); return v; }
    case K::String: { ds_string v; ar.ReadString(v); return Text(v); }
    case K::Link: {
      ds_string name;
      std::int64_t number = 0;
      ar.ReadString(name);
      ar.ReadInt64(number);
      return Json{{"name", Text(name)}, {"number", number}};
    }
    case K::Camera: return ReadCamera(ar);
    case K::Rectangle: {
      Json r = Json::object();
      // Six integers, with right before top. The order of this list is the order in the bytes, and
      // the names become the keys.
      for (const char* edge : {"left", "right", "top", "bottom", "centreX", "centreY"}) {
        int v = 0;
        ar.ReadInt(v);
        r[edge] = v;
      }
      return r;
    }
    case K::StringList:
    case K::FloatList: {
      std::uint32_t n = 0;
      ar.ReadDword(n);
      // Starts as an array so that a count of 0 gives [] and not null.
      Json list = Json::array();
      // Each item reads at least one byte, so a damaged count runs out of document first.
      for (std::uint32_t i = 0; i < n; ++i) list.push_back(ReadValue(ar, kind == K::StringList ? K::String : K::Float));
      return list;
    }
    case K::Record: {
      ResourceRecord r;
      ar.ReadRecord(r);
      // The record's bytes are read in full, which moves the reader past them, but just their size
      // goes into the JSON.
      return Json{{"id", r.resourceId}, {"library", Text(r.library)}, {"path", Text(r.path)}, {"size", r.data.size()}};
    }
    case K::Quad: {
      Json corners = Json::array();
      // Four corners of three floats, 12 values in all. The calls stand in a brace list, which C++
      // evaluates from left to right; as plain function arguments they could run in another order
      // and mix up the coordinates.
      for (int i = 0; i < 4; ++i) corners.push_back({ReadValue(ar, K::Float), ReadValue(ar, K::Float), ReadValue(ar, K::Float)});
      return corners;
    }
    case K::Object:
      break;  // read with its class (ReadValue of a field)
  }
  // Reached for Object, which has no meaning without the class table its FieldSpec points to, and
  // for a value outside the enum. Throwing here keeps the reader from going on at a wrong
  // position.
  throw std::logic_error("unknown field kind");
}

// For an Object field the stored header gives the version, and the table gives the class: the
// class name in the header is neither compared nor put into the JSON. Every entry of kind Object
// must therefore set its table pointer, which is followed without a test.
Json ReadValue(DS_IOF_Virtual& ar, const FieldSpec& field) {
  if (field.kind != K::Object) return ReadValue(ar, field.kind);
  const ObjectHeader header = ReadObjectHeader(ar);
  Json out = Json::object();
  ReadFields(ar, *field.object, header.version, out);
  return out;
}

}  // namespace

const ClassSpec* FindLayerSpec(std::u16string_view className) { return FindIn(kLayers, className); }
const ClassSpec* FindConstructorSpec(std::u16string_view className) { return FindIn(kConstructors, className); }

// Adds to the JSON object it is given instead of making one, so the fields of a class and of all
// its base sections end up side by side. Keys keep the order in which they were first set; a name
// that comes again changes the value but not its place, as with the name in kDrift3d.
void ReadFields(DS_IOF_Virtual& ar, const ClassSpec& spec, std::uint32_t version, Json& out) {
  // ReadSectionVersion runs before the nested call, so the base's version is taken from the bytes
  // just ahead of its fields. It is independent of the version passed in, and the number beside
  // the class name in the table plays no part.
  if (spec.base != nullptr && spec.baseFirst) ReadFields(ar, *spec.base, ReadSectionVersion(ar), out);
  for (const FieldSpec& field : spec.fields) {
    // A field outside its range reads no bytes and leaves no key. With kFlow at version 1,
    // orientation is skipped, and the next thing read is the version of the sprite section.
    if (field.StoredIn(version)) out[field.name] = ReadValue(ar, field);
  }
  if (spec.base != nullptr && !spec.baseFirst) ReadFields(ar, *spec.base, ReadSectionVersion(ar), out);
}
