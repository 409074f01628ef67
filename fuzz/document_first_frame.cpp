#include "fuzz/document_first_frame.h"

#include <algorithm>

#include "document/current.h"
#include "host/document_loader.h"
#include "host/music_playlist.h"
#include "platform/audio/audio_player.h"
#include "platform/gfx/device.h"
#include "slideshow/ds_slide_container.h"
#include "slideshow/ds_slideshow_light.h"

namespace {

void DrawFrame(DS_SlideShow_Light& show, Device* device, float time) {
  show.Update(time);
  if (device == nullptr) return;
  if (SUCCEEDED(device->BeginScene())) show.Render();
  device->EndScene();
  device->Present();
}

// Stops the music when the document goes, also when a step throws: the player must not outlive, playing,
// the tracks it was handed.
struct MusicStop {
  AudioPlayer* player;
  ~MusicStop() {
    if (player != nullptr) player->Stop();
  }
};

}  // namespace

void PlayDocumentStart(std::span<const std::uint8_t> bytes, Device* device, AudioPlayer* player) {
  LoadedDocument document = LoadDocument(bytes);
  const MusicStop stop{player};
  DS_SlideShow_Light& show = *document.show;
  show.BuildSlides();
  show.SetPicturePosition(1);  // Fit: borders and the picture both drawn
  MusicCursor cursor;
  if (player != nullptr) StartNextTrack(show.audioFiles, cursor, *player, 0);
  DrawFrame(show, device, 0.0f);

  if (device != nullptr) {
    // What the host does when the screen is taken away and given back: the show lets go of its device
    // objects (its layer takes the store's with it), the device is reset to the same size, and the
    // show makes them again.
    D3DSURFACE_DESC back;
    if (const SurfacePtr surface = device->GetBackBuffer(0, 0)) surface->GetDesc(&back);
    device->ProvokeDeviceLoss();
    while (device->TestCooperativeLevel() == D3DERR_DEVICELOST) {
    }
    show.ReleaseVolatileResources();
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = back.Width;
    params.BackBufferHeight = back.Height;
    if (SUCCEEDED(device->Reset(&params))) show.RestoreDeviceResources();
  }
  if (player != nullptr) StartNextTrack(show.audioFiles, cursor, *player, -2000);
  // Frames through the first slide and across the change to the next: the next slide's picture is
  // wanted halfway (or after a second), goes up in bands over the frames that follow, and the change
  // comes just past the first slide's fade-in, display and fade-out.
  const DS_SlideContainer& first = *show.slides.front();
  const double length = static_cast<double>(first.fadeInTime.Get()) + first.displayTime.Get() + first.fadeOutTime.Get();
  const double wanted = std::min(1.0, length * 0.5);
  for (const double time : {wanted + 0.01, wanted + 0.02, (wanted + length) * 0.5, length + 0.5, length + 0.6, length + 1.5}) {
    DrawFrame(show, device, static_cast<float>(time));
  }
}
