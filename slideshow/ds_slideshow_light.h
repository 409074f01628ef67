// The slide show: the root of a loaded document. It owns the slides in document order and the
// background-music tracks, decides which slide is current, fades through black between slides and
// forwards the host's per-frame update and draw to the current slide.
//
// Host calls, per render unit (each unit has its own show; all are driven with the same time):
//   after the load       BuildSlides(); SetPicturePosition(setting)
//   every frame          Update(application time); then, inside the scene, Render()
//   device lost          ReleaseVolatileResources()
//   device reset         RestoreDeviceResources()
// The host reads `audioFiles` itself to play the tracks.
//
// Pictures: a slide's photograph is on the device while that slide or the one before it is shown. The
// first slide's is decoded before the first frame; each following one decodes in the background while
// the slide before it plays (from a second into it, so that the change itself has the machine to
// itself), and goes up a band of rows per frame. A slide whose picture is not ready when
// its turn comes waits: the show draws the last frame again, unchanged, until it is.
//
// Slides from a feed (slide_feed.h): the slides are not all in the document but come one at a time, each
// made when it is next; a slide whose picture fails is dropped, and the one after it takes its place.
//
// Timeline: a slide lives A + B + C seconds (fade-in, display, fade-out). It fades in from black during
// A, shows during B and fades to black during C; then the next slide in document order takes over, the
// first following the last. The first slide starts with its fade-in already over. With one slide nothing
// fades.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/counted_ptr.h"
#include "document/ds_iof_item.h"
#include "layers/ds_mesh.h"
#include "slideshow/ds_audio_file.h"
#include "slideshow/ds_slide_container.h"
#include "slideshow/slide_feed.h"

class DS_SlideShow_Light : public DS_IOF_Item {
 public:
  DS_SlideShow_Light() = default;
  ~DS_SlideShow_Light() override;

  // The fields after the object header, which the loader reads and ignores: the slides, then the audio
  // files. A show without slides ends the load with MediaLoadError.
  void Read(DS_IOF_Virtual& ar, std::uint32_t version);
  // Header "DS_SlideShow_Light" version 1, then the fields Read takes.
  void Write(DS_IOF_Virtual& ar) const override;

  // [SECTION] Operations, in slot order

  // The current slide, its layer's borders and the fade overlay (taken into the picture itself for a
  // plain layer with no objects). Nothing before the first Update.
  virtual void Render();
  // Every slide's device objects, in order.
  virtual void ReleaseVolatileResources();
  // The current slide's layer makes its device objects again, laid out for the back buffer's size, which
  // the fade overlay follows too; nothing before the first Update.
  virtual void RestoreDeviceResources();
  // Advances the timeline to `time` (application seconds) and the current slide with it.
  virtual void Update(float time);

  // [SECTION] Not virtual

  // Build of every slide, in order (Throws MediaLoadError as Build does). With a feed: the first slide
  // whose picture shows, read before the first frame; MediaLoadError when no slide's picture shows.
  void BuildSlides();
  // Every slide's layer takes the user's picture-position mode.
  void SetPicturePosition(int mode);
  // The alpha of the fade overlay now (0 transparent … 255 black); 0 before the first Update.
  std::uint8_t FadeAlpha() const;

  CountedPtr<DS_SlideContainer> currentSlide;           // null until the first Update
  std::vector<CountedPtr<DS_SlideContainer>> slides;    // document order
  std::vector<CountedPtr<DS_AudioFile>> audioFiles;     // document order
  float slideStartTime = 0.0f;                          // application time the current slide started
  std::uint32_t nextSlideIndex = 1;                     // the slide after the current one
  std::unique_ptr<QuadMesh<DX_V::TLC>> fadeQuad;        // over the back buffer; made on the first Update
  // True: a slide whose picture is not ready when its turn comes holds the last frame (real-time play).
  // False: the change waits for the picture instead, so that frames drawn at chosen times (--render) are
  // the same however long a decode takes.
  bool holdForPictures = true;
  // The slide whose picture starts decoding at `wantPicturesAt` (application time), or none.
  CountedPtr<DS_SlideContainer> picturesWanted;
  float wantPicturesAt = 0.0f;
  // Where the slides come from when the document does not hold them (a folder played as it is listed);
  // null: `slides`, in order.
  std::shared_ptr<SlideFeed> feed;

 private:
  // Lays the new current slide out for the back buffer, restarts its camera and makes its device objects.
  void PrepareCurrentSlide();
  void SetFadeAlpha(std::uint8_t alpha);
  // The slide's photograph: decoding started in the background, ready to show, made ready now (waiting
  // for it), and let go of (unless `keep` or `keepToo` shows the same picture).
  void WantPictures(const DS_SlideContainer& slide);
  bool PicturesReady(const DS_SlideContainer& slide);
  void FinishPictures(const DS_SlideContainer& slide);
  void ReleasePictures(DS_SlideContainer& slide, const DS_SlideContainer& keep, const DS_SlideContainer& keepToo);
  // Starts decoding the next slide's picture a second after `time`, or half-way through a shorter slide.
  void WantPicturesSoon(const CountedPtr<DS_SlideContainer>& slide, float time);
  // The slide after slides[index], looping.
  const CountedPtr<DS_SlideContainer>& SlideAt(std::size_t index) const;
  // The slide after the current one, from the feed or the document's order; and how many there are.
  CountedPtr<DS_SlideContainer> NextSlide() const;
  std::size_t SlideCount() const;
  // With a feed: the next slide's picture failed, so it goes and the one after it is asked for.
  void DropFailedNext();
  bool PictureFailed(const DS_SlideContainer& slide) const;
  void SetFadeQuadSize(float width, float height);
};
