/*
 * Runs one slide show per render unit, all sharing a single audio player. Select chooses the unit
 * that the other calls act on and publishes its device and resource store as the current ones. The
 * first Restore loads and builds the document; later ones only renew device objects, and Draw or
 * Advance then moves the show to the given time. Music is started from Restore and from the
 * end-of-track event, each time at the cursor kept with the unit.
 */
#include "host/unit_scenes.h"

#include <cstdio>
#include <filesystem>

#include "document/current.h"
#include "document/ds_doc_res_manager.h"
#include "document/load_error.h"
#include "platform/audio/audio_player.h"
#include "platform/gfx/device.h"
#include "platform/files/mapped_file.h"
#include "platform/image/picture_memory.h"
#include "slideshow/ds_slideshow_light.h"

namespace {

// Document sizes are 32-bit throughout, so anything larger is not one.
constexpr std::uintmax_t kLargestDocument = 0xFFFFFFFFu;

// The document file, mapped read-only: its bytes stay the file's pages and the store reads its pictures
// from them in place.
std::shared_ptr<const MappedFile> MapDocumentFile(const std::string& path) {
  // The error_code overload makes a failed lookup return false, so it surfaces as a MediaLoadError
  // and not as a filesystem exception.
  std::error_code ec;
  const std::filesystem::path file(path);
  if (!std::filesystem::is_regular_file(file, ec)) throw MediaLoadError("no document file " + path);
  std::string error;
  std::shared_ptr<const MappedFile> mapped = MappedFile::Map(file, &error);
  if (!mapped || mapped->Bytes().size() > kLargestDocument) throw MediaLoadError("cannot read the document file " + path);
  return mapped;
}

}  // namespace

// Searches the file only for the exception this may raise; the document found is discarded. A file
// that cannot be mapped gives an empty string.
std::string WindowsSaverError(const std::string& documentFile) {
  const std::shared_ptr<const MappedFile> mapped = MappedFile::Map(documentFile);
  if (!mapped) return {};
  try {
    (void)DocumentInFile(mapped->Bytes());
  } catch (const WindowsProgramError& e) {
    return e.what();
  }
  return {};
}

UnitScenes::UnitScenes(SceneSettings& settings, std::optional<std::string> documentFile)
    : settings_(&settings), documentFile_(std::move(documentFile)) {}

void UnitScenes::Select(std::size_t index, Device* device) {
  // An index past the end falls back to the last slot: 12 selects scene 9.
  current_ = index < scenes_.size() ? index : scenes_.size() - 1;
  SetCurrentDevice(device);
  if (DS_DocResManager* store = scenes_[current_].document.store.get()) SetCurrentResourceManager(store);
}

LoadedDocument UnitScenes::LoadUnitDocument() {
  // Bytes set by SetDocumentBytes win over a file, and a file over the program's own document. The
  // owning pointer goes along with the bytes, and the file is mapped once for all units.
  if (documentBytes_) return LoadDocument(*documentBytes_, documentBytes_);
  if (!documentFile_) return LoadDocument();
  if (!documentFileBytes_) documentFileBytes_ = MapDocumentFile(*documentFile_);
  return LoadDocument(documentFileBytes_->Bytes(), documentFileBytes_);
}

void UnitScenes::Restore() {
  UnitScene& scene = scenes_[current_];
  if (scene.document.show) {  // after a device reset
    scene.document.show->RestoreDeviceResources();
    ReleaseFreedPictureMemory();  // the pictures' copies, freed once the reset took them back to the device
    if (player_ != nullptr && !player_->Playing()) StartNextTrack();
    return;
  }
  // Remembered because loading can replace the current store, which must be put back if a later
  // step throws.
  DS_DocResManager* const before = CurrentResourceManager();
  try {
    // Built in a local and moved into the scene only when every step has succeeded. After a
    // failure the scene still has no show, so the next Restore loads again.
    LoadedDocument document = LoadUnitDocument();
    document.show->BuildSlides();
    document.show->SetPicturePosition(settings_->PicturePosition());
    document.show->holdForPictures = !framesAtChosenTimes_;
    scene.document = std::move(document);
  } catch (...) {
    // The local document was already destroyed by unwinding when this handler runs.
    SetCurrentResourceManager(before);  // the failed document's store is gone
    throw;
  }
  // A newly loaded document starts its music from the first track.
  scene.audioCursor = {};
  StartNextTrack();
}

void UnitScenes::Release() {
  if (DS_SlideShow_Light* show = scenes_[current_].document.show.get()) show->ReleaseVolatileResources();
}

void UnitScenes::Draw(float time) {
  DS_SlideShow_Light* show = scenes_[current_].document.show.get();
  Device* device = CurrentDevice();
  if (show == nullptr || device == nullptr) return;
  show->Update(time);
  // A scene that cannot begin is skipped for this frame; EndScene goes in either case.
  if (SUCCEEDED(device->BeginScene())) show->Render();
  device->EndScene();
}

void UnitScenes::Advance(float time) {
  if (DS_SlideShow_Light* show = scenes_[current_].document.show.get()) show->Update(time);
}

void UnitScenes::OnMediaEvent(int code) {
  if (code == kPlaybackComplete) StartNextTrack();
}

void UnitScenes::StartNextTrack() {
  UnitScene& scene = scenes_[current_];
  // Without a player or a show the cursor stays put and the music level is not asked for.
  if (player_ == nullptr || !scene.document.show) return;
  ::StartNextTrack(scene.document.show->audioFiles, scene.audioCursor, *player_, settings_->MusicLevel());
}
