// The application: the host made into the player of a scene document.
//
// Every render unit gets its own copy of the document, loaded when the unit's device resources are first
// restored; each frame the unit's slide show is advanced to the application time and drawn, so units
// on several monitors run in step. The background music plays through one player for the process,
// started in full-screen and test runs only. The configuration dialog comes from host/dialogs.
//
// Differences from the host's defaults: devices must offer bump mapping (BUMPENVMAP and V8U8 textures),
// which the layer effects need; a document that cannot be loaded puts the host into error mode with
// "Could not load required media."; the music goes on across a device reset and ends at shutdown.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/d3d_screensaver.h"
#include "host/unit_scenes.h"

class AudioPlayer;

class CDozudOriraduzore final : public CD3DScreensaver {
 public:
  CDozudOriraduzore();
  ~CDozudOriraduzore() override;

  // The host's start-up, then the music player in full-screen and test runs.
  HRESULT Initialize(const CommandLine& line) override;
  // A show to play instead of a document (a folder of pictures); before Initialize.
  void PlayMadeShow(MadeShow made) { made_ = std::move(made); }

 protected:
  int ShowConfiguration() override;
  void LoadSettings() override;
  void SelectUnit(std::size_t index) override;
  HRESULT AcceptDevice(const D3DCAPS9& caps, DWORD behaviour, D3DFORMAT format) override;
  HRESULT RestoreDeviceResources() override;
  HRESULT UpdateScene() override { return S_OK; }
  HRESULT DrawFrame() override;
  void AdvanceScene() override;
  HRESULT ReleaseVolatileResources() override;
  HRESULT FinalRelease() override;
  void OnMediaEvent(int code) override;

 private:
  bool allScreensSame_ = false;  // read with the display settings; changes nothing that is drawn
  std::unique_ptr<AudioPlayer> player_;
  std::unique_ptr<SceneSettings> sceneSettings_;
  std::unique_ptr<UnitScenes> scenes_;  // made in Initialize, once the settings exist
  std::optional<MadeShow> made_;
};
