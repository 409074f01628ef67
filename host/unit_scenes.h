// What the application keeps for each render unit and does with it: the unit's own copy of the
// document, loaded when its device resources are first restored, drawn every frame at the shared
// application time, and the background music, which runs through the one player of the process.
//
// Call order (the application forwards the host's calls):
//   Select(unit, device)      before anything else for that unit; publishes the unit's device and store
//   Restore()                 first time: load, build, picture position, first track; later: after a reset
//   Draw(time)                every frame
//   Release()                 before a device reset and at shutdown
//   OnMediaEvent(code)        a track ended (code 1): the next one starts
//
// Memory: pictures are mapped on their own and handed back as they are freed (SetUpPictureMemory); the
// heap's free pages go back once each picture is on the device (PictureResidency) and after a reset,
// which frees the pictures' copies. Nothing is handed back at a fixed period: a trim lands in whatever
// frame is drawn then, a slide change among them.
//
// Music goes on across a device reset: Release leaves the player alone, and a Restore after a reset starts
// a track only when none is playing. A track that does not decode is skipped (music_playlist.h).
//
// Does not: own the audio player (the application starts and stops it), draw when a unit has no show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/document_loader.h"
#include "host/music_playlist.h"

class AudioPlayer;
class MappedFile;
class Device;

// A Windows program given as the document file that gives no document (WindowsProgramError): its one
// line, so that the player can say it before any window opens. Empty for anything else, which is
// reported, if at all, when it loads.
std::string WindowsSaverError(const std::string& documentFile);

// What the scenes take from the user's settings (the application reads them from SaverSettings).
class SceneSettings {
 public:
  virtual ~SceneSettings() = default;
  // 0 Stretch, 1 Fit, 2 Fill; asked once per loaded document.
  virtual int PicturePosition() = 0;
  // The music's level in hundredths of a decibel (VolumeToMillibels); asked at every track start, so a
  // change in the sound dialog is heard from the next track on.
  virtual int MusicLevel() = 0;
};

// One per render-unit index; the host has at most nine units, so the tenth is never used.
struct UnitScene {
  LoadedDocument document;  // no show until the unit's first restore
  MusicCursor audioCursor;  // the unit's next track
};

class UnitScenes {
 public:
  // `documentFile`: a document file to play instead of the one the program carries (--document).
  UnitScenes(SceneSettings& settings, std::optional<std::string> documentFile);

  // Plays these document bytes instead of a file or the program's own document.
  void SetDocumentBytes(std::vector<std::uint8_t> bytes) {
    documentBytes_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  }

  // Frames drawn at chosen times rather than in real time (--render): slide changes wait for their
  // pictures instead of holding the last frame.
  void SetFramesAtChosenTimes(bool chosen) { framesAtChosenTimes_ = chosen; }

  // The player the music goes to; null plays nothing (preview, headless runs, no audio device).
  void SetAudioPlayer(AudioPlayer* player) { player_ = player; }

  // Makes unit `index` current: its device becomes the current device and, once the unit has a
  // document, its store the current resource manager (before that the loader's setting stands).
  void Select(std::size_t index, Device* device);
  // Loads the current unit's document on its first restore; afterwards lets its show make its device
  // objects again. Throws MediaLoadError when the document cannot be loaded or built; nothing of it stays.
  void Restore();
  // The current unit's show releases its device objects. The music goes on.
  void Release();
  // Advances the current unit's show to `time` (application seconds) and draws it on the current device.
  void Draw(float time);
  // Advances the current unit's show to `time` without drawing.
  void Advance(float time);
  // Code 1 (a track ended): the current unit's next track starts. Other codes are ignored.
  void OnMediaEvent(int code);

  const UnitScene& Scene(std::size_t index) const { return scenes_.at(index); }
  std::size_t CurrentIndex() const { return current_; }

 private:
  LoadedDocument LoadUnitDocument();
  void StartNextTrack();

  SceneSettings* settings_;
  std::optional<std::string> documentFile_;
  // The document file mapped read-only (once, shared by every unit's store), or bytes given.
  std::shared_ptr<const MappedFile> documentFileBytes_;
  std::shared_ptr<const std::vector<std::uint8_t>> documentBytes_;
  AudioPlayer* player_ = nullptr;
  bool framesAtChosenTimes_ = false;
  std::array<UnitScene, 10> scenes_;
  std::size_t current_ = 0;
};
