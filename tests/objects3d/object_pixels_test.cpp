// What a person sees of butterflies and clocks on a 640 × 360 screen whose picture covers it pixel for
// pixel: a butterfly's wings in their own colour over the picture, whether the wing is seen from above
// or below, and a clock whose hands point where the injected time puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "objects3d/ds_3d_in_2d_array.h"
#include "objects3d/ds_butterfly_constructor.h"
#include "objects3d/ds_clock_constructor.h"
#include "objects3d/local_time.h"
#include "tests/document/data_dir_fixture.h"
#include "tests/slideshow/headless_slide_test.h"

namespace {

constexpr D3DCOLOR kPicture = 0xFF404040;
constexpr D3DCOLOR kWing = 0xFFC83232;
constexpr D3DCOLOR kFace = 0xFFE0D0A0;
constexpr D3DCOLOR kHands = 0xFF102040;

struct V {
  float x, y, z, u, v;
};

// A text .x mesh of triangles.
std::vector<std::uint8_t> XMesh(const std::vector<V>& vertices, const std::vector<std::array<int, 3>>& faces) {
  std::ostringstream out;
  out << "xof 0303txt 0032\nMesh {\n" << vertices.size() << ";\n";
  for (std::size_t i = 0; i < vertices.size(); ++i)
    out << vertices[i].x << ";" << vertices[i].y << ";" << vertices[i].z << ";" << (i + 1 < vertices.size() ? "," : ";") << "\n";
  out << faces.size() << ";\n";
  for (std::size_t i = 0; i < faces.size(); ++i)
    out << "3;" << faces[i][0] << "," << faces[i][1] << "," << faces[i][2] << ";" << (i + 1 < faces.size() ? "," : ";") << "\n";
  out << "MeshTextureCoords {\n" << vertices.size() << ";\n";
  for (std::size_t i = 0; i < vertices.size(); ++i)
    out << vertices[i].u << ";" << vertices[i].v << ";" << (i + 1 < vertices.size() ? "," : ";") << "\n";
  out << "}\n}\n";
  const std::string text = out.str();
  return {text.begin(), text.end()};
}

// A wing hinged on the z axis: 60 units out along x, 40 along z.
std::vector<std::uint8_t> Wing() {
  return XMesh({{0, 0, -20, 0, 1}, {60, 0, -20, 1, 1}, {60, 0, 20, 1, 0}, {0, 0, 20, 0, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}});
}

// A disc of radius 50 in the xz plane.
std::vector<std::uint8_t> Disc() {
  std::vector<V> vertices{{0, 0, 0, 0.5f, 0.5f}};
  std::vector<std::array<int, 3>> faces;
  constexpr int kN = 32;
  for (int i = 0; i < kN; ++i) {
    const float a = 2.0f * 3.1415927f * static_cast<float>(i) / kN;
    vertices.push_back({50 * std::cos(a), 0, 50 * std::sin(a), 0.5f + 0.5f * std::cos(a), 0.5f - 0.5f * std::sin(a)});
    faces.push_back({0, 1 + (i + 1) % kN, 1 + i});
  }
  return XMesh(vertices, faces);
}

std::time_t gNow = 0;
std::time_t Now() { return gNow; }

class ObjectPixels : public HeadlessSlideTest {
 protected:
  void SetUp() override {
    data_.PutLibrary("test3d.dll", {{"DDS", 1, Wing()}, {"DDS", 2, Disc()}});
    HeadlessSlideTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    SetWallClock(&Now);
  }
  void TearDown() override {
    SetWallClock(nullptr);
    HeadlessSlideTest::TearDown();
  }

  FileKey Solid(D3DCOLOR c) { return store_->AddPicture(Bmp(8, 8, [c](UINT, UINT) { return c; })); }

  void Show(std::unique_ptr<DS_ABObj_Constructor> object) {
    const FileKey picture = store_->AddPicture(Bmp(kScreenW, kScreenH, [](UINT, UINT) { return kPicture; }));
    CountedPtr<DS_SlideContainer> slide = MakeSlide(0, 100, 0);
    slide->layer->pictureLink.Set(picture);
    slide->layer->camera.motion.Set(0);
    slide->constructors.push_back(std::move(object));
    show_->slides.push_back(slide);
    show_->BuildSlides();
    show_->SetPicturePosition(kPictureFit);
  }

  FramePixels Frame(float time) {
    show_->Update(time);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FFFF, 1.0f, 0);
    show_->Render();
    device_->EndScene();
    FramePixels frame;
    EXPECT_EQ(device_->ReadSurface(device_->GetBackBuffer(), &frame), D3D_OK);
    return frame;
  }

  DS_3DObjArray& Array() { return dynamic_cast<DS_3DObjArray&>(*show_->slides[0]->objects[0]); }

  ScopedDataDir data_;
  std::unique_ptr<DS_SlideShow_Light> show_ = std::make_unique<DS_SlideShow_Light>();
};

bool Near(D3DCOLOR a, D3DCOLOR b, int tolerance = 6) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

TEST_F(ObjectPixels, AButterflysWingsShowFromAboveAndFromBelowInTheirOwnColour) {
  auto butterfly = std::make_unique<DS_ButterflyConstructor>();
  butterfly->texture.Set(Solid(kWing));
  butterfly->mesh.Set(u"test3d.dll", 1);
  butterfly->bodyMesh.Set(u"test3d.dll", 9);  // no such mesh: the body draws nothing, the wings do
  butterfly->size.Set(200);                    // one mesh unit is one pixel
  Show(std::move(butterfly));
  Frame(0.1f);
  DS_3DObjArray& array = Array();
  array.Control().speed.Set(0);  // the clock stands: the flight state below stays as set
  auto& flight = dynamic_cast<AC_Butterfly&>(*array.Instances().front().Root().animator);

  // In profile (heading 0) the wings beat up and down the screen (y grows downwards): a positive
  // angle shows one face of the wing below the body, a negative one the other face above it.
  for (float flap : {40.0f, -40.0f}) {
    SCOPED_TRACE(flap);
    flight.position = {320.0f, 180.0f, 0.0f};
    flight.heading = Chaser{0.0f, 0.0f, 350.0f};
    flight.flapAngle = flap;
    const FramePixels frame = Frame(0.2f);
    int wing = 0, other = 0;
    double sumY = 0.0;
    for (UINT y = 0; y < kScreenH; ++y) {
      for (UINT x = 0; x < kScreenW; ++x) {
        const D3DCOLOR c = frame.At(x, y);
        if (Near(c, kWing)) {
          ++wing;
          sumY += y;
        } else if (!Near(c, kPicture, 1)) {
          ++other;  // edge pixels blended with the picture
        }
      }
    }
    EXPECT_GT(wing, 1000);  // two wings of 60 × 40 units, overlapping, seen at an angle
    EXPECT_LT(other, wing / 4);
    const double meanY = sumY / std::max(wing, 1);
    if (flap > 0) {
      EXPECT_GT(meanY, 185.0);
    } else {
      EXPECT_LT(meanY, 175.0);
    }
    EXPECT_TRUE(Near(frame.At(5, 5), kPicture, 1));
  }
}

TEST_F(ObjectPixels, TheClockShowsTheInjectedTime) {
  auto clock = std::make_unique<DS_ClockConstructor>();
  clock->texture.Set(Solid(kFace));
  clock->handsTexture.Set(Solid(kHands));
  clock->mesh.Set(u"test3d.dll", 2);
  clock->size.Set(300);  // a face of radius 150; hands of 75 (hour) and 96 (minute) pixels
  // Made before any picture frame was published, so its centre is placed by hand.
  clock->clockRectangle.centreX.Set(320);
  clock->clockRectangle.centreY.Set(180);
  Show(std::move(clock));
  struct Case {
    std::time_t t;
    float hour, minute;  // degrees clockwise from twelve
  };
  const Case cases[] = {{3 * 3600, 90.0f, 0.0f}, {9 * 3600 + 30 * 60, 285.0f, 180.0f}, {12 * 3600 + 20 * 60, 10.0f, 120.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    gNow = c.t;
    const FramePixels frame = Frame(0.5f);
    // The pixel `d` pixels from the centre at `angle` (y grows downwards).
    const auto at = [&](float angle, float d) {
      const float r = angle * 3.1415927f / 180.0f;
      return frame.At(static_cast<UINT>(std::lround(320.0f + d * std::sin(r))),
                      static_cast<UINT>(std::lround(180.0f - d * std::cos(r))));
    };
    EXPECT_TRUE(Near(at(c.hour, 60.0f), kHands, 12)) << std::hex << at(c.hour, 60.0f);
    EXPECT_TRUE(Near(at(c.minute, 85.0f), kHands, 12)) << std::hex << at(c.minute, 85.0f);
    // Past the hour hand's tip, and half way between the hands' directions, the face shows.
    EXPECT_TRUE(Near(at(c.hour, 100.0f), kFace)) << std::hex << at(c.hour, 100.0f);
    EXPECT_TRUE(Near(at(c.hour + 180.0f + 30.0f, 60.0f), kFace));
    // Beyond the rim, the picture.
    EXPECT_TRUE(Near(at(0.0f, 165.0f), kPicture, 1));
    EXPECT_TRUE(Near(at(90.0f, 160.0f), kPicture, 1));
  }
  // A new face picture shows at once.
  Array().Control().texture.Set(Solid(kWing));
  const FramePixels frame = Frame(0.6f);
  EXPECT_TRUE(Near(frame.At(320 - 100, 180 + 40), kWing)) << std::hex << frame.At(320 - 100, 180 + 40);
}

TEST_F(ObjectPixels, ADriftShowsItsObjectsFromTheMeshAndPictureItCarries) {
  auto drift = std::make_unique<DS_3D_in_2D_array_Constructor>();
  drift->count.Set(6);
  drift->flow.size.Set(60);
  drift->flow.spin.Set(0);  // each object keeps its random attitude
  drift->meshFile.path = u"wing.x";
  drift->meshFile.data = Wing();
  drift->textureFile.path = u"wing.bmp";
  drift->textureFile.data = Bmp(8, 8, [](UINT, UINT) { return kWing; });
  Show(std::move(drift));
  const FramePixels frame = Frame(0.1f);
  int wing = 0;
  for (UINT y = 0; y < kScreenH; ++y) {
    for (UINT x = 0; x < kScreenW; ++x) wing += Near(frame.At(x, y), kWing) ? 1 : 0;
  }
  // Six objects of about 60 pixels, whichever side each one shows; some may lie partly off screen.
  EXPECT_GT(wing, 1500);
  EXPECT_LT(wing, 6 * 60 * 60);
}

}  // namespace
