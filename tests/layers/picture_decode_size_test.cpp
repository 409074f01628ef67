// The size a slide's picture is decoded to, for each picture-position mode, camera zoom and screen.
#include <gtest/gtest.h>

#include "layers/picture_decode_size.h"
#include "layers/screen_view.h"

namespace {

struct Case {
  const char* what;
  PictureSize picture;
  int mode;
  float zoom;
  PictureSize screen;
  PictureSize expected;
};

TEST(PictureDecodeSize, CoversTheScreenAtTheLargestZoomAndNeverEnlarges) {
  const Case cases[] = {
      // 4000 x 3000 on 1920 x 1080: the width decides in Stretch and Fill (0.48 a texel).
      {"stretch, still camera", {4000, 3000}, kPictureStretch, 1.0f, {1920, 1080}, {1920, 1440}},
      {"fill, still camera", {4000, 3000}, kPictureFill, 1.0f, {1920, 1080}, {1920, 1440}},
      {"fill, zoom 1.2", {4000, 3000}, kPictureFill, 1.2f, {1920, 1080}, {2304, 1728}},
      {"stretch, zoom 1.2", {4000, 3000}, kPictureStretch, 1.2f, {1920, 1080}, {2304, 1728}},
      // Fit shows 1440 x 1080, zoomed 1728 x 1296, but a background copy stretches it to 1920 wide.
      {"fit, zoom 1.2 (the stretched copy decides)", {4000, 3000}, kPictureFit, 1.2f, {1920, 1080}, {1920, 1440}},
      {"fit, zoom 1.5 (the zoom decides)", {4000, 3000}, kPictureFit, 1.5f, {1920, 1080}, {2160, 1620}},
      // Portrait (a camera turned on its side): the height decides.
      {"portrait, fill", {3000, 4000}, kPictureFill, 1.0f, {1920, 1080}, {1920, 2560}},
      {"portrait, fit", {3000, 4000}, kPictureFit, 1.0f, {1920, 1080}, {1920, 2560}},
      {"portrait, fit, zoom 2", {3000, 4000}, kPictureFit, 2.0f, {1920, 1080}, {1920, 2560}},
      {"portrait on a portrait screen, fit, zoom 1.2", {3000, 4000}, kPictureFit, 1.2f, {1080, 1920},
       {1440, 1920}},
      // A zoom below 1 draws smaller, but the stretched background copy still needs the screen.
      {"zoom below 1 counts as 1", {4000, 3000}, kPictureFill, 0.5f, {1920, 1080}, {1920, 1440}},
      // Never larger than the file.
      {"smaller than the screen", {1600, 1200}, kPictureFill, 1.2f, {1920, 1080}, {1600, 1200}},
      {"just large enough", {4000, 3000}, kPictureFill, 2.5f, {1920, 1080}, {4000, 3000}},
      {"a 1 x 1 picture", {1, 1}, kPictureStretch, 1.0f, {1920, 1080}, {1, 1}},
      // Rounding up keeps coverage; sides stay at least 1.
      {"odd sizes round up", {4001, 3001}, kPictureFill, 1.0f, {1000, 500}, {1000, 751}},
      {"a thin strip", {10000, 10}, kPictureFill, 1.0f, {100, 100}, {10000, 10}},
      {"a wide strip", {10000, 100}, kPictureStretch, 1.0f, {100, 10}, {1000, 10}},
      // A mode outside the three is Fit; the capture mode is stretched.
      {"unknown mode is fit", {4000, 3000}, 7, 1.5f, {1920, 1080}, {2160, 1620}},
      {"capture mode is stretched", {4000, 3000}, kPictureCapture, 1.0f, {1920, 1080}, {1920, 1440}},
      // Nothing known about the screen or the picture: the picture as it is.
      {"no screen", {4000, 3000}, kPictureFill, 1.0f, {0, 0}, {4000, 3000}},
      {"no picture", {0, 0}, kPictureFill, 1.0f, {1920, 1080}, {0, 0}},
  };
  for (const Case& c : cases) {
    const PictureSize got = PictureDecodeSize(c.picture, c.mode, c.zoom, c.screen);
    EXPECT_EQ(got.width, c.expected.width) << c.what;
    EXPECT_EQ(got.height, c.expected.height) << c.what;
  }
}

TEST(PictureDecodeSize, TheDecodedPictureGivesATexelPerScreenPixelInEveryMode) {
  // Whatever the result, the picture drawn at the largest zoom never spreads a texel over more than one
  // screen pixel along either axis (up to the rounding of one texel).
  const PictureSize pictures[] = {{4000, 3000}, {3000, 4000}, {5472, 3648}, {2048, 1536}, {12000, 2000}};
  const PictureSize screens[] = {{1920, 1080}, {1280, 720}, {3840, 2160}, {1080, 1920}, {640, 360}};
  const float zooms[] = {1.0f, 1.2f, 1.75f};
  for (const PictureSize picture : pictures) {
    for (const PictureSize screen : screens) {
      for (const float zoom : zooms) {
        for (const int mode : {kPictureStretch, kPictureFit, kPictureFill}) {
          const PictureSize got = PictureDecodeSize(picture, mode, zoom, screen);
          ASSERT_LE(got.width, picture.width);
          ASSERT_LE(got.height, picture.height);
          const double fitScale = std::min(double(screen.width) / picture.width, double(screen.height) / picture.height);
          const double coverScale = std::max(double(screen.width) / picture.width, double(screen.height) / picture.height);
          const double shown = (mode == kPictureFit ? std::max(fitScale * zoom, coverScale) : coverScale * zoom);
          const double texelsPerPixel = double(got.width) / (picture.width * std::min(1.0, shown));
          EXPECT_GE(texelsPerPixel, 0.999) << picture.width << "x" << picture.height << " mode " << mode;
        }
      }
    }
  }
}

}  // namespace
