// libFuzzer target: arbitrary bytes as a document, played through its first slide change on a small headless device
// with its music through SDL's dummy audio driver (fuzz/document_first_frame.h). A document that does not load ends with MediaLoadError, which is the
// normal answer to bad bytes; any other exception, a crash, a sanitizer report, a leak, a hang or a huge
// allocation is a fault. fuzz/run-fuzzer builds and runs it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/current.h"
#include "document/load_error.h"
#include "fuzz/document_first_frame.h"
#include "host/document_loader.h"
#include "platform/audio/audio_player.h"
#include "platform/gfx/device.h"
#include "platform/gfx/egl_context.h"

namespace {

// One device for the whole run: making a context costs far more than playing a small document.
struct Headless {
  std::unique_ptr<GlContext> context;
  std::unique_ptr<Device> device;
  std::unique_ptr<AudioPlayer> player;
};

Headless* g_headless = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  auto headless = std::make_unique<Headless>();
  headless->context = CreateHeadlessContext(&error);
  if (!headless->context) {
    std::fprintf(stderr, "document_fuzzer: no headless context: %s\n", error.c_str());
    std::exit(1);
  }
  D3DPRESENT_PARAMETERS params;
  params.BackBufferWidth = 64;
  params.BackBufferHeight = 64;
  headless->device = Device::Create(*headless->context, params);
  if (!headless->device) {
    std::fprintf(stderr, "document_fuzzer: no device\n");
    std::exit(1);
  }
  SetCurrentDevice(headless->device.get());
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // tracks are decoded and mixed, and go nowhere
  headless->player = AudioPlayer::Start(&error);
  if (!headless->player) {
    std::fprintf(stderr, "document_fuzzer: no audio player: %s\n", error.c_str());
    std::exit(1);
  }
  RegisterDocumentClasses();
  g_headless = headless.release();  // lives as long as the process
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    PlayDocumentStart({data, size}, g_headless->device.get(), g_headless->player.get());
  } catch (const MediaLoadError&) {
    // A document that does not load: the answer bad bytes should get.
  }
  return 0;
}
