#include "fuzz/seed_documents.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/brush_record.h"
#include "document/ds_doc_res_manager.h"
#include "document/load_error.h"
#include "document/stored_resources.h"
#include "host/document_loader.h"
#include "platform/gfx/frame_pixels.h"
#include "brushes/ds_light_fire.h"
#include "brushes/ds_move_pattern.h"
#include "brushes/ds_water_brushes.h"
#include "layers/ds_flame_light.h"
#include "layers/ds_glass_ball_light.h"
#include "layers/ds_matrix_code_light.h"
#include "layers/ds_water_ring_light.h"
#include "layers/fake_lake_2d.h"
#include "layers/fake_undervater.h"
#include "objects3d/ds_3d_in_2d_array.h"
#include "objects3d/ds_butterfly_constructor.h"
#include "objects3d/ds_clock_constructor.h"
#include "particles/ds_ambient_constructors.h"
#include "particles/ds_discharge_fx_constructor.h"
#include "particles/ds_fish_constructor.h"
#include "particles/ds_flow_constructor.h"
#include "particles/ds_stat_obj_constructor.h"
#include "platform/image/image_encoder.h"
#include "platform/image/picture.h"
#include "slideshow/ds_slideshow_light.h"
#include "tools/document_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 24- or 32-bit BMP, bottom row first, in a colour ramp.
Bytes Bmp(std::uint32_t w, std::uint32_t h, std::uint16_t bits) {
  const std::uint32_t bytesPerPixel = bits / 8u;
  const std::uint32_t row = (w * bytesPerPixel + 3u) & ~3u;
  Bytes out{'B', 'M'};
  Put(out, 54 + row * h, 4);
  Put(out, 0, 4);
  Put(out, 54, 4);
  Put(out, 40, 4);
  Put(out, w, 4);
  Put(out, h, 4);
  Put(out, 1, 2);
  Put(out, bits, 2);
  Put(out, 0, 4);
  Put(out, row * h, 4);
  for (int i = 0; i < 4; ++i) Put(out, 0, 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < row; ++x) out.push_back(static_cast<std::uint8_t>(x * 16 + y * 32));
  }
  return out;
}

// An uncompressed true-colour TGA, top row first.
Bytes Tga(std::uint16_t w, std::uint16_t h) {
  Bytes out{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put(out, w, 2);
  Put(out, h, 2);
  out.push_back(32);
  out.push_back(0x28);  // 8 alpha bits, top-left origin
  for (std::uint32_t i = 0; i < std::uint32_t{w} * h; ++i) Put(out, 0x80FF4020u + i, 4);
  return out;
}

// A DDS file: "DDS ", the 124-byte header with the pixel format given, then `data`.
Bytes Dds(std::uint32_t w, std::uint32_t h, std::uint32_t mips, std::uint32_t pfFlags, std::uint32_t fourCC,
          std::uint32_t bits, std::uint32_t masks[4], const Bytes& data) {
  Bytes out{'D', 'D', 'S', ' '};
  Put(out, 124, 4);
  Put(out, 0x1007 | (mips > 1 ? 0x20000u : 0u), 4);  // caps, height, width, pixel format, mip count
  Put(out, h, 4);
  Put(out, w, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  Put(out, mips, 4);
  for (int i = 0; i < 11; ++i) Put(out, 0, 4);
  Put(out, 32, 4);
  Put(out, pfFlags, 4);
  Put(out, fourCC, 4);
  Put(out, bits, 4);
  for (int i = 0; i < 4; ++i) Put(out, masks[i], 4);
  Put(out, 0x1000 | (mips > 1 ? 0x400008u : 0u), 4);
  for (int i = 0; i < 4; ++i) Put(out, 0, 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes Counting(std::size_t n, unsigned seed) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(seed + i * 7);
  return out;
}

Bytes DdsA8(std::uint32_t side) {
  std::uint32_t masks[4] = {0, 0, 0, 0xFF};
  return Dds(side, side, 1, 0x2, 0, 8, masks, Counting(std::size_t{side} * side, 3));
}

Bytes DdsArgb(std::uint32_t side) {
  std::uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  return Dds(side, side, 1, 0x41, 0, 32, masks, Counting(std::size_t{side} * side * 4, 9));
}

// DXT1 with its full mip chain: 8 bytes per 4 × 4 block, at least one block per level.
Bytes DdsDxt1(std::uint32_t side) {
  std::uint32_t masks[4] = {0, 0, 0, 0};
  std::uint32_t levels = 0;
  std::size_t size = 0;
  for (std::uint32_t s = side; s >= 1; s /= 2) {
    ++levels;
    const std::size_t blocks = (s + 3) / 4;
    size += blocks * blocks * 8;
  }
  return Dds(side, side, levels, 0x4, 0x31545844 /* DXT1 */, 0, masks, Counting(size, 1));
}

Bytes PngFile(const FramePixels& frame, const std::filesystem::path& scratch) {
  if (!WritePng(scratch.string(), frame)) return {};
  std::ifstream in(scratch, std::ios::binary);
  Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(scratch);
  return bytes;
}

Bytes Png(std::uint32_t side, const std::filesystem::path& scratch) {
  FramePixels frame;
  frame.width = frame.height = side;
  frame.rgba = Counting(std::size_t{side} * side * 4, 5);
  return PngFile(frame, scratch);
}

// A decoded 32-bit picture scaled down (nearest texel) to at most 32 texels wide, as a PNG file.
// A small photograph: a JPEG of soft colour bands, which the store keeps as a slide's photograph and
// decodes on its worker.
Bytes Jpeg(int w, int h, unsigned seed) {
  Bytes rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>((i / 3 % static_cast<std::size_t>(w)) * 4 + seed * 40 + i % 3 * 60);
  return EncodeJpeg(rgb, w, h, 80);
}

Bytes ScaledDown(const Picture& picture, const std::filesystem::path& scratch) {
  if (!picture.ok() || (picture.format != PictureFormat::A8R8G8B8 && picture.format != PictureFormat::X8R8G8B8)) {
    return {};
  }
  const PictureLevel& level = picture.levels.front();
  FramePixels frame;
  frame.width = std::min<std::uint32_t>(24, level.width);
  frame.height = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::uint64_t{level.height} * frame.width / level.width));
  for (std::uint32_t y = 0; y < frame.height; ++y) {
    for (std::uint32_t x = 0; x < frame.width; ++x) {
      const std::size_t sx = std::size_t{x} * level.width / frame.width, sy = std::size_t{y} * level.height / frame.height;
      const std::uint8_t* p = &level.bytes[sy * level.pitch + sx * 4];  // B, G, R, A
      frame.rgba.insert(frame.rgba.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  return PngFile(frame, scratch);
}

std::filesystem::path Scratch() {
  return std::filesystem::temp_directory_path() / ("tessaloom-seed-" + std::to_string(::getpid()) + ".png");
}

// A mono 8-bit WAV of `frames` samples at 8 kHz.
Bytes Wav(std::uint32_t frames) {
  Bytes out{'R', 'I', 'F', 'F'};
  Put(out, 36 + frames, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put(out, 16, 4);
  Put(out, 1, 2);
  Put(out, 1, 2);
  Put(out, 8000, 4);
  Put(out, 8000, 4);
  Put(out, 1, 2);
  Put(out, 8, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put(out, frames, 4);
  for (std::uint32_t i = 0; i < frames; ++i) out.push_back(static_cast<std::uint8_t>(128 + ((i / 8) % 2 ? 20 : -20)));
  return out;
}

SlideEntry Slide(const ds_string& picture, std::int64_t number, unsigned fadeIn = 0, unsigned display = 10,
                 unsigned fadeOut = 0, int motion = 0) {
  return {.fadeIn = fadeIn, .fadeOut = fadeOut, .display = display, .name = u"Slide", .picturePath = picture,
          .pictureNumber = number, .motion = motion};
}

// The version the store's object header carries, changed in place.
Bytes WithStoreVersion(Bytes bytes, std::uint32_t version) {
  Bytes name;
  for (const char16_t c : kDocResManagerClass) Put(name, c, 2);
  const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
  if (at == bytes.end()) return bytes;
  auto v = at + static_cast<std::ptrdiff_t>(name.size());
  for (int i = 0; i < 4; ++i, ++v) *v = static_cast<std::uint8_t>(version >> (8 * i));
  return bytes;
}

// The objects of a slide as stored: those waiting to be built, and the clones of those built.
std::vector<Bytes> StoredObjects(const DS_SlideContainer& slide) {
  std::vector<Bytes> out;
  for (const auto& constructor : slide.constructors) out.push_back(StoredBytes(*constructor));
  for (const auto& object : slide.objects) {
    if (object && object->constructor) out.push_back(StoredBytes(*object->constructor));
  }
  return out;
}

// Particle systems: a flow in a part of the picture that bounces, turned sprites with an animated strip
// and an overlay, frozen sprites, and rain with its fading; textures of their own and a missing one.
DocumentDescription ParticleShow() {
  DocumentDescription d;
  d.pictures = {{u"back.bmp", 1, Bmp(16, 9, 24)}, {u"flake.bmp", 2, Bmp(4, 4, 32)}, {u"strip.tga", 3, Tga(8, 2)}};
  d.slides = {Slide(u"back.bmp", 1, 0, 2, 0), Slide(u"back.bmp", 1, 0, 2, 0)};
  DS_FlowConstructor leaves;
  leaves.count.Set(20);
  leaves.direction.Set(200);
  leaves.flowSpeed = 30.0f;
  leaves.sway.Set(10);
  leaves.swayRate.Set(4);
  leaves.orientation.Set(2);
  leaves.left = 0.25f;
  leaves.top = 0.5f;
  leaves.texture.Set(u"strip.tga", 3);
  leaves.overlay.Set(u"flake.bmp", 2);
  leaves.animated = true;
  leaves.cellCount = 4;
  leaves.cellRate = 8.0f;
  leaves.flipHorizontal.Set(1);
  DS_FlowConstructor still;
  still.count.Set(5);
  still.frozen.Set(1);
  still.blendMode.Set(1);
  still.texture.Set(u"flake.bmp", 2);
  DS_RainConstructor rain;
  rain.count.Set(30);
  rain.fadeSpeed = 2.0f;
  rain.alphaMin = 0.3f;
  rain.transparency.Set(40);
  rain.texture.Set(u"missing.png", 9);
  d.slides[0].objects = {StoredBytes(leaves), StoredBytes(still)};
  d.slides[1].objects = {StoredBytes(rain)};
  return d;
}

// Brush effects over masks of their own (one of full size, small ones, which the store refuses, and
// missing ones), with library effects and one stored in the document that is not ours, and a slide
// with the flame layer.
DocumentDescription BrushShow() {
  DocumentDescription d;
  d.pictures = {{u"back.bmp", 1, Bmp(16, 9, 24)}, {u"tiles.tga", 2, Tga(4, 4)}};
  d.slides = {Slide(u"back.bmp", 1, 0, 2, 0), Slide(u"back.bmp", 1, 0, 2, 0)};
  const auto record = [](int n) {
    return BrushRecord{GuidFromText(u"{00000000-0000-4000-8000-00000000000" + ds_string(1, static_cast<char16_t>(u'0' + n)) + u"}").value_or(Guid{}), u"", true};
  };
  DS_WaterFX water;
  water.SetRecord(record(1));
  DS_WavesFX waves;
  waves.SetRecord(record(2));
  waves.effectMode.Set(1);
  DS_LightFX light;
  light.SetRecord(record(3));
  light.lightMode.Set(2);
  DS_FireFX fire;
  fire.SetRecord(record(4));
  fire.fireQuad.corners[1].Set({0, 9, 0});
  fire.fireQuad.corners[2].Set({16, 0, 0});
  fire.fireQuad.corners[3].Set({16, 9, 0});
  fire.patternRepeat.Set(0);
  DS_MoveFX move;
  move.SetRecord(record(5));
  move.effectFile.Set(u"move.fx", 1);
  DS_PatternBrushC pattern;
  pattern.SetRecord(record(6));
  pattern.pattern.Set(u"tiles.tga", 2);
  d.slides[0].objects = {StoredBytes(water), StoredBytes(waves), StoredBytes(light), StoredBytes(fire), StoredBytes(move), StoredBytes(pattern)};
  d.moreResources.brushMasks[record(1)] = FileBlob{u"mask", DdsA8(512)};
  d.moreResources.brushMasks[record(2)] = FileBlob{u"mask", DdsA8(16)};
  d.moreResources.brushMasks[record(4)] = FileBlob{u"mask", DdsA8(8)};
  d.moreResources.otherFiles[FileKey{u"move.fx", 1}] = {ResourceRecord{u"move.fx", Bytes(32, 0xCD), 0, {}}};
  DS_FlameLight flame;
  flame.pictureLink.Set(u"back.bmp", 1);
  flame.flameDrop.Set(20);
  d.slides[1].layerBytes = StoredBytes(flame);
  return d;
}

// The falling code (on black from a tiny picture with a one-cell grid, no spinners and a glyph strip of
// its own), the glass ball (over its own picture, with a backdrop and a base that do not resolve,
// scrolling), and the code again with the library's glyphs, a huge spinner count and cell size 0.
DocumentDescription GlassAndCodeShow() {
  DocumentDescription d;
  d.pictures = {{u"back.bmp", 1, Bmp(16, 9, 24)}, {u"glyphs.bmp", 2, Bmp(4, 12, 24)}};
  d.slides = {Slide(u"back.bmp", 1, 0, 2, 0), Slide(u"back.bmp", 1, 0, 2, 0), Slide(u"back.bmp", 1, 0, 2, 0)};
  DS_GlassBallLight ball;
  ball.pictureLink.Set(u"back.bmp", 1);
  ball.backdropMode.Set(1);
  ball.backdropLink.Set(u"missing.png", 4);
  ball.baseEnabled.Set(1);
  ball.baseLink.Set(u"missing.png", 5);
  ball.motionMode.Set(2);
  ball.ballOffset.Set({-120, 60});
  ball.magnification.Set(300);
  d.slides[1].layerBytes = StoredBytes(ball);
  DS_MatrixCodeLight code;
  code.pictureLink.Set(u"back.bmp", 1);
  code.glyphLink.Set(u"glyphs.bmp", 2);
  code.backgroundMode.Set(1);
  code.cellSize.Set(64);
  code.spinnerCount.Set(0);
  code.glimmer.Set(1);
  code.bodyColor.Set(0x0040FF40);
  d.slides[0].layerBytes = StoredBytes(code);
  DS_MatrixCodeLight wide;
  wide.pictureLink.Set(u"back.bmp", 1);
  wide.cellSize.Set(0);
  wide.density.Set(200);
  wide.spinnerCount.Set(0xFFFFFFFFu);
  wide.dropMode.Set(1);
  wide.brightness.Set(250);
  d.slides[2].layerBytes = StoredBytes(wide);
  return d;
}

// 3D objects: butterflies with a wing picture of the document and the library's meshes, a clock, and a
// drift of tumbling objects whose mesh and texture travel in its own file records.
DocumentDescription ObjectShow() {
  DocumentDescription d;
  d.pictures = {{u"back.bmp", 1, Bmp(16, 9, 24)}, {u"wing.bmp", 2, Bmp(4, 4, 32)}};
  d.slides = {Slide(u"back.bmp", 1, 0, 2, 0)};
  DS_ButterflyConstructor butterflies;
  butterflies.count.Set(3);
  butterflies.texture.Set(u"wing.bmp", 2);
  butterflies.wingScale = 1.5f;
  butterflies.right = 0.5f;
  DS_ClockConstructor clock;
  clock.size.Set(120);
  DS_3D_in_2D_array_Constructor leaves;
  leaves.count.Set(4);
  leaves.flow.size.Set(20);
  leaves.flow.sway.Set(30);
  leaves.flow.swayRate.Set(5);
  leaves.flow.SetDirection(250);
  const std::string mesh = "xof 0303txt 0032\nMesh {\n3;\n0;0;0;,\n1;0;0;,\n0;0;1;;\n1;\n3;0,1,2;;\n}\n";
  leaves.meshFile.path = u"leaf.x";
  leaves.meshFile.data.assign(mesh.begin(), mesh.end());
  leaves.textureFile.path = u"leaf.bmp";
  leaves.textureFile.data = Bmp(4, 4, 24);
  d.slides[0].objects = {StoredBytes(butterflies), StoredBytes(clock), StoredBytes(leaves)};
  return d;
}

// The other particle systems: fish, birds and ghosts; a turned still picture, a flower and a discharge
// whose strip has one cell; glowing bolts (one of no segments) with the library's glow effect; sparkles,
// fog, lightning, rays at an angle that would lean them without bound, and grass.
DocumentDescription RoamingAndGlowingShow() {
  DocumentDescription d;
  d.pictures = {{u"back.bmp", 1, Bmp(16, 9, 24)}, {u"sprite.tga", 2, Tga(8, 4)}};
  d.slides = {Slide(u"back.bmp", 1, 0, 2, 0), Slide(u"back.bmp", 1, 0, 2, 0), Slide(u"back.bmp", 1, 0, 2, 0)};
  DS_FishConstructor fish;
  fish.count.Set(8);
  fish.texture.Set(u"sprite.tga", 2);
  DS_BirdConstructor birds;
  birds.count.Set(5);
  birds.top = 0.1f;
  birds.bottom = 0.4f;
  birds.texture.Set(u"sprite.tga", 2);
  DS_GhostConstructor ghost;
  ghost.count.Set(3);
  ghost.texture.Set(u"sprite.tga", 2);
  d.slides[0].objects = {StoredBytes(fish), StoredBytes(birds), StoredBytes(ghost)};
  DS_StatObjConstructor still;
  still.angle.Set(45);
  still.texture.Set(u"sprite.tga", 2);
  DS_FlowerConstructor flower;
  flower.swayAngle = 12.0f;
  flower.texture.Set(u"sprite.tga", 2);
  DS_DischargeConstructor discharge;
  discharge.animated = true;
  discharge.cellCount = 1;
  discharge.cellRate = 30.0f;
  discharge.texture.Set(u"sprite.tga", 2);
  DS_DischargeFXConstructor bolt;
  bolt.count.Set(6);
  bolt.startPoint.Set({2.0f, 1.0f, 0.0f});
  bolt.endPoint.Set({14.0f, 8.0f, 0.0f});
  bolt.overlay.Set(u"sprite.tga", 2);
  DS_DischargeFXConstructor noBolt;
  noBolt.count.Set(0);
  noBolt.blendMode.Set(0);
  d.slides[1].objects = {StoredBytes(still), StoredBytes(flower), StoredBytes(discharge), StoredBytes(bolt), StoredBytes(noBolt)};
  DS_SparkleConstructor sparkles;
  sparkles.count.Set(10);
  sparkles.fadeSpeed = 1.0f;
  sparkles.texture.Set(u"sprite.tga", 2);
  DS_FogConstructor fog;
  fog.count.Set(4);
  fog.fadeSpeed = 0.3f;
  fog.texture.Set(u"sprite.tga", 2);
  DS_LightingConstructor lightning;
  lightning.count.Set(2);
  lightning.texture.Set(u"sprite.tga", 2);
  DS_GodRayConstructor rays;
  rays.count.Set(3);
  rays.rayAngle.Set(180);
  rays.texture.Set(u"sprite.tga", 2);
  DS_GrassConstructor grass;
  grass.count.Set(20);
  grass.texture.Set(u"sprite.tga", 2);
  d.slides[2].objects = {StoredBytes(sparkles), StoredBytes(fog), StoredBytes(lightning), StoredBytes(rays), StoredBytes(grass)};
  return d;
}

// The water layers at their limits: rings on a picture 160 times wider than high with the largest grid
// factors and the whole slide rippled, a lake whose reflection size is far out of range and whose bump
// map is no V8U8 picture, and an underwater layer over a brush.
DocumentDescription WaterLayersShow() {
  DocumentDescription d;
  d.pictures = {{u"wide.bmp", 1, Bmp(320, 2, 24)}, {u"back.bmp", 2, Bmp(16, 9, 24)}};
  d.slides = {Slide(u"wide.bmp", 1, 0, 2, 0), Slide(u"back.bmp", 2, 0, 2, 0), Slide(u"back.bmp", 2, 0, 2, 0)};
  DS_WaterRingLight rings;
  rings.pictureLink.Set(u"wide.bmp", 1);
  rings.wholeSlide.Set(1);
  rings.rowFactor.Set(0xFFFFFFFFu);
  rings.columnFactor.Set(0xFFFFFFFFu);
  rings.damping.Set(1000);
  rings.waveSpeed.Set(5000);
  rings.depth.Set(100000);
  d.slides[0].layerBytes = StoredBytes(rings);
  FakeLake2D lake;
  lake.pictureLink.Set(u"back.bmp", 2);
  lake.reflectionSize.Set(40);
  lake.waterLevel.Set(1000);
  lake.shoreHeight.Set(0xFFFFFFFFu);
  lake.lakeRecord.id = GuidFromText(u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1}").value_or(Guid{});
  d.moreResources.brushMasks[lake.lakeRecord] = FileBlob{u"bump", DdsA8(16)};
  d.slides[1].layerBytes = StoredBytes(lake);
  FakeUndervater under;
  under.pictureLink.Set(u"back.bmp", 2);
  under.underwater.wavelength.Set(0);
  DS_WavesFX waves;
  waves.effectMode.Set(1);
  d.slides[2].layerBytes = StoredBytes(under);
  d.slides[2].objects = {StoredBytes(waves)};
  return d;
}

}  // namespace

std::vector<SeedDocument> SeedDocuments() {
  std::vector<SeedDocument> seeds;
  const std::filesystem::path scratch = Scratch();

  // One slide, one picture of each format.
  const std::pair<const char*, Bytes> pictures[] = {
      {"bmp24", Bmp(8, 6, 24)}, {"bmp32", Bmp(5, 3, 32)},     {"tga", Tga(4, 4)},         {"png", Png(8, scratch)},
      {"dds-a8", DdsA8(8)},      {"dds-argb", DdsArgb(4)}, {"dds-dxt1", DdsDxt1(8)},
  };
  for (const auto& [name, bytes] : pictures) {
    DocumentDescription d;
    d.pictures = {{u"picture", 1, bytes}};
    d.slides = {Slide(u"picture", 1)};
    seeds.push_back({std::string("picture-") + name, BuildDocument(d)});
  }

  // Two slides with fades and camera motion, two tracks (one not a sound file), the pictures stored
  // under Windows paths as the authoring tool keys them; then the same document under each store version.
  DocumentDescription show;
  show.slides = {Slide(u"C:\\pictures\\lake.bmp", 1262304000, 1, 2, 1, 1), Slide(u"C:\\pictures\\hill.tga", 7, 0, 1, 2, 0)};
  show.slides[1].zoom = 130;
  show.slides[1].speed = 25;
  show.tracks = {{u"One", u"C:\\music\\one.wav", Wav(400)}, {u"Two", u"two.ogg", Bytes(40, 7)}};
  show.pictures = {{u"C:\\pictures\\lake.bmp", 1262304000, Bmp(8, 8, 24)}, {u"C:\\pictures\\hill.tga", 7, Tga(4, 2)}};
  const Bytes showBytes = BuildDocument(show);
  seeds.push_back({"show-v3", showBytes});
  seeds.push_back({"show-v2", WithStoreVersion(showBytes, 2)});
  seeds.push_back({"show-v1", WithStoreVersion(showBytes, 1)});

  // An animated picture (three frames with their delays), a brush mask, other files and a library link.
  DocumentDescription rich;
  rich.slides = {Slide(u"frames.bmp", 3), Slide(u"common_res.dll", 62), Slide(u"missing.jpg", 1)};
  StoredResources& more = rich.moreResources;
  for (int i = 0; i < 3; ++i) {
    ResourceRecord record;
    record.path = u"frames.bmp";
    record.data = Bmp(4, 4, 24);
    more.imageFiles[FileKey{u"frames.bmp", 3}].push_back(record);
  }
  more.frameDelays[FileKey{u"frames.bmp", 3}] = {0.1f, 0.25f, 0.5f};
  ResourceRecord effect;
  effect.library = u"common_res.dll";
  effect.resourceId = 63;
  effect.data = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'e', 'f', 'f', 'e', 'c', 't'};
  more.otherFiles[FileKey{u"common_res.dll", 63}].push_back(effect);
  ResourceRecord mesh;
  mesh.path = u"ball.x";
  mesh.data = {'x', 'o', 'f', ' ', '0', '3', '0', '3', 't', 'x', 't', ' ', '0', '0', '3', '2'};
  more.otherFiles[FileKey{u"ball.x", 2}].push_back(mesh);
  BrushRecord brush;
  brush.id = GuidFromText(u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}").value_or(Guid{});
  brush.text = u"Light";
  brush.flag = true;
  more.brushMasks[brush] = FileBlob{u"mask.dds", DdsA8(16)};
  rich.tracks = {{u"Silence", u"silence.wav", Wav(64)}};
  seeds.push_back({"rich", BuildDocument(rich)});

  seeds.push_back({"particles", BuildDocument(ParticleShow())});
  seeds.push_back({"brushes", BuildDocument(BrushShow())});
  seeds.push_back({"objects3d", BuildDocument(ObjectShow())});
  seeds.push_back({"roaming-and-glowing", BuildDocument(RoamingAndGlowingShow())});
  DocumentDescription glassAndCode = GlassAndCodeShow();
  seeds.push_back({"glass-and-code", BuildDocument(glassAndCode)});
  glassAndCode.slides = {glassAndCode.slides[2], glassAndCode.slides[1]};
  seeds.push_back({"code-extremes", BuildDocument(glassAndCode)});
  seeds.push_back({"water-layers", BuildDocument(WaterLayersShow())});

  // Two photographs, each the picture of its slide, with a pattern brush over one and a copy of the
  // background over the other, and music: the store uploads each photograph in bands as its slide comes.
  DocumentDescription photos;
  photos.pictures = {{u"first.jpg", 1, Jpeg(96, 64, 1)}, {u"second.jpg", 2, Jpeg(64, 96, 2)}, {u"tiles.bmp", 3, Bmp(4, 4, 24)}};
  photos.slides = {Slide(u"first.jpg", 1, 0, 1, 0), Slide(u"second.jpg", 2, 1, 1, 1)};
  DS_PatternBrush pattern;
  pattern.SetRecord(BrushRecord{GuidFromText(u"{00000000-0000-4000-8000-000000000021}").value_or(Guid{}), u"", true});
  pattern.pattern.Set(u"tiles.bmp", 3);
  DS_BackgroundCopy copy;
  copy.SetRecord(BrushRecord{GuidFromText(u"{00000000-0000-4000-8000-000000000022}").value_or(Guid{}), u"", true});
  photos.slides[0].objects = {StoredBytes(pattern)};
  photos.slides[1].objects = {StoredBytes(copy)};
  photos.moreResources.brushMasks[pattern.Record()] = FileBlob{u"mask", DdsA8(16)};
  photos.moreResources.brushMasks[copy.Record()] = FileBlob{u"mask", DdsA8(16)};
  photos.tracks = {{u"One", u"one.wav", Wav(400)}, {u"Two", u"two.wav", Wav(200)}};
  seeds.push_back({"photographs", BuildDocument(photos)});

  // A show that loads but has nothing to resolve: no pictures, no tracks, an empty header.
  DocumentDescription bare;
  bare.header = u"";
  bare.slides = {Slide(u"", 0)};
  seeds.push_back({"bare", BuildDocument(bare)});

  return seeds;
}

std::optional<SeedDocument> ReducedDocument(std::span<const std::uint8_t> document, std::string name) {
  ds_string header;
  try {
    ResourceBuffer buffer(document);
    ArchiveReader ar(buffer);
    ar.ReadString(header);
  } catch (const MediaLoadError&) {
    return std::nullopt;
  }
  LoadedDocument loaded;
  try {
    loaded = LoadDocument(document);  // no device: the store keeps the pictures' bytes and makes nothing
  } catch (const MediaLoadError&) {
    return std::nullopt;
  }
  DocumentDescription d;
  d.header = header;
  for (const auto& slide : loaded.show->slides) {
    const DS_2D_Light& layer = *slide->layer;
    d.slides.push_back({.fadeIn = slide->fadeInTime.Get(), .fadeOut = slide->fadeOutTime.Get(),
                        .display = slide->displayTime.Get(), .tag = slide->slideTag.Get(),
                        .name = slide->slideName.Get(), .picturePath = layer.pictureLink.Name(),
                        .pictureNumber = layer.pictureLink.Number(), .motion = layer.camera.motion.Get(),
                        .zoom = layer.camera.zoom.Get(), .speed = layer.camera.speed.Get(),
                        .objects = StoredObjects(*slide),
                        .layerBytes = typeid(layer) == typeid(DS_2D_Light) ? Bytes{} : StoredBytes(layer)});
  }
  for (const auto& track : loaded.show->audioFiles) {
    const std::size_t kept = std::min<std::size_t>(track->file.data.size(), 2048);
    d.tracks.push_back({track->title, track->file.name, Bytes(track->file.data.begin(), track->file.data.begin() + static_cast<std::ptrdiff_t>(kept))});
  }
  const std::filesystem::path scratch = Scratch();
  for (const auto& [key, records] : loaded.store->FileRecords()) {
    if (records.empty()) continue;
    Bytes small = ScaledDown(DecodePicture(records.front().data), scratch);
    if (!small.empty()) d.pictures.push_back({key.name, key.number, std::move(small)});
  }
  return SeedDocument{std::move(name), BuildDocument(d)};
}
