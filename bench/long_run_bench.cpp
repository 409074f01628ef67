// Long run: the built-in document played headless at 640 × 360 for many frames, the way the application
// plays it (one render unit's scenes, its music through the one audio player), printing the resident
// memory after the first whole loop through the document and at the end. With a reset period, the device
// is lost and reset every that many frames, as when the screen is taken away and given back; the frame
// after each reset is compared with the one before the loss (the pictures are still drawn), and the
// music must still be playing at the end.
//
//   long_run_bench [FRAMES [RESET_EVERY]]     default 20000 frames, no resets
//   long_run_bench 20000 200                  a loss and reset every 200 frames
//   long_run_bench --soak                     three whole loops at 1280 × 720, a loss and reset every 200
//                                             frames, and the warnings each loop printed
//
// In the soak, what the player writes on stderr is kept per loop: a warning that a later loop prints and
// the first one did not is a fault that only comes with time (a resource lost in a reset, a picture
// that stops decoding), and is listed with the loop that printed it.
//
// The show's clock advances 1/30 s per frame (20,000 frames are 11 minutes of the show, about three
// loops through its slides); the music plays in real time through SDL's audio driver, `dummy` unless
// SDL_AUDIODRIVER says otherwise.
// Memory is compared loop with loop: a slide's picture is on the device only while that slide or the
// one before it plays, so what is resident at a frame depends on where the show is (the demo's pictures
// differ by several MiB), and a frame early in the run holds only the first slides' pictures and
// effects. The baseline is the mean anonymous resident memory (sampled every 10 frames) over the second
// loop, the first to start with every slide's picture decoded and resident once and every effect's
// programs compiled; the first loop stays some 7 % lower in every run, resets or not. Target: the mean
// over each later loop within 2 % of it (20,000 frames leave 97 % of a third loop; 27,000 a whole one
// and more). The mean rather than the highest: with resets the highest of a loop moves by ±5 % from run
// to run (it is a moment where a reset meets two large pictures and a decode), while a leak moves the
// mean as much as the highest. The highest of each loop and the memory at the end against that at the
// end of the first loop are printed too. Exit status 1 when a reset loses the picture or the music stops.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_support.h"
#include "document/current.h"
#include "host/scene_settings.h"
#include "host/unit_scenes.h"
#include "platform/audio/audio_player.h"
#include "platform/gfx/device.h"
#include "platform/image/picture_memory.h"
#include "platform/window/host_events.h"
#include "slideshow/ds_slideshow_light.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 30.0f;

// The target is on the anonymous part: a leak grows it, while the kernel drops pages of the libraries
// that have gone unused for a while (the JIT compiler's, soon after start-up) from the whole.
struct Resident {
  double anonymous = 0, all = 0;
};

Resident MeasureResident() { return {ResidentMiB("RssAnon:"), ResidentMiB("VmRSS:")}; }

// The defaults of the settings: Fill, full volume.
class DefaultSettings final : public SceneSettings {
 public:
  int PicturePosition() override { return 2; }
  int MusicLevel() override { return 0; }
};

// The mean of each colour channel over the whole frame, 0 … 255.
struct Mean {
  double r = 0, g = 0, b = 0;
};

Mean FrameMean(Device& device) {
  FramePixels frame;
  Mean mean;
  if (FAILED(device.ReadSurface(device.GetBackBuffer(0, 0), &frame)) || frame.rgba.empty()) return mean;
  const double n = static_cast<double>(frame.width) * frame.height;
  for (std::size_t i = 0; i + 3 < frame.rgba.size(); i += 4) {
    mean.r += frame.rgba[i];
    mean.g += frame.rgba[i + 1];
    mean.b += frame.rgba[i + 2];
  }
  mean.r /= n;
  mean.g /= n;
  mean.b /= n;
  return mean;
}

double Distance(const Mean& a, const Mean& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Everything written on stderr goes to a file from Start on; Take gives the lines written since the last
// call, and Stop puts stderr back.
class StderrLines {
 public:
  bool Start() {
    file_ = std::tmpfile();
    if (file_ == nullptr) return false;
    std::fflush(stderr);
    saved_ = dup(2);
    return saved_ >= 0 && dup2(fileno(file_), 2) >= 0;
  }
  std::set<std::string> Take() {
    std::set<std::string> lines;
    if (file_ == nullptr) return lines;
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = pread(fileno(file_), buffer, sizeof buffer, offset_)) > 0; offset_ += n) text.append(buffer, static_cast<std::size_t>(n));
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
  }
  void Stop() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
  off_t offset_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  SetUpPictureMemory();  // as the player does, before any thread
  const bool soak = argc > 1 && std::string(argv[1]) == "--soak";
  // The soak stops when its third loop is over; the frame count only bounds it.
  const long frames = soak ? 400000L : argc > 1 ? std::max(1000L, std::atol(argv[1])) : 20000L;
  const long resetEvery = soak ? 200L : argc > 2 ? std::max(0L, std::atol(argv[2])) : 0L;
  const UINT kWidth = soak ? 1280 : 640, kHeight = soak ? 720 : 360;
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  BenchDevice bench = MakeBenchDevice("long_run_bench", kWidth, kHeight);
  if (!bench.device) return 1;
  Device* device = bench.device.get();
  std::string error;
  std::unique_ptr<AudioPlayer> player = AudioPlayer::Start(&error);
  if (!player) std::fprintf(stderr, "long_run_bench: no music (%s)\n", error.c_str());

  DefaultSettings settings;
  UnitScenes scenes(settings, std::nullopt);  // the built-in document
  scenes.SetAudioPlayer(player.get());
  RegisterDocumentClasses();
  scenes.Select(0, device);
  scenes.Restore();  // loads the document and starts its music

  std::printf("%s: built-in document, %ux%u, %s, %s, audio driver %s\n", soak ? "soak" : "long run", kWidth,
              kHeight, soak ? "three loops" : (std::to_string(frames) + " frames").c_str(),
              resetEvery > 0 ? ("device loss and reset every " + std::to_string(resetEvery) + " frames").c_str()
                             : "no device resets",
              std::getenv("SDL_AUDIODRIVER"));
  const auto start = std::chrono::steady_clock::now();
  // A loop ends when the show has changed slides as often as it has slides.
  const DS_SlideShow_Light& show = *scenes.Scene(0).document.show;
  const DS_SlideContainer* shown = nullptr;
  std::size_t changes = 0;
  long baselineFrame = 0;
  Resident baseline;
  struct LoopMemory {  // anonymous, sampled every 10 frames
    double highest = 0, sum = 0;
    long samples = 0;
    double Mean() const { return samples > 0 ? sum / static_cast<double>(samples) : 0.0; }
  };
  std::vector<LoopMemory> loops(1);
  std::vector<std::set<std::string>> warnings(1);  // the soak's stderr lines, loop by loop
  StderrLines lines;
  if (soak && !lines.Start()) std::fprintf(stderr, "long_run_bench: stderr cannot be kept, warnings are not compared\n");
  long framesRun = 0;
  long resets = 0, resetsWithoutPicture = 0, trackEnds = 0;
  double worstResetDistance = 0;
  Mean beforeLoss;
  for (long frame = 1; frame <= frames; ++frame) {
    if (soak && loops.size() > 3) break;  // three whole loops
    framesRun = frame;
    HostEvent event;
    while (PollHostEvent(event)) {
      if (event.type == HostEventType::User) {
        if (event.code == kPlaybackComplete) ++trackEnds;
        scenes.OnMediaEvent(event.code);
      }
    }
    const bool afterReset = resetEvery > 0 && frame > 1 && (frame - 1) % resetEvery == 0;
    if (afterReset) {
      device->ProvokeDeviceLoss();
      // The host's frame: a lost device skips frames until it can be reset, then the scenes let go of
      // their device objects, the device is reset, and the scenes make them again.
      while (device->TestCooperativeLevel() == D3DERR_DEVICELOST) {
      }
      scenes.Release();
      D3DPRESENT_PARAMETERS again;
      again.BackBufferWidth = kWidth;
      again.BackBufferHeight = kHeight;
      if (FAILED(device->Reset(&again))) {
        std::fprintf(stderr, "long_run_bench: reset failed at frame %ld\n", frame);
        return 1;
      }
      scenes.Select(0, device);
      scenes.Restore();
      ++resets;
    }
    scenes.Draw(static_cast<float>(frame) * kFrameSeconds);
    if (resetEvery > 0 && frame % resetEvery == 0) beforeLoss = FrameMean(*device);
    if (afterReset) {
      // One frame on from the frame before the loss: the same picture within a little camera motion
      // and fade. A picture that was lost in the reset would leave the frame black.
      const double distance = Distance(FrameMean(*device), beforeLoss);
      worstResetDistance = std::max(worstResetDistance, distance);
      if (distance > 12.0) ++resetsWithoutPicture;
    }
    device->Present();
    if (show.currentSlide.get() != shown) {
      if (shown != nullptr && ++changes % show.slides.size() == 0) {
        if (baselineFrame == 0) {
          baselineFrame = frame;
          baseline = MeasureResident();
        }
        loops.emplace_back();
        if (soak) {
          warnings.back() = lines.Take();
          warnings.emplace_back();
        }
      }
      shown = show.currentSlide.get();
    }
    if (frame % 10 == 0) {
      const double anonymous = ResidentMiB("RssAnon:");
      loops.back().highest = std::max(loops.back().highest, anonymous);
      loops.back().sum += anonymous;
      ++loops.back().samples;
    }
    if (frame % 5000 == 0 && frame != frames) {  // the last frame's figure is taken below
      const Resident r = MeasureResident();
      std::printf("  frame %6ld: resident anonymous %.1f MiB, all %.1f MiB\n", frame, r.anonymous, r.all);
      std::fflush(stdout);
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (soak) {
    warnings.back() = lines.Take();
    lines.Stop();
    std::printf("warning lines printed in each loop:");
    for (const auto& loop : warnings) std::printf(" %zu", loop.size());
    std::printf("\n");
    std::size_t fresh = 0;
    for (std::size_t i = 1; i < warnings.size(); ++i) {
      for (const std::string& line : warnings[i]) {
        if (warnings[0].count(line) != 0) continue;
        ++fresh;
        std::printf("  loop %zu printed what loop 1 did not: %s\n", i + 1, line.c_str());
      }
    }
    std::printf("warnings that loop 1 did not print: %zu (target none: %s)\n", fresh, fresh == 0 ? "met" : "NOT met");
    for (const std::string& line : warnings[0]) std::printf("  loop 1: %s\n", line.c_str());
  }
  const Resident residentAtEnd = MeasureResident();
  const bool playing = player && player->Playing();
  std::printf("anonymous memory in each loop of %zu slides (the last one partial), mean / highest:", show.slides.size());
  for (const LoopMemory& loop : loops) std::printf(" %.1f / %.1f", loop.Mean(), loop.highest);
  std::printf(" MiB\n");
  if (loops.size() < 3) {
    std::printf("the run ends before a third loop begins (%ld frames): nothing to compare\n", framesRun);
  } else {
    const double baselineMean = loops[1].Mean();
    double worst = 0;  // the later loop's mean furthest from the baseline, in per cent
    for (std::size_t i = 2; i < loops.size(); ++i) {
      if (loops[i].samples < loops[1].samples / 2) continue;  // too little of a loop to compare
      const double growth = (loops[i].Mean() - baselineMean) / baselineMean * 100.0;
      if (std::abs(growth) > std::abs(worst)) worst = growth;
    }
    std::printf("mean anonymous of the later loops against loop 2 (%.1f MiB): furthest %+.2f %% (target within 2 %%: "
                "%s)\n",
                baselineMean, worst, std::abs(worst) <= 2.0 ? "met" : "NOT met");
    std::printf("resident at the end of loop 1 (frame %ld): anonymous %.1f MiB, all %.1f MiB; at frame %ld: anonymous "
                "%.1f MiB (%+.2f %%), all %.1f MiB (%+.2f %%)\n",
                baselineFrame, baseline.anonymous, baseline.all, framesRun, residentAtEnd.anonymous,
                (residentAtEnd.anonymous - baseline.anonymous) / baseline.anonymous * 100.0, residentAtEnd.all,
                (residentAtEnd.all - baseline.all) / baseline.all * 100.0);
  }
  std::printf("time: %.1f s for %ld frames, %.2f ms per frame\n", seconds, framesRun,
              seconds * 1000.0 / static_cast<double>(framesRun));
  if (resetEvery > 0) {
    std::printf("device resets: %ld, frames after a reset that lost the picture: %ld (largest change of the "
                "mean colour against the frame before the loss: %.1f of 255)\n",
                resets, resetsWithoutPicture, worstResetDistance);
  }
  std::printf("music: %s at the end, %ld track ends heard and the next track started\n",
              playing ? "playing" : "NOT playing", trackEnds);

  const bool musicHeld = playing || !player;  // without an audio device there is no music to keep
  scenes.Release();
  player.reset();
  return resetsWithoutPicture == 0 && musicHeld ? 0 : 1;
}
