#include "platform/window/sdl_displays.h"

#include <SDL2/SDL.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window/wayland_native.h"
#include "platform/window/wayland_probe.h"

namespace {

// A stable identity of a display's adapter, so that stored display settings can tell whether they
// still belong to the same one: two FNV-1a hashes of the video driver and the display's name.
AdapterId IdentityOf(const std::string& text) {
  AdapterId id{};
  std::uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
  for (unsigned char c : text) {
    a = (a ^ c) * 0x100000001b3ull;
    b = (b ^ (c + 0x5bu)) * 0x100000001b3ull;
  }
  for (int i = 0; i < 8; ++i) {
    id[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(a >> (8 * i));
    id[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(b >> (8 * i));
  }
  return id;
}

D3DFORMAT FormatOf(Uint32 pixelFormat) {
  return SDL_BITSPERPIXEL(pixelFormat) >= 24 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
}

DeviceTypeDesc OpenGlDevice(bool software) {
  DeviceTypeDesc device;
  device.type = software ? D3DDEVTYPE_SW : D3DDEVTYPE_HAL;
  device.caps.DeviceType = device.type;
  device.caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
  device.caps.TextureOpCaps = D3DTEXOPCAPS_BUMPENVMAP;
  device.fullscreenFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
  device.windowedFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
  device.depthFormats = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8};
  device.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8,   D3DFMT_L8,   D3DFMT_V8U8,
                           D3DFMT_V16U16,   D3DFMT_DXT1,     D3DFMT_DXT3, D3DFMT_DXT5, D3DFMT_R8G8B8};
  return device;
}

// The name of the OpenGL renderer the saver's windows get, from a hidden window's context made as they
// make theirs. Empty when no context can be made.
std::string RendererName() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window == nullptr) return {};
  std::string name;
  if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kRenderer = 0x1F01;  // GL_RENDERER
    const unsigned char* text = getString ? getString(kRenderer) : nullptr;
    if (text != nullptr) name = reinterpret_cast<const char*>(text);
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(window);
  return name;
}

}  // namespace

bool IsSoftwareRenderer(std::string_view renderer) {
  for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (renderer.starts_with(name)) return true;
  }
  return false;
}

void SkipHopelessVideoProbes() {
  const auto given = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (given("SDL_VIDEODRIVER") || given("WAYLAND_DISPLAY")) return;
  struct stat info {};
  if (!given("XDG_RUNTIME_DIR") || ::stat(std::getenv("XDG_RUNTIME_DIR"), &info) != 0 || !S_ISDIR(info.st_mode)) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
}

namespace {

bool Given(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Asks a Wayland compositor that SDL is about to start on whether SDL can live with it, and steers SDL
// away from one that it cannot: to X11 (XWayland) when DISPLAY is there too, else, where the caller
// allows it and only the seat is missing, to windows of our own (wayland_native.h). SDL tries X11
// first when DISPLAY is set and no driver is chosen, so only a run without DISPLAY, or one that
// chooses Wayland, needs asking. Empty, or why no window can be shown; `own` tells whether our own
// connection was started.
std::string SteerAwayFromUnusableWayland(bool ownAllowed, bool* own) {
  const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool chosenWayland = chosen != nullptr && std::strstr(chosen, "wayland") != nullptr;
  if (chosen != nullptr && *chosen != '\0' && !chosenWayland) return {};
  if (Given("DISPLAY") && !chosenWayland) return {};
  const WaylandOffer offer = ProbeWayland();
  if (!offer.reached) return {};
  const std::string shortfall = WaylandShortfall(offer);
  if (shortfall.empty()) return {};
  const std::string name = Given("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "wayland-0";
  if (Given("DISPLAY")) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    return {};
  }
  if (ownAllowed && offer.compositor && offer.shell && offer.outputs > 0) {
    const std::string why = StartOwnWayland();
    if (why.empty()) {
      *own = true;
      return {};
    }
    return "no usable display (the Wayland compositor " + name + ": " + why + ")";
  }
  return "no usable display (the Wayland compositor " + name + " is there, but " + shortfall +
         "; run it with an input device, or set DISPLAY to go through XWayland)";
}

}  // namespace

VideoSession::VideoSession(bool ownWaylandAllowed) {
  if (error_ = SteerAwayFromUnusableWayland(ownWaylandAllowed, &ownWayland_); !error_.empty()) return;
  if (ownWayland_) {
    // SDL keeps only its events: SIGINT and SIGTERM still arrive as SDL_QUIT, user events still post.
    started_ = false;
    eventsStarted_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    return;
  }
  // Closing the last window is the host's decision (full-screen runs ignore it); SDL_QUIT then only
  // comes from SIGINT and SIGTERM.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!started_) {
    error_ = std::string("no display (") + SDL_GetError() + ")";
    return;
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none";
  if (driver == "offscreen" || driver == "dummy" || driver == "none") {
    error_ = "no display (video driver \"" + driver + "\")";
  }
}
VideoSession::~VideoSession() {
  if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (eventsStarted_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  if (ownWayland_) StopOwnWayland();
}

namespace {

// The outputs of our own Wayland connection, described as SDL's displays are.
DisplaySystem OwnWaylandDisplaySystem() {
  DisplaySystem system;
  const std::string renderer = OwnWaylandRenderer();
  for (const OwnWaylandOutput& output : OwnWaylandOutputs()) {
    DisplayDesc display;
    display.monitorName = output.name;
    display.adapterName = (renderer.empty() ? "OpenGL" : renderer) + " on wayland, " + output.name;
    display.screenRect = output.rect;
    system.displays.push_back(display);
    AdapterDesc adapter;
    adapter.description = display.adapterName;
    adapter.deviceIdentifier = IdentityOf("wayland/" + output.name);
    adapter.display = static_cast<int>(system.displays.size() - 1);
    const auto w = static_cast<UINT>(output.rect.Width()), h = static_cast<UINT>(output.rect.Height());
    adapter.desktopMode = {w, h, static_cast<UINT>((output.refreshMilliHz + 500) / 1000), D3DFMT_X8R8G8B8};
    adapter.modes.push_back(adapter.desktopMode);
    adapter.deviceTypes.push_back(OpenGlDevice(IsSoftwareRenderer(renderer)));
    system.adapters.push_back(adapter);
  }
  return system;
}

}  // namespace

DisplaySystem QueryDisplaySystem() {
  if (OwnWaylandActive()) return OwnWaylandDisplaySystem();
  DisplaySystem system;
  const int count = SDL_GetNumVideoDisplays();
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none";
  // A renderer that draws on the processor is a software device: the host and the dialogs treat it so.
  const std::string renderer = count > 0 ? RendererName() : std::string();
  const bool software = IsSoftwareRenderer(renderer);
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    const char* name = SDL_GetDisplayName(i);
    DisplayDesc display;
    display.monitorName = name ? name : "Display " + std::to_string(i + 1);
    display.adapterName = (renderer.empty() ? "OpenGL" : renderer) + " on " + driver + ", " + display.monitorName;
    display.screenRect = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    system.displays.push_back(display);

    AdapterDesc adapter;
    adapter.description = display.adapterName;
    adapter.deviceIdentifier = IdentityOf(driver + "/" + display.monitorName);
    adapter.display = static_cast<int>(system.displays.size() - 1);
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(i, &desktop) == 0) {
      adapter.desktopMode = {static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h), 0, FormatOf(desktop.format)};
    } else {
      adapter.desktopMode = {static_cast<UINT>(bounds.w), static_cast<UINT>(bounds.h), 0, D3DFMT_X8R8G8B8};
    }
    const int modes = SDL_GetNumDisplayModes(i);
    for (int m = 0; m < modes; ++m) {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(i, m, &mode) != 0) continue;
      adapter.modes.push_back({static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                               static_cast<UINT>(mode.refresh_rate), FormatOf(mode.format)});
    }
    // The desktop's own size is always a mode, also where the server lists none.
    adapter.modes.push_back({adapter.desktopMode.Width, adapter.desktopMode.Height, 0, D3DFMT_X8R8G8B8});
    adapter.deviceTypes.push_back(OpenGlDevice(software));
    system.adapters.push_back(adapter);
  }
  return system;
}
