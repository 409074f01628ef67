/*
 * Passes the host's device and frame callbacks on to the render units' scenes, and keeps the one
 * audio player those scenes borrow through a plain pointer. The scenes come into being in
 * Initialize, after the base class has run; restoring, advancing, drawing and releasing then go
 * through them. A document that fails to load surfaces during restore and is turned into error
 * mode there.
 */
#include "host/dozud_oriraduzore.h"

#include <cstdio>

#include "host/device_requirements.h"
#include "host/dialogs/configuration.h"
#include "host/error_codes.h"
#include "host/scene_settings.h"
#include "host/verbose.h"
#include "platform/audio/audio_player.h"
#include "resources/string_table.h"

CDozudOriraduzore::CDozudOriraduzore() {
  // At most 200 bytes are kept; a shorter string is taken whole.
  title_ = std::string(LoadString(1000)).substr(0, 200);
  registryKey_ = kRegistryKey;
  prefs_.useDepthBuffer = true;
}

CDozudOriraduzore::~CDozudOriraduzore() {
  // The player reads the documents' track bytes while it plays; it stops before they go.
  player_.reset();
}

HRESULT CDozudOriraduzore::Initialize(const CommandLine& line) {
  const HRESULT hr = CD3DScreensaver::Initialize(line);
  sceneSettings_ = std::make_unique<SaverSceneSettings>(*settings_);
  scenes_ = std::make_unique<UnitScenes>(*sceneSettings_, line.document);
  // The show is moved out, so one given after this point is never used.
  if (made_) scenes_->SetMadeShow(std::move(*made_));
  scenes_->SetFramesAtChosenTimes(line.render.has_value());
  const bool plays = line.mode == SaverMode::Full || line.mode == SaverMode::Test;
  // A failed start of the player costs only the music: the scenes then get a null player and the
  // run goes on.
  if (SUCCEEDED(hr) && plays && !line.render && !InErrorMode()) {
    std::string error;
    player_ = AudioPlayer::Start(&error);
    if (!player_) Diagnostic("playing without music (" + error + ")");
    scenes_->SetAudioPlayer(player_.get());
  }
  return hr;
}

int CDozudOriraduzore::ShowConfiguration() {
  return RunConfiguration(*settings_, devices_, allScreensSame_, prefs_, line_.parentWindow);
}

void CDozudOriraduzore::LoadSettings() { settings_->ReadDisplaySettings(devices_, allScreensSame_); }

void CDozudOriraduzore::SelectUnit(std::size_t index) {
  // The scenes do not exist until the base start-up has returned, so a selection made before then
  // does nothing.
  if (scenes_) scenes_->Select(index, currentDevice_);
}

HRESULT CDozudOriraduzore::AcceptDevice(const D3DCAPS9& caps, DWORD, D3DFORMAT) {
  return AcceptBumpMappingDevice(system_, caps);
}

HRESULT CDozudOriraduzore::RestoreDeviceResources() {
  try {
    scenes_->Restore();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessaloom: the document cannot be played: %s\n", e.what());
    if (player_) player_->Stop();  // the error box shows instead of the scene; no music with it
    // Error mode carries the failure from here; the exception stops at this method, and the result
    // below is S_OK either way.
    EnterErrorMode(ErrMediaLoadResult);
  }
  return S_OK;
}

HRESULT CDozudOriraduzore::DrawFrame() {
  scenes_->Draw(appTime_);
  return S_OK;
}

void CDozudOriraduzore::AdvanceScene() { scenes_->Advance(appTime_); }

HRESULT CDozudOriraduzore::ReleaseVolatileResources() {
  scenes_->Release();
  return S_OK;
}

HRESULT CDozudOriraduzore::FinalRelease() {
  // Stops playback but keeps the object, since the scenes still hold its pointer; the destructor
  // frees it.
  if (player_) player_->Stop();
  return S_OK;
}

void CDozudOriraduzore::OnMediaEvent(int code) {
  // A track's end that was already queued when the error box took over starts nothing.
  if (!InErrorMode()) scenes_->OnMediaEvent(code);
}
